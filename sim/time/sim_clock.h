// The clock of the simulated PC and what each processor access costs.
//
// Nothing in the machine runs by itself: time moves only when the program
// touches the hardware. Every access first advances the clock by its cost and
// then takes effect at the new time, so a port read at clock t sees the
// hardware as it is at t + cost (the bus cycle has to complete before the
// value is there).
#pragma once
#include "sim/time/sim_time.h"

struct AccessCosts {
  SimTime port_read = Microseconds(1);     // an IN on the ISA bus
  SimTime port_write = Microseconds(1);    // an OUT on the ISA bus
  SimTime bios_read = Nanoseconds(100);    // a word read from main memory
};

class SimClock {
 public:
  SimTime Now() const { return now_; }
  void Set(SimTime t) { now_ = t; }

 private:
  SimTime now_ = 0;
};
