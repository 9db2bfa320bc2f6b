// Accuracy of the spindle speed measurements on the simulated PC: for each
// true speed, whole or not, the speed section's measurement is run from many start
// phases of the disk and compared with its printed tolerance of 0.5 %; the
// edge-to-edge measurement of /X is run from start phases and pulse widths
// and compared with 0.01 %. Then the failure edge: how fast the status port
// may answer before 65536 reads no longer cover the gap between two index
// pulses, measured and computed.
// Prints figures; it is not a test and sets no threshold of its own.
#include <cmath>
#include <cstdio>
#include <vector>

#include "hw/ata.h"
#include "hw/timer.h"
#include "common/build_variant.h"
#include "platform/sim/sim_platform.h"
#include "report/sections.h"
#include "sim/machine.h"

namespace {

constexpr uint32_t kPhases = 64;
constexpr uint32_t kPulseWidthPpm = 10'000;  // 1 % of a revolution
// The edge-to-edge measurement: fewer phases, each with every width.
constexpr uint32_t kEdgePhases = 16;
constexpr uint32_t kEdgeWidthsPpm[] = {1'000, 10'000, 100'000, 500'000, 900'000};
constexpr double kSpeeds[] = {3600, 4500, 5400, 7200, 7212.37, 10000, 12345.67, 15000};

MachineConfig Measured(double rpm, uint32_t phase_ppm, uint32_t width_ppm, SimTime read_cost) {
  MachineConfig c;
  c.master = ExampleDrive();
  c.master->rpm = rpm;
  c.master->index_phase_ppm = phase_ppm;
  c.master->index_width_ppm = width_ppm;
  c.costs.port_read = read_cost;
  return c;
}

// TimerInit restarts the PIT's count, so the timer's phase against the
// spindle's is set by how long the machine runs before the measurement.
template <typename Measure>
auto RunOn(const MachineConfig& c, Measure measure, SimTime wait = 0) {
  Machine m(c);
  InstalledMachine installed(m);
  PreviousStamp = TickStamp{0, 0, 0};
  TimerInit();
  m.Idle(wait);
  return measure();
}

// The i-th of n waits spread over one tick of the BIOS count.
SimTime TimerPhase(uint32_t i, uint32_t n) { return kPitPeriod * 65536 * i / n; }

uint16_t MeasureOnce(double rpm, uint32_t phase_ppm, SimTime read_cost) {
  return RunOn(Measured(rpm, phase_ppm, kPulseWidthPpm, read_cost),
               [] { return MeasureRotationSpeed(kAtaPrimary); });
}

uint64_t MeasurePrimary() { return MeasureBothSpeeds(kAtaPrimary).hundredths; }

double ErrorPercent(double measured, double rpm) { return 100.0 * (measured - rpm) / rpm; }

// Smallest and largest error of one measurement over a set of runs.
struct Spread {
  double lo = INFINITY, hi = -INFINITY;
  bool failed = false;
  void Add(double measured, double rpm) {
    if (measured == 0) failed = true;
    lo = std::fmin(lo, ErrorPercent(measured, rpm));
    hi = std::fmax(hi, ErrorPercent(measured, rpm));
  }
  bool Within(double percent) const { return !failed && lo >= -percent && hi <= percent; }
};

// The edge-to-edge figures for one speed, over phases and widths.
Spread EdgeToEdge(double rpm) {
  Spread spread;
  for (uint32_t width : kEdgeWidthsPpm) {
    for (uint32_t i = 0; i < kEdgePhases; ++i) {
      const MachineConfig c =
          Measured(rpm, i * 1'000'000 / kEdgePhases + 777, width, Microseconds(1));
      // The timer's phase too, in another order than the spindle's.
      const SimTime wait = TimerPhase((i * 7 + width / 1000) % kEdgePhases, kEdgePhases);
      spread.Add(static_cast<double>(RunOn(c, MeasurePrimary, wait)) / 100.0, rpm);
    }
  }
  return spread;
}

void AccuracyTable() {
  std::printf("%s build, status read 1 us\n"
              "speed section: %u start phases, pulse 1 %% of a turn, whole rpm, tolerance 0.5 %%\n"
              "/X edge to edge: %u start phases of the spindle and of the timer x pulse widths\n"
              "0.1, 1, 10, 50, 90 %% of a turn, "
              "hundredths of an rpm, tolerance 0.01 %%\n\n",
              kFrenchBuild ? "French" : "English", kPhases, kEdgePhases);
  std::printf("%9s | %8s %8s %9s %9s %3s | %10s %10s %9s %9s %3s\n", "true rpm", "min", "max",
              "min err%", "max err%", "ok", "/X min", "/X max", "min err%", "max err%", "ok");
  bool section_within = true, edge_within = true;
  for (double rpm : kSpeeds) {
    Spread section;
    uint16_t lo = 0xFFFF, hi = 0;
    for (uint32_t i = 0; i < kPhases; ++i) {
      const uint16_t got = MeasureOnce(rpm, i * 1'000'000 / kPhases, Microseconds(1));
      section.Add(got, rpm);
      if (got < lo) lo = got;
      if (got > hi) hi = got;
    }
    const Spread edge = EdgeToEdge(rpm);
    section_within = section_within && section.Within(0.5);
    edge_within = edge_within && edge.Within(0.01);
    std::printf("%9.2f | %8u %8u %9.3f %9.3f %3s | %10.2f %10.2f %9.5f %9.5f %3s\n", rpm, lo, hi,
                section.lo, section.hi, section.Within(0.5) ? "yes" : "NO",
                rpm * (1 + edge.lo / 100), rpm * (1 + edge.hi / 100), edge.lo, edge.hi,
                edge.Within(0.01) ? "yes" : "NO");
  }
  std::printf("\nevery figure of the speed section's measurement within 0.5 %% of the true speed: %s\n",
              section_within ? "yes" : "NO");
  std::printf("every figure of the /X measurement within 0.01 %% of the true speed: %s\n\n",
              edge_within ? "yes" : "NO");
  // A timer interrupt served late leaves more stamps between a reload and
  // the BIOS's count of it: the stamps' correction has to catch them all.
  // The PIT's phase is swept against the spindle's, so that timed edges
  // fall inside that window.
  constexpr uint32_t kTimerPhases = 64;
  std::printf("/X with the BIOS timer interrupt 5 ms late, %u timer phases, pulse 1 %%\n",
              kTimerPhases);
  for (double rpm : {3600.0, 5400.0, 7212.37, 15000.0}) {
    Spread edge;
    for (uint32_t i = 0; i < kTimerPhases; ++i) {
      MachineConfig c = Measured(rpm, 300'000, kPulseWidthPpm, Microseconds(1));
      c.interrupt_latency = Milliseconds(5);
      const SimTime wait = TimerPhase(i, kTimerPhases);
      edge.Add(static_cast<double>(RunOn(c, MeasurePrimary, wait)) / 100.0, rpm);
    }
    std::printf("%9.2f | min err %9.5f %%  max err %9.5f %%  within 0.01 %%: %s\n", rpm, edge.lo,
                edge.hi, edge.Within(0.01) ? "yes" : "NO");
  }
  std::printf("\n");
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
