// The BIOS's timer tick count in its data area (segment 0x0040): a 32-bit
// count at offset 0x006C (low word) and 0x006E (high word), and the
// midnight flag at offset 0x0070, all kept by the BIOS's handler of IRQ 0.
//
// Each reload of PIT channel 0 requests the interrupt; the handler runs a
// latency later (the processor finishes what it is doing, the interrupt
// controller answers), or, while the program has interrupts masked, as soon
// as they are enabled again. The interrupt controller remembers one request:
// a reload that comes while the previous request is still waiting is lost,
// as on a PC.
//
// At 0x1800B0 ticks (24 hours of 18.2065 ticks a second) the handler sets
// the count back to 0 and sets the midnight flag.
#pragma once
#include <cstdint>

#include "sim/time/sim_time.h"

inline constexpr uint32_t kTicksPerDay = 0x1800B0;

class BiosTicks {
 public:
  BiosTicks(uint32_t start_count, SimTime latency) : count_(start_count), latency_(latency) {}

  // PIT channel 0 reloaded at time t: IRQ 0 is requested.
  void RequestInterrupt(SimTime t);
  // When the handler will run, kSimNever if no request waits or interrupts
  // are masked.
  SimTime NextService(bool interrupts_enabled) const;
  // Runs the handler for the waiting request.
  void Serve();
  bool RequestWaiting() const { return waiting_; }
  SimTime RequestTime() const { return request_time_; }
  SimTime Latency() const { return latency_; }

  // A word of the BIOS data area; offsets other than the tick count and the
  // midnight flag read 0.
  uint16_t ReadWord(uint16_t offset) const;
  uint8_t ReadByte(uint16_t offset) const;

  uint32_t Count() const { return count_; }
  // Something else rewrote the count (a fault of the machine).
  void SetCount(uint32_t count) { count_ = count; }
  bool MidnightFlag() const { return midnight_; }
  uint64_t InterruptsServed() const { return served_; }
  uint64_t RequestsLost() const { return lost_; }

 private:
  uint32_t count_;
  SimTime latency_;
  bool waiting_ = false;
  SimTime request_time_ = 0;
  bool midnight_ = false;
  uint64_t served_ = 0;
  uint64_t lost_ = 0;
};
