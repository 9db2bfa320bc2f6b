// The spindle's timing routines on simulated drives: the speed section's
// 200 pulses alone, and the series of /X that also times 200 revolutions
// edge to edge. The series must time the speed section's pulses as they are
// timed alone, for any pulse width, and cost the drive at most 203 turns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "hw/ata.h"
#include "hw/spindle.h"
#include "hw/timer.h"
#include "platform/sim/sim_platform.h"
#include "sim/machine/machine.h"

namespace {

struct SeriesCase {
  const char* name;
  double rpm;
  uint32_t width_ppm;
  uint32_t phase_ppm;  // where the spindle stands at power-on
};

void PrintTo(const SeriesCase& c, std::ostream* os) { *os << c.name; }

MachineConfig Turning(const SeriesCase& c) {
  MachineConfig m = DefaultMachine();
  m.master->rpm = c.rpm;
  m.master->index_width_ppm = c.width_ppm;
  m.master->index_phase_ppm = c.phase_ppm;
  return m;
}

// A routine run on a machine just switched on, the timer set up first.
template <typename Timing>
SimTime RunSwitchedOn(const MachineConfig& config, Timing timing, TickStamp& start) {
  Machine m(config);
  InstalledMachine installed(m);
  PreviousStamp = TickStamp{0, 0, 0};
  TimerInit();
  const SimTime from = m.Now();
  timing();
  start = StartStamp;
  return m.Now() - from;
}

uint64_t StampPeriods(const TickStamp& s) {
  return static_cast<uint64_t>(s.tick_high) << 32 | static_cast<uint64_t>(s.tick_low) << 16 | s.within;
}

bool Same(const TickStamp& a, const TickStamp& b) {
  return a.tick_high == b.tick_high && a.tick_low == b.tick_low && a.within == b.within;
}

class IndexSeriesCases : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(IndexSeriesCases, TimesTheSpeedSectionsPulsesAsAloneInAtMost203Revolutions) {
  const SeriesCase& c = GetParam();
  const MachineConfig config = Turning(c);
  const double revolution = 60.0 * kSimUnitsPerSecond / c.rpm;
  const double width = c.width_ppm / 1e6;

  int32_t alone_periods = 0;
  bool alone_timed = false;
  TickStamp alone_start, series_start;
  const double alone_turns =
      RunSwitchedOn(config, [&] { alone_timed = TimeIndexPulses(kPortAtaStatus, alone_periods); }, alone_start) /
      revolution;
  IndexSeries series{};
  TickStamp elapsed_stamp{};
  const double series_turns = RunSwitchedOn(config, [&] {
    series = TimeIndexSeries(kPortAtaStatus);
    elapsed_stamp = PreviousStamp;
  }, series_start) / revolution;

  ASSERT_TRUE(alone_timed);
  ASSERT_TRUE(series.pulses_timed);
  ASSERT_TRUE(series.edges_timed);
  // The same start, and the same 200th pulse seen clear: the series' stamps
  // shift later reads by a few microseconds, less than one read (1 us, 1.2
  // PIT periods) at the end. A missed or extra pulse would be a revolution.
  EXPECT_TRUE(Same(alone_start, series_start));
  EXPECT_LE(std::abs(series.pulse_periods - alone_periods), 2) << alone_periods;
  // The edge readings leave the timer's stamps alone: they are the speed
  // section's start and end.
  EXPECT_EQ(static_cast<int32_t>(StampPeriods(elapsed_stamp) - StampPeriods(series_start)),
            series.pulse_periods);
  // 200 whole revolutions edge to edge, to a read and a PIT period.
  const double edge_turns = series.edge_periods * static_cast<double>(kPitPeriod) / revolution;
  EXPECT_NEAR(edge_turns, 200.0, 2.5 * kSimMicrosecond / revolution);
  // Alone: from anywhere in the first revolution to the end of pulse 200.
  // The series: to the rising edge of pulse 202, 2 - width turns later.
  EXPECT_LE(alone_turns, 200.0 + width + 1e-3);
  EXPECT_GT(alone_turns, 199.0);
  EXPECT_LE(series_turns, 203.0);
  EXPECT_NEAR(series_turns - alone_turns, 2.0 - width, 1e-3);
}

// The widths of the benchmark, at the slowest and fastest speeds, with the
// first pulse caught at its start, inside it and just missed.
INSTANTIATE_TEST_SUITE_P(
    Widths, IndexSeriesCases,
    ::testing::Values(SeriesCase{"Rpm15000Width0_1PercentFirstPulseJustMissed", 15000, 1'000, 1'500},
                      SeriesCase{"Rpm15000Width1Percent", 15000, 10'000, 300'000},
                      SeriesCase{"Rpm15000Width10PercentInsideThePulse", 15000, 100'000, 50'000},
                      SeriesCase{"Rpm15000Width50Percent", 15000, 500'000, 700'000},
                      SeriesCase{"Rpm15000Width90PercentInsideThePulse", 15000, 900'000, 400'000},
                      SeriesCase{"Rpm3600Width0_1PercentJustBeforeThePulse", 3600, 1'000, 999'990},
                      SeriesCase{"Rpm3600Width90PercentFirstPulseJustMissed", 3600, 900'000, 900'100},
                      SeriesCase{"Rpm7212_37Width50PercentInsideThePulse", 7212.37, 500'000, 250'000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IndexSeries, NothingButStatusReadsAndTheTimersReadings) {
  Machine m(DefaultMachine());
  InstalledMachine installed(m);
  TimerInit();
  const uint64_t writes = m.WriteCount();
  const uint64_t bios_reads = m.BiosReads();
  const IndexSeries series = TimeIndexSeries(kPortAtaStatus);
  EXPECT_TRUE(series.edges_timed);
  // The speed section's start and end, and a reading at each rising edge
  // from pulse 2 to pulse 202: a latch of the PIT, two counter reads and
  // the two tick words each.
  constexpr uint64_t kStamps = 2 + 201;
  EXPECT_EQ(m.WriteCount() - writes, kStamps);
  EXPECT_EQ(m.BiosReads() - bios_reads, 2 * kStamps);
  EXPECT_EQ(m.ByteReads(0x40), 2 * kStamps);
  uint64_t other_reads = 0;
  for (uint32_t port = 0; port < 65536; ++port) {
    if (port != 0x40 && port != kPortAtaStatus) other_reads += m.ByteReads(static_cast<uint16_t>(port));
    other_reads += m.WordReads(static_cast<uint16_t>(port));
  }
  EXPECT_EQ(other_reads, 0u);
}

// The edge-to-edge time comes from the PIT's count alone: neither a BIOS
// count set back at midnight nor a timer interrupt served a whole tick late
// changes it.
TEST(IndexSeries, EdgeTimeDoesNotDependOnTheBiosCount) {
  const auto edge_periods = [](const MachineConfig& c) {
    Machine m(c);
    InstalledMachine installed(m);
    TimerInit();
    return TimeIndexSeries(kPortAtaStatus);
  };
  const IndexSeries plain = edge_periods(DefaultMachine());
  MachineConfig midnight = DefaultMachine();
  midnight.tick_jump = TickJump{Milliseconds(1000), 0};
  MachineConfig late = DefaultMachine();
  late.interrupt_latency = Milliseconds(50);
  for (const MachineConfig& c : {midnight, late}) {
    const IndexSeries series = edge_periods(c);
    ASSERT_TRUE(series.edges_timed);
    EXPECT_EQ(series.edge_periods, plain.edge_periods);
  }
}

}  // namespace
