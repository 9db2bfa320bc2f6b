// The edge-to-edge speed measurement of /X on simulated drives: its line in
// the whole run, its accuracy on whole and fractional speeds, its bounded
// waits and its stamps near a tick of the BIOS count. It shares its series
// of revolutions with the speed section's measurement.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "expected_output.h"
#include "hw/ata.h"
#include "hw/timer.h"
#include "messages/catalogue.h"
#include "platform/sim/runner.h"
#include "platform/sim/sim_platform.h"
#include "report/sections.h"
#include "sim/machine/machine.h"

namespace {

struct EdgeMeasurement {
  uint64_t hundredths;
  uint16_t rpm;  // the speed section's figure from the same series
  uint64_t status_reads;
  uint64_t writes;
};

// MeasureSpeeds with /X alone, `wait` after the timer is set up (which restarts
// the PIT's count: the wait sets the timer's phase).
EdgeMeasurement MeasureEdges(const MachineConfig& config, SimTime wait = 0) {
  Machine m(config);
  InstalledMachine installed(m);
  PreviousStamp = TickStamp{0, 0, 0};
  TimerInit();
  m.Idle(wait);
  const uint64_t writes = m.WriteCount();
  EdgeMeasurement r;
  const SpeedFigures figures = MeasureSpeeds(FixedChannel(kChannelPrimary), true);
  r.hundredths = figures.hundredths;
  r.rpm = figures.rpm;
  r.status_reads = m.ByteReads(0x1F7);
  r.writes = m.WriteCount() - writes;
  return r;
}

MachineConfig Turning(double rpm, uint32_t phase_ppm = 300'000, uint32_t width_ppm = 10'000) {
  MachineConfig c = DefaultMachine();
  c.master->rpm = rpm;
  c.master->index_phase_ppm = phase_ppm;
  c.master->index_width_ppm = width_ppm;
  return c;
}

uint16_t MeasureRotationSpeedOn(const MachineConfig& config) {
  Machine m(config);
  InstalledMachine installed(m);
  PreviousStamp = TickStamp{0, 0, 0};
  TimerInit();
  return MeasureRotationSpeed(FixedChannel(kChannelPrimary));
}

// Within 0.01 % of the true speed.
void ExpectWithinAHundredthOfAPercent(uint64_t hundredths, double rpm, const std::string& what) {
  EXPECT_NE(hundredths, 0u) << what;
  EXPECT_LE(std::fabs(static_cast<double>(hundredths) / 100.0 - rpm), rpm * 1e-4)
      << what << ": " << hundredths;
}

TEST(EdgeSpeed, WholeRunPrintsItsLineAfterTheSpeedLine) {
  const RunResult r = RunProgram(DefaultMachine(), {"/D0", "/X"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(MaskSpeed(WithoutExtendedBlock(r.output)),
            Banner() + Header(0) + IdentifiedSummary() + SpeedMeasured() + EdgeSpeedLine("5400.00") +
                "\r\n");
}

TEST(EdgeSpeed, WholeRunOnBothDrives) {
  MachineConfig c = DefaultMachine();
  c.slave = ExampleDrive();
  c.slave->rpm = 7212.37;
  const RunResult r = RunProgram(c, {"/X"});
  // One line per drive, each with two decimals: 5400.00, then the slave's
  // within 0.01 % of 7212.37.
  const std::regex line(M(MsgMeasuredSpeed) + "([0-9]+)\\.([0-9]{2})" + M(MsgRpmOver) + "200" +
                        M(MsgRevolutions) + "\r\n");
  std::vector<uint64_t> figures;
  for (std::sregex_iterator it(r.output.begin(), r.output.end(), line), end; it != end; ++it) {
    figures.push_back(std::stoull((*it)[1].str() + (*it)[2].str()));
  }
  ASSERT_EQ(figures.size(), 2u) << r.output;
  EXPECT_EQ(figures[0], 540'000u);
  ExpectWithinAHundredthOfAPercent(figures[1], 7212.37, "slave");
}

TEST(EdgeSpeed, WithoutXThereIsNoSuchLine) {
  const RunResult r = RunProgram(DefaultMachine(), {"/D0"});
  EXPECT_EQ(r.output.find(M(MsgMeasuredSpeed)), std::string::npos);
}

struct SpeedCase {
  const char* name;
  double rpm;
  uint32_t phase_ppm;
  uint32_t width_ppm;
};

void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class EdgeSpeedAccuracy : public ::testing::TestWithParam<SpeedCase> {};

// Every timer phase over one tick of the BIOS count, eight of them.
TEST_P(EdgeSpeedAccuracy, WithinAHundredthOfAPercent) {
  const SpeedCase& c = GetParam();
  for (uint32_t i = 0; i < 8; ++i) {
    const SimTime wait = kPitPeriod * 65536 * i / 8;
    ExpectWithinAHundredthOfAPercent(MeasureEdges(Turning(c.rpm, c.phase_ppm, c.width_ppm), wait).hundredths,
                                     c.rpm, "timer phase " + std::to_string(i));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, EdgeSpeedAccuracy,
    ::testing::Values(SpeedCase{"Rpm3600", 3600, 300'000, 10'000},
                      SpeedCase{"Rpm5400", 5400, 300'000, 10'000},
                      SpeedCase{"Rpm7212_37", 7212.37, 300'000, 10'000},
                      SpeedCase{"Rpm10025_5NarrowPulse", 10025.5, 654'321, 1'000},
                      SpeedCase{"Rpm12345_67HalfTurnPulse", 12345.67, 100'000, 500'000},
                      SpeedCase{"Rpm15000WidePulse", 15000, 950'000, 900'000},
                      SpeedCase{"Rpm4500StartsInsideThePulse", 4500, 5'000, 10'000},
                      SpeedCase{"Rpm9876_54StartsJustBeforeThePulse", 9876.54, 999'990, 10'000}),
    [](const auto& info) { return std::string(info.param.name); });

// The BIOS serving its timer interrupt 5 ms after the reload: a stamp read
// in between shows the old tick with a within-tick part that has started
// again. A time that took the tick count from such a stamp would be 54.9 ms
// off (0.6 % to 7 % here); the edge-to-edge time does not use the count.
TEST(EdgeSpeed, ATimerInterruptServedLateChangesNothing) {
  for (double rpm : {5400.0, 15000.0}) {
    for (uint32_t i = 0; i < 32; ++i) {
      MachineConfig c = Turning(rpm);
      c.interrupt_latency = Milliseconds(5);
      const SimTime wait = kPitPeriod * 65536 * i / 32;
      ExpectWithinAHundredthOfAPercent(MeasureEdges(c, wait).hundredths, rpm,
                                       std::to_string(rpm) + " rpm, timer phase " + std::to_string(i));
    }
  }
}

TEST(EdgeSpeed, CarryOfTheTickCountIntoItsHighWordDuringTheMeasurement) {
  // 0xFFF0: the low word rolls over to 0 about 0.9 s into the 2.2 s.
  MachineConfig c = DefaultMachine();
  c.start_ticks = 0xFFF0;
  EXPECT_EQ(MeasureEdges(c).hundredths, 540'000u);
}

TEST(EdgeSpeed, OneReadingOfTheTimerAtEachEdgeAndNothingElseButStatusReads) {
  // The speed section's start and end, and a latch of the PIT at each
  // rising edge from pulse 2 to pulse 202: no other write.
  const EdgeMeasurement m = MeasureEdges(DefaultMachine());
  EXPECT_EQ(m.hundredths, 540'000u);
  EXPECT_NE(m.rpm, 0u);
  EXPECT_EQ(m.writes, 2u + 201u);
}

TEST(EdgeSpeed, StuckIndexBitFailsWithinOneBudget) {
  const struct {
    IndexFault fault;
    uint64_t reads;  // stuck set: the wait for set ends at once, the one for clear runs out
  } cases[] = {{IndexFault::kStuckClear, 65536}, {IndexFault::kStuckSet, 65537}};
  for (const auto& c : cases) {
    MachineConfig config = DefaultMachine();
    config.master->faults.index = c.fault;
    const EdgeMeasurement m = MeasureEdges(config);
    EXPECT_EQ(m.hundredths, 0u);
    EXPECT_EQ(m.rpm, 0u);
    EXPECT_EQ(m.status_reads, c.reads);
    EXPECT_EQ(m.writes, 1u);  // the speed section's start: no stamp of an edge
  }
}

TEST(EdgeSpeed, SpinDownMidCountFailsAfterOneBudget) {
  // At 6000 rpm a revolution is 10 ms; from power-on pulse 1 comes at 7 ms,
  // pulse 2, the start of the edge-to-edge time, at 17 ms. The spindle
  // stops before pulse 103.
  MachineConfig config = Turning(6000);
  config.master->spindle_stops_at = Milliseconds(27 + 1000);
  const EdgeMeasurement m = MeasureEdges(config);
  EXPECT_EQ(m.hundredths, 0u);
  EXPECT_EQ(m.rpm, 0u);
  EXPECT_EQ(m.writes, 1u + 101u);  // the speed section's start, a reading at pulses 2 to 102
  // Pulse 102, the last, ends at 1.0171 s: as many reads of 1 us each,
  // then the whole budget of the next pulse.
  EXPECT_GT(m.status_reads, 65536u + 1'010'000u);
  EXPECT_LT(m.status_reads, 65536u + 1'025'000u);
}

TEST(EdgeSpeed, SpinDownAfterTheCountKeepsTheSpeedSectionsFigure) {
  // Pulse 200 ends at 1.9971 s, pulse 202 would begin at 2.017 s: the
  // speed section's count is whole, the edge-to-edge time has no end.
  MachineConfig config = Turning(6000);
  config.master->spindle_stops_at = Milliseconds(2010);
  const EdgeMeasurement m = MeasureEdges(config);
  EXPECT_EQ(m.hundredths, 0u);
  EXPECT_EQ(m.rpm, MeasureRotationSpeedOn(Turning(6000)));
  EXPECT_EQ(m.writes, 2u + 200u);  // readings at pulses 2 to 201, no end
}

// When the last stamp of a whole run's speed section was read: the latches
// of the PIT up to the master select before the reset that leaves the
// channel are one entry of the write log, the stamps of the speed section
// its last ones.
SimTime LastStampBeforeTheFinalReset(const RunResult& r) {
  size_t reset = r.writes.size();
  while (reset > 0 && !(r.writes[reset - 1].port == 0x3F6 && r.writes[reset - 1].value == 0x04)) --reset;
  EXPECT_GE(reset, 3u);
  EXPECT_EQ(r.writes[reset - 2].port, 0x1F6);
  EXPECT_EQ(r.writes[reset - 2].value, 0xA0);
  const PortWrite& latches = r.writes[reset - 3];
  EXPECT_EQ(latches.port, 0x43);
  EXPECT_EQ(latches.value, 0x04);
  return latches.last_time;
}

TEST(EdgeSpeed, SpinDownDuringTheRunPrintsItsFailedLine) {
  // The spindle stops half a revolution before the series would end: after
  // the speed section's 200 pulses and pulse 201, before pulse 202.
  const SimTime end = LastStampBeforeTheFinalReset(RunProgram(DefaultMachine(), {"/D0", "/X"}));
  MachineConfig config = DefaultMachine();
  config.master->spindle_stops_at = end - 60 * kSimUnitsPerSecond / 5400 / 2;
  const RunResult r = RunProgram(config, {"/D0", "/X"});
  EXPECT_EQ(MaskSpeed(WithoutExtendedBlock(r.output)),
            Banner() + Header(0) + IdentifiedSummary() + SpeedMeasured() + EdgeSpeedFailed() + "\r\n");
}

}  // namespace
