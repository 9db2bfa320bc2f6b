// The edge-to-edge speed measurement of /X on simulated drives: its line in
// the whole run, its accuracy on whole and fractional speeds, its bounded
// waits and its stamps near a tick of the BIOS count.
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
#include "sim/machine.h"

namespace {

struct EdgeMeasurement {
  uint64_t hundredths;
  uint64_t status_reads;
  uint64_t writes;
};

// MeasureSynchronisedSpeed alone, `wait` after the timer is set up (which
// restarts the PIT's count: the wait sets the timer's phase).
EdgeMeasurement MeasureEdges(const MachineConfig& config, SimTime wait = 0) {
  Machine m(config);
  InstalledMachine installed(m);
  PreviousStamp = TickStamp{0, 0, 0};
  TimerInit();
  m.Idle(wait);
  const uint64_t writes = m.WriteCount();
  EdgeMeasurement r;
  r.hundredths = MeasureSynchronisedSpeed(FixedChannel(kChannelPrimary));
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
// again. Every such stamp must get its tick back, or the time is 54.9 ms
// off (0.6 % to 7 % here).
TEST(EdgeSpeed, StampsReadBeforeTheBiosCountsTheTickAreCorrected) {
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

TEST(EdgeSpeed, FourStampsAndNothingElseButStatusReads) {
  // A reading a revolution before the start and before the end, the start
  // and the end: four latches of the PIT, no other write.
  const EdgeMeasurement m = MeasureEdges(DefaultMachine());
  EXPECT_EQ(m.hundredths, 540'000u);
  EXPECT_EQ(m.writes, 4u);
}

TEST(EdgeSpeed, StuckIndexBitFailsWithinOneBudget) {
  const struct {
    IndexFault fault;
    uint64_t reads;  // stuck clear: the wait for clear ends at once, the one for set runs out
  } cases[] = {{IndexFault::kStuckClear, 65537}, {IndexFault::kStuckSet, 65536}};
  for (const auto& c : cases) {
    MachineConfig config = DefaultMachine();
    config.master->faults.index = c.fault;
    const EdgeMeasurement m = MeasureEdges(config);
    EXPECT_EQ(m.hundredths, 0u);
    EXPECT_EQ(m.status_reads, c.reads);
    EXPECT_EQ(m.writes, 0u);  // no stamp before the first edge
  }
}

TEST(EdgeSpeed, SpinDownMidCountFailsAfterOneBudget) {
  // At 6000 rpm a revolution is 10 ms; from power-on the first edge comes
  // at 7 ms, the timed one at 17 ms. The spindle stops 100 revolutions later.
  MachineConfig config = Turning(6000);
  config.master->spindle_stops_at = Milliseconds(17 + 1000);
  const EdgeMeasurement m = MeasureEdges(config);
  EXPECT_EQ(m.hundredths, 0u);
  EXPECT_EQ(m.writes, 2u);  // the start and its reading before: no end stamp
  // 1.003 s of reads of 1 us each, then the whole budget of the next edge.
  EXPECT_GT(m.status_reads, 65536u + 1'000'000u);
  EXPECT_LT(m.status_reads, 65536u + 1'020'000u);
}

TEST(EdgeSpeed, SpinDownDuringTheRunPrintsItsFailedLine) {
  // The speed section's own measurement ends at about 2.3 s.
  MachineConfig config = DefaultMachine();
  config.master->spindle_stops_at = Milliseconds(3500);
  const RunResult r = RunProgram(config, {"/D0", "/X"});
  EXPECT_EQ(MaskSpeed(WithoutExtendedBlock(r.output)),
            Banner() + Header(0) + IdentifiedSummary() + SpeedMeasured() + EdgeSpeedFailed() + "\r\n");
}

}  // namespace
