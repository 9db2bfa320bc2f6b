// The spindle speed measurement on simulated drives.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "expected_output.h"
#include "hw/ata.h"
#include "hw/timer.h"
#include "messages/catalogue.h"
#include "platform/sim/runner.h"
#include "platform/sim/sim_platform.h"
#include "report/sections.h"
#include "sim/machine/machine.h"

namespace {

MachineConfig SpinningMaster(uint32_t rpm) {
  MachineConfig c = DefaultMachine();
  c.master->rpm = rpm;
  return c;
}

struct Measurement {
  uint16_t rpm;
  uint64_t status_reads;
  uint64_t writes;
  uint64_t bios_reads;
};

// MeasureRotationSpeed alone, on a machine that has just been switched on.
Measurement Measure(const MachineConfig& config) {
  Machine m(config);
  InstalledMachine installed(m);
  PreviousStamp = TickStamp{0, 0, 0};  // as at program start
  TimerInit();
  const uint64_t writes = m.WriteCount();
  Measurement r;
  r.rpm = MeasureRotationSpeed(FixedChannel(kChannelPrimary));
  r.status_reads = m.ByteReads(0x1F7);
  r.writes = m.WriteCount() - writes;
  r.bios_reads = m.BiosReads();
  return r;
}

// The speed line as the default run prints it for the master.
std::string PrintedSpeedLine(const std::string& output) {
  const size_t at = output.find(M(MsgSpeed));
  if (at == std::string::npos) return "";
  return output.substr(at, output.find("\r\n", at) + 2 - at);
}

TEST(Speed, LineOnTheDefaultMachine) {
  const RunResult r = RunProgram(DefaultMachine(), {"/D0"});
  const std::string line = PrintedSpeedLine(r.output);
  const std::string progress = M(MsgSpeed) + M(MsgEvaluating) + std::string(MsgEvaluating.length, '\b');
  ASSERT_EQ(line.substr(0, progress.size()), progress);
  std::smatch figure;
  const std::string rest = line.substr(progress.size());
  ASSERT_TRUE(std::regex_match(rest, figure, std::regex("([1-9][0-9]*)([\\s\\S]*)")));
  EXPECT_EQ(figure[2].str(), M(MsgRpmWithin) + "0.5" + M(MsgPercentEnd) + "\r\n");
  const int rpm = std::stoi(figure[1].str());
  EXPECT_GE(rpm, 5400 * 995 / 1000);
  EXPECT_LE(rpm, 5400 * 1005 / 1000);
  // The text written after the backspaces covers the progress text.
  EXPECT_GE(rest.size() - 2, MsgEvaluating.length);
}

TEST(Speed, StuckIndexBitFailsWithinOneBudget) {
  const struct {
    IndexFault fault;
    uint64_t reads;  // stuck set: the first wait ends at once, the second runs out
  } cases[] = {{IndexFault::kStuckClear, 65536}, {IndexFault::kStuckSet, 65537}};
  for (const auto& c : cases) {
    MachineConfig config = DefaultMachine();
    config.master->faults.index = c.fault;
    const Measurement m = Measure(config);
    EXPECT_EQ(m.rpm, 0);
    EXPECT_EQ(m.status_reads, c.reads);
    EXPECT_EQ(m.writes, 1u);  // the start stamp's latch, and no elapsed-time read
  }
}

TEST(Speed, WaitRunningOutAtPulse150DiscardsTheOthers) {
  // Pulse k begins 0.7 + (k - 1) revolutions after power-on; the spindle
  // stops after the 149th pulse.
  MachineConfig config = DefaultMachine();
  const SimTime revolution = 60 * kSimUnitsPerSecond / 5400;
  config.master->index_phase_ppm = 300'000;
  config.master->spindle_stops_at = revolution * 149;
  const Measurement m = Measure(config);
  EXPECT_EQ(m.rpm, 0);
  EXPECT_EQ(m.writes, 1u);  // no end stamp is read
  // 149 pulses, then the whole budget of the 150th.
  // Reads take 1 us each: 148.7 revolutions of polling, then the budget.
  const uint64_t reads_per_revolution = revolution / Microseconds(1);
  EXPECT_GT(m.status_reads, 65536u + 148u * reads_per_revolution);
  EXPECT_LT(m.status_reads, 65536u + 149u * reads_per_revolution);
}

TEST(Speed, FailedMeasurementPrintsCannotMeasure) {
  MachineConfig config = DefaultMachine();
  config.master->faults.index = IndexFault::kStuckClear;
  const RunResult r = RunProgram(config, {"/D0"});
  EXPECT_EQ(PrintedSpeedLine(r.output), SpeedFailed());
  EXPECT_EQ(r.exit_code, 0);
}

TEST(Speed, NothingButStatusReadsBetweenTheTwoStamps) {
  const Measurement m = Measure(DefaultMachine());
  EXPECT_NE(m.rpm, 0);
  EXPECT_EQ(m.writes, 2u);      // two latches: the start stamp and the end stamp
  EXPECT_EQ(m.bios_reads, 4u);  // two tick words per stamp
}

TEST(Speed, FollowsTheSpindleWithinTheHalfPercent) {
  for (uint32_t rpm : {3600u, 4500u, 5400u, 7200u, 10000u, 15000u}) {
    const Measurement m = Measure(SpinningMaster(rpm));
    EXPECT_GE(m.rpm, rpm * 995 / 1000) << rpm;
    EXPECT_LE(m.rpm, rpm * 1005 / 1000) << rpm;
  }
}

TEST(Speed, IndexAlreadySetAtTheFirstRead) {
  MachineConfig config = DefaultMachine();
  config.master->index_phase_ppm = 5000;  // halfway through the pulse at power-on
  const Measurement m = Measure(config);
  EXPECT_GE(m.rpm, 5400u);
  EXPECT_LE(m.rpm, 5400u * 1005 / 1000);
}

TEST(Speed, RatesBeyond16BitsAreNotWrapped) {
  // A status bit toggling more than about 1092 times a second: 70000 "rpm".
  MachineConfig fast = SpinningMaster(70000);
  fast.costs.port_read = Nanoseconds(100);
  EXPECT_EQ(Measure(fast).rpm, 0);
  MachineConfig just_below = SpinningMaster(65000);
  just_below.costs.port_read = Nanoseconds(100);
  const uint16_t rpm = Measure(just_below).rpm;
  EXPECT_GE(rpm, 65000u);
  EXPECT_LE(rpm, 65535u);
}

TEST(Speed, ControllerFasterThanTheDiskRunsOutOfBudget) {
  // 65536 reads of 0.1 us last 6.5 ms, shorter than a revolution at 3600 rpm
  // (16.7 ms): the wait for the next pulse gives up.
  MachineConfig config = SpinningMaster(3600);
  config.costs.port_read = Nanoseconds(100);
  EXPECT_EQ(Measure(config).rpm, 0);
}

}  // namespace
