// Accuracy of the spindle speed measurement on the simulated PC: for each
// true speed, the measurement is run from many start phases of the disk and
// the figures are compared with the printed tolerance of 0.5 %. Then the
// failure edge: how fast the status port may answer before 65536 reads no
// longer cover the gap between two index pulses, measured and computed.
// Prints figures; it is not a test and sets no threshold of its own.
#include <cstdio>
#include <vector>

#include "hw/timer.h"
#include "common/build_variant.h"
#include "platform/sim/sim_platform.h"
#include "report/sections.h"
#include "sim/machine.h"

namespace {

constexpr uint32_t kPhases = 64;
constexpr uint32_t kPulseWidthPpm = 10'000;  // 1 % of a revolution

uint16_t MeasureOnce(uint32_t rpm, uint32_t phase_ppm, SimTime read_cost) {
  MachineConfig c;
  c.master = ExampleDrive();
  c.master->rpm = rpm;
  c.master->index_phase_ppm = phase_ppm;
  c.master->index_width_ppm = kPulseWidthPpm;
  c.costs.port_read = read_cost;
  // The PIT and the BIOS count start at a different point for every phase.
  c.pit_elapsed_periods = (phase_ppm * 7) % 65536;
  Machine m(c);
  InstalledMachine installed(m);
  PreviousStamp = TickStamp{0, 0, 0};
  TimerInit();
  return MeasureRotationSpeed(kAtaPrimary);
}

void AccuracyTable() {
  std::printf("%s build, %u start phases per speed, status read 1 us, pulse 1 %% of a turn\n\n",
              kFrenchBuild ? "French" : "English", kPhases);
  std::printf("%8s %8s %8s %10s %10s %8s\n", "true", "min", "max", "min err %", "max err %",
              "within");
  bool all_within = true;
  for (uint32_t rpm : {3600u, 4500u, 5400u, 7200u, 10000u, 15000u}) {
    uint16_t lo = 0xFFFF, hi = 0;
    for (uint32_t i = 0; i < kPhases; ++i) {
      const uint16_t got = MeasureOnce(rpm, i * 1'000'000 / kPhases, Microseconds(1));
      if (got < lo) lo = got;
      if (got > hi) hi = got;
    }
    const double err_lo = 100.0 * (static_cast<double>(lo) - rpm) / rpm;
    const double err_hi = 100.0 * (static_cast<double>(hi) - rpm) / rpm;
    const bool within = lo != 0 && err_lo >= -0.5 && err_hi <= 0.5;
    all_within = all_within && within;
    std::printf("%8u %8u %8u %10.3f %10.3f %8s\n", rpm, lo, hi, err_lo, err_hi,
                within ? "yes" : "NO");
  }
  std::printf("\nevery figure within 0.5 %% of the true speed: %s\n\n", all_within ? "yes" : "NO");
}

// Smallest read cost, in sim units, at which the measurement still succeeds.
SimTime FailureEdge(uint32_t rpm) {
  SimTime fails = 1;                 // 10^-17 s per read: the budget is gone at once
  SimTime works = Microseconds(10);  // slow enough for any speed here
  while (works - fails > 1) {
    const SimTime mid = fails + (works - fails) / 2;
    if (MeasureOnce(rpm, 500'000, mid) != 0) {
      works = mid;
    } else {
      fails = mid;
    }
  }
  return works;
}

void FailureEdgeTable() {
  std::printf("failure edge: a wait for the next pulse spans the revolution less the pulse,\n"
              "so 65536 reads must last at least (1 - width) x 60 / rpm seconds\n\n");
  std::printf("%8s %16s %16s %10s\n", "rpm", "computed ns/read", "measured ns/read", "diff %");
  for (uint32_t rpm : {3600u, 5400u, 7200u, 15000u}) {
    const double revolution_ns = 60e9 / rpm;
    const double computed = revolution_ns * (1.0 - kPulseWidthPpm / 1e6) / 65536.0;
    const double measured = static_cast<double>(FailureEdge(rpm)) * 1e9 / kSimUnitsPerSecond;
    std::printf("%8u %16.3f %16.3f %10.4f\n", rpm, computed, measured,
                100.0 * (measured - computed) / computed);
  }
}

}  // namespace

int main() {
  AccuracyTable();
  FailureEdgeTable();
  return 0;
}
