// Accuracy of the spindle speed measurements on the simulated PC: for each
// true speed, whole or not, the speed section's measurement is run from many start
// phases of the disk and compared with its printed tolerance of 0.5 %; the
// edge-to-edge measurement of /X is run from start phases of the disk and
// of the timer and pulse widths, with the BIOS's timer interrupt on time
// and late, and compared with 0.01 %. Then what one series of revolutions
// costs a drive with and without /X, and whether the speed section's figure
// is the same in both. Last, the failure edge: how fast the status port may
// answer before 65536 reads no longer cover the gap between two index
// pulses, measured and computed.
// Prints figures; it is not a test and sets no threshold of its own.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include "common/build_variant.h"
#include "hw/ata.h"
#include "hw/timer.h"
#include "platform/sim/sim_platform.h"
#include "report/sections.h"
#include "sim/machine/machine.h"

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
// `turns` receives the revolutions the measurement lasted.
template <typename Measure>
auto RunOn(const MachineConfig& c, Measure measure, SimTime wait = 0, double* turns = nullptr) {
  Machine m(c);
  InstalledMachine installed(m);
  PreviousStamp = TickStamp{0, 0, 0};
  TimerInit();
  m.Idle(wait);
  const SimTime from = m.Now();
  const auto result = measure();
  if (turns != nullptr) *turns = static_cast<double>(m.Now() - from) * c.master->rpm / 60.0 / kSimUnitsPerSecond;
  return result;
}

// The i-th of n waits spread over one tick of the BIOS count.
SimTime TimerPhase(uint32_t i, uint32_t n) { return kPitPeriod * 65536 * i / n; }

uint16_t MeasureOnce(double rpm, uint32_t phase_ppm, SimTime read_cost) {
  return RunOn(Measured(rpm, phase_ppm, kPulseWidthPpm, read_cost),
               [] { return MeasureRotationSpeed(FixedChannel(kChannelPrimary)); });
}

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

struct Range {
  double lo = INFINITY, hi = -INFINITY;
  void Add(double x) {
    lo = std::fmin(lo, x);
    hi = std::fmax(hi, x);
  }
};

// The /X grid for one speed: the edge-to-edge figures with the timer
// interrupt on time and late, the revolutions with and without /X, and
// how many speed-section figures /X left as they are without it.
struct SeriesFigures {
  Spread on_time, late;
  Range turns_alone, turns_series;
  uint32_t same_figure = 0, runs = 0;
  int largest_difference = 0;  // rpm, /X against without
};

constexpr SimTime kLateInterrupt = Milliseconds(5);

SeriesFigures SeriesGrid(double rpm) {
  SeriesFigures f;
  for (uint32_t width : kEdgeWidthsPpm) {
    for (uint32_t i = 0; i < kEdgePhases; ++i) {
      MachineConfig c = Measured(rpm, i * 1'000'000 / kEdgePhases + 777, width, Microseconds(1));
      // The timer's phase too, in another order than the spindle's.
      const SimTime wait = TimerPhase((i * 7 + width / 1000) % kEdgePhases, kEdgePhases);
      double alone = 0, series = 0;
      const uint16_t rpm_alone = RunOn(c, [] { return MeasureRotationSpeed(FixedChannel(kChannelPrimary)); }, wait, &alone);
      const SpeedFigures both = RunOn(c, [] { return MeasureSpeeds(FixedChannel(kChannelPrimary), true); }, wait, &series);
      f.on_time.Add(static_cast<double>(both.hundredths) / 100.0, rpm);
      f.turns_alone.Add(alone);
      f.turns_series.Add(series);
      f.same_figure += both.rpm == rpm_alone ? 1 : 0;
      f.largest_difference = std::max(f.largest_difference, std::abs(both.rpm - rpm_alone));
      ++f.runs;
      c.interrupt_latency = kLateInterrupt;
      f.late.Add(static_cast<double>(RunOn(c, [] { return MeasureSpeeds(FixedChannel(kChannelPrimary), true); }, wait).hundredths) /
                     100.0,
                 rpm);
    }
  }
  return f;
}

void AccuracyTables() {
  std::printf("%s build, status read 1 us\n"
              "speed section: %u start phases, pulse 1 %% of a turn, whole rpm, tolerance 0.5 %%\n"
              "/X edge to edge: %u start phases of the spindle and of the timer x pulse widths\n"
              "0.1, 1, 10, 50, 90 %% of a turn, hundredths of an rpm, tolerance 0.01 %%,\n"
              "the BIOS timer interrupt on time (10 us) and 5 ms late\n\n",
              kFrenchBuild ? "French" : "English", kPhases, kEdgePhases);
  std::printf("%9s | %6s %6s %7s %7s %3s | %9s %9s %3s | %9s %9s %3s\n", "", "speed", "section", "", "",
              "", "/X", "on time", "", "/X", "late", "");
  std::printf("%9s | %6s %6s %7s %7s %3s | %9s %9s %3s | %9s %9s %3s\n", "true rpm", "min", "max",
              "min e%", "max e%", "ok", "min err%", "max err%", "ok", "min err%", "max err%", "ok");
  bool section_within = true, edge_within = true;
  std::vector<SeriesFigures> grids;
  for (double rpm : kSpeeds) {
    Spread section;
    uint16_t lo = 0xFFFF, hi = 0;
    for (uint32_t i = 0; i < kPhases; ++i) {
      const uint16_t got = MeasureOnce(rpm, i * 1'000'000 / kPhases, Microseconds(1));
      section.Add(got, rpm);
      if (got < lo) lo = got;
      if (got > hi) hi = got;
    }
    const SeriesFigures f = SeriesGrid(rpm);
    grids.push_back(f);
    section_within = section_within && section.Within(0.5);
    edge_within = edge_within && f.on_time.Within(0.01) && f.late.Within(0.01);
    std::printf("%9.2f | %6u %6u %7.3f %7.3f %3s | %9.5f %9.5f %3s | %9.5f %9.5f %3s\n", rpm, lo, hi,
                section.lo, section.hi, section.Within(0.5) ? "yes" : "NO", f.on_time.lo, f.on_time.hi,
                f.on_time.Within(0.01) ? "yes" : "NO", f.late.lo, f.late.hi, f.late.Within(0.01) ? "yes" : "NO");
  }
  std::printf("\nevery figure of the speed section's measurement within 0.5 %% of the true speed: %s\n",
              section_within ? "yes" : "NO");
  std::printf("every figure of the /X measurement within 0.01 %% of the true speed: %s\n\n",
              edge_within ? "yes" : "NO");

  std::printf("one series of revolutions: the /X grid above, timer interrupt on time\n\n");
  std::printf("%9s | %19s | %19s | %s\n", "", "turns without /X", "turns with /X",
              "speed section's figure with /X");
  std::printf("%9s | %9s %9s | %9s %9s | %s\n", "true rpm", "min", "max", "min", "max", "as without /X");
  bool at_most_203 = true;
  uint32_t same = 0, runs = 0;
  int largest_difference = 0;
  for (size_t k = 0; k < grids.size(); ++k) {
    const SeriesFigures& f = grids[k];
    at_most_203 = at_most_203 && f.turns_series.hi <= 203.0;
    same += f.same_figure;
    runs += f.runs;
    largest_difference = std::max(largest_difference, f.largest_difference);
    std::printf("%9.2f | %9.3f %9.3f | %9.3f %9.3f | %u of %u\n", kSpeeds[k], f.turns_alone.lo,
                f.turns_alone.hi, f.turns_series.lo, f.turns_series.hi, f.same_figure, f.runs);
  }
  std::printf("\nat most 203 revolutions under /X: %s\n"
              "the speed section's figure with /X as without it: %u of %u runs, "
              "the others %d rpm apart at most\n\n",
              at_most_203 ? "yes" : "NO", same, runs, largest_difference);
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
  AccuracyTables();
  FailureEdgeTable();
  return 0;
}
