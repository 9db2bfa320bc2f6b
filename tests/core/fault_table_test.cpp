// Hardware faults on the simulated PC, one row each: what the program
// prints, its exit code, and how long it takes in simulated time. Then the
// tick count's carry from the low into the high word while a stamp is read.
//
// The durations are the figures the program's waits are built from: one
// busy wait that never ends is 1000 short delays of 8.38 ms (8.38 s), so a
// drive stuck busy costs a reset, a select and an IDENTIFY, about 25.2 s,
// and the final reset with drive 0 selected another 16.8 s.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "expected_output.h"
#include "hw/platform.h"
#include "hw/timer.h"
#include "messages/catalogue.h"
#include "platform/sim/runner.h"
#include "platform/sim/sim_platform.h"
#include "sim/config/machine_config.h"
#include "sim/timer/bios_ticks.h"

namespace {

double Seconds(SimTime t) { return static_cast<double>(t) / static_cast<double>(kSimUnitsPerSecond); }

// The example drive, its words beyond the text fields all 0x5A5A, so that
// the listing shows where a transfer stopped.
MachineConfig FilledMaster() {
  MachineConfig m = DefaultMachine();
  for (size_t i = 47; i < m.master->identify.size(); ++i) m.master->identify[i] = 0x5A5A;
  return m;
}

// The listing line at `offset`: 16 bytes, all `byte`.
std::string ListingLine(unsigned offset, unsigned first_bytes, uint8_t first, uint8_t rest) {
  char head[8];
  std::snprintf(head, sizeof head, "%04X:  ", offset);
  std::string hex, chars;
  for (unsigned j = 0; j < 16; ++j) {
    const uint8_t b = j < first_bytes ? first : rest;
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X ", b);
    hex += pair;
    chars += (b < 0x20 || b > 0xA0) ? '.' : static_cast<char>(b);
  }
  return head + hex + "   " + chars + "\r\n";
}

// A midnight roll-over of the BIOS count at about `at`: the count starts
// just far enough below 0x1800B0 that the tick due then sets it back to 0.
MachineConfig MidnightAt(MachineConfig m, double at_seconds) {
  const double first_tick = Seconds((65536 - m.pit_elapsed_periods) * kPitPeriod);
  const double tick = Seconds(65536 * kPitPeriod);
  const auto ticks = static_cast<uint32_t>((at_seconds - first_tick) / tick) + 1;
  m.start_ticks = kTicksPerDay - ticks;
  return m;
}

// A packet device (a CD/DVD drive): no index pulses.
DriveConfig PacketDrive() {
  DriveConfig d = ExampleDrive();
  d.packet = true;
  d.rpm = 0;
  return d;
}

MachineConfig WithSecondary(ChannelConfig secondary) {
  MachineConfig m = DefaultMachine();
  m.secondary = secondary;
  return m;
}

struct FaultRow {
  const char* name;
  std::function<MachineConfig()> machine;
  std::vector<std::string> args;
  std::function<std::string()> expected;  // speeds written as N
  bool whole_output;                      // else the lines that show the fault
  int data_words;                         // 16-bit reads of the data ports
  double min_seconds, max_seconds;        // the whole run, simulated
  // The span from the first reset of the first drive to the final reset:
  // the drive reports alone, without the final reset and select.
  double max_drive_seconds;
};

const FaultRow kFaultRows[] = {
    {"NoControllerAllPortsFF", [] { MachineConfig m; m.controller = false; return m; },
     {},
     [] {
       return Banner() + Header(0) + ErrorLine(255, false) + SpeedFailed() + "\r\n" + Header(1) +
              ErrorLine(255, false) + SpeedFailed() + PrimaryFloats();
     },
     // A floating bus is seen at the first status read after each reset:
     // none of the six waits for its BSY is made.
     true, 0, 0.0, 1.0, 1.0},
    {"BusyStuck",
     [] { MachineConfig m = DefaultMachine(); m.master->faults.busy_stuck = true; return m; },
     {"/D0"},
     [] { return Banner() + Header(0) + NotFound() + "\r\n"; },
     true, 0, 41.8, 42.1, 25.2},
    {"ErrorCode0BeforeIdentifyIsNoError",
     [] { MachineConfig m = DefaultMachine(); m.master->faults.error_before_identify = 0; return m; },
     {"/D0"},
     [] { return Banner() + Header(0) + IdentifiedSummary() + SpeedMeasured() + "\r\n"; },
     true, 256, 2.2, 2.4, 2.3},
    {"ErrorCode4BeforeIdentify",
     [] { MachineConfig m = DefaultMachine(); m.master->faults.error_before_identify = 4; return m; },
     {"/D0"},
     [] { return Banner() + Header(0) + ErrorLine(4, false) + SpeedMeasured() + "\r\n"; },
     true, 0, 2.2, 2.4, 2.3},
    {"ErrorCode255BeforeIdentify",
     [] { MachineConfig m = DefaultMachine(); m.master->faults.error_before_identify = 255; return m; },
     {"/D0"},
     [] { return Banner() + Header(0) + ErrorLine(255, false) + SpeedMeasured() + "\r\n"; },
     true, 0, 2.2, 2.4, 2.3},
    {"ErrorCode0DuringIdentifyLeavesTheBlockEmpty",
     [] { MachineConfig m = DefaultMachine(); m.master->faults.error_during_identify = 0; return m; },
     {"/D0"},
     [] { return Banner() + Header(0) + NotFound() + "\r\n"; },
     true, 0, 0.03, 0.08, 0.05},
    {"ErrorCode4DuringIdentify",
     [] { MachineConfig m = DefaultMachine(); m.master->faults.error_during_identify = 4; return m; },
     {"/D0"},
     [] { return Banner() + Header(0) + ErrorLine(4, true) + SpeedMeasured() + "\r\n"; },
     true, 0, 2.2, 2.4, 2.3},
    {"ErrorCode255DuringIdentify",
     [] { MachineConfig m = DefaultMachine(); m.master->faults.error_during_identify = 255; return m; },
     {"/D0"},
     [] { return Banner() + Header(0) + ErrorLine(255, true) + SpeedMeasured() + "\r\n"; },
     true, 0, 2.2, 2.4, 2.3},
    {"DrqNeverSet",
     [] { MachineConfig m = DefaultMachine(); m.master->faults.drq_never = true; return m; },
     {"/D0"},
     [] { return Banner() + Header(0) + NotFound() + "\r\n"; },
     true, 0, 0.03, 0.08, 0.05},
    {"DrqDropsAfter100Words",
     [] { MachineConfig m = FilledMaster(); m.master->faults.drq_drop_after = 100; return m; },
     {"/D0", "/L512"},
     // Words 96-99 are the last ones read: 8 bytes 5A, then zeros.
     [] { return ListingLine(0xC0, 8, 0x5A, 0x00) + ListingLine(0xD0, 0, 0, 0x00); },
     false, 100, 0.03, 0.08, 0.05},
    {"DrqStillSetAfter256Words",
     [] { MachineConfig m = FilledMaster(); m.master->faults.drq_stuck = true; return m; },
     {"/D0", "/L512"},
     [] { return ListingLine(0x1F0, 16, 0x5A, 0x5A); },
     false, 256, 0.03, 0.08, 0.05},
    {"IndexBitStuckSet",
     [] { MachineConfig m = DefaultMachine(); m.master->index_width_ppm = 1'000'000; return m; },
     {"/D0"},
     [] { return Banner() + Header(0) + IdentifiedSummary() + SpeedFailed() + "\r\n"; },
     true, 256, 0.08, 0.15, 0.12},
    {"IndexBitStuckClear",
     [] { MachineConfig m = DefaultMachine(); m.master->rpm = 0; return m; },
     {"/D0"},
     [] { return Banner() + Header(0) + IdentifiedSummary() + SpeedFailed() + "\r\n"; },
     true, 256, 0.08, 0.15, 0.12},
    {"MidnightDuringTheResetWait",
     [] {
       MachineConfig m = DefaultMachine();
       m.master->reset_busy = Milliseconds(200);  // the reset wait spans midnight
       return MidnightAt(m, 0.1);
     },
     {"/D0"},
     // The short delay that spans it lasts until the elapsed count, gone far
     // below zero, has climbed back: 0xAF ticks of 54.9 ms.
     [] { return Banner() + Header(0) + IdentifiedSummary() + SpeedMeasured() + "\r\n"; },
     true, 256, 12.0, 12.4, 12.1},
    {"MidnightDuringTheMeasurement",
     [] { return MidnightAt(DefaultMachine(), 1.0); },
     {"/D0"},
     [] { return Banner() + Header(0) + IdentifiedSummary() + SpeedFailed() + "\r\n"; },
     true, 256, 2.2, 2.4, 2.3},
    // With /X the edge-to-edge time is taken in the same series of
    // revolutions: it ends at the rising edge of pulse 202, two revolutions
    // (22 ms) after the speed section's 200 pulses.
    {"EdgeSpeedAfterTheSpeedLine",
     [] { return DefaultMachine(); },
     {"/D0", "/X"},
     [] {
       return Banner() + Header(0) + IdentifiedSummary() + SpeedMeasured() + EdgeSpeedLine("5400.00") +
              "\r\n";
     },
     true, 256, 2.27, 2.31, 2.28},
    {"EdgeSpeedNotAfterAFailedSpeed",
     [] { MachineConfig m = DefaultMachine(); m.master->rpm = 0; return m; },
     {"/D0", "/X"},
     [] { return Banner() + Header(0) + IdentifiedSummary() + SpeedFailed() + "\r\n"; },
     true, 256, 0.08, 0.15, 0.12},
    {"MidnightDuringTheSpeedWithX",
     [] { return MidnightAt(DefaultMachine(), 1.0); },
     {"/D0", "/X"},
     [] { return Banner() + Header(0) + IdentifiedSummary() + SpeedFailed() + "\r\n"; },
     true, 256, 2.2, 2.4, 2.3},
    // In the default run under /X the speed section's count ends at 2.241 s
    // and the series at 2.263 s. The tick at 2.252 s, between the two, sets
    // the count back to 0: the speed section's time is whole, and the
    // edge-to-edge time, from the PIT's count alone, is not changed.
    {"MidnightDuringTheEdgeSpeed",
     [] { return MidnightAt(DefaultMachine(), 2.25); },
     {"/D0", "/X"},
     [] {
       return Banner() + Header(0) + IdentifiedSummary() + SpeedMeasured() + EdgeSpeedLine("5400.00") +
              "\r\n";
     },
     true, 256, 2.27, 2.31, 2.28},
    {"SpindleStopsDuringTheEdgeSpeed",
     [] {
       MachineConfig m = DefaultMachine();
       m.master->spindle_stops_at = Milliseconds(2258);  // after pulse 201
       return m;
     },
     {"/D0", "/X"},
     // The wait for the rising edge of pulse 202 runs out 65536 reads
     // (65.5 ms) after pulse 201.
     [] {
       return Banner() + Header(0) + IdentifiedSummary() + SpeedMeasured() + EdgeSpeedFailed() + "\r\n";
     },
     true, 256, 2.32, 2.36, 2.33},
    // The secondary channel: a floating bus is "not found" at once after
    // the reset, without waiting for BSY; the final reset skips its wait too.
    {"SecondaryWithoutController", [] { return DefaultMachine(); },
     {"/C1"},
     [] { return Banner() + Header(2) + NotFound() + "\r\n" + Header(3) + NotFound(); },
     true, 0, 0.02, 0.04, 0.02},
    {"SecondaryControllerWithoutDrives", [] { return WithSecondary(ChannelConfig{}); },
     {"/C1"},
     [] { return Banner() + Header(2) + NotFound() + "\r\n" + Header(3) + NotFound(); },
     true, 0, 0.02, 0.06, 0.04},
    {"SecondaryBusyStuck",
     [] {
       DriveConfig d = ExampleDrive();
       d.faults.busy_stuck = true;
       return WithSecondary(ChannelConfig{.controller = true, .master = d, .slave = {}});
     },
     {"/C1", "/D0"},
     [] { return Banner() + Header(2) + NotFound() + "\r\n"; },
     true, 0, 41.8, 42.1, 25.2},
    // The drive reports span up to the secondary's final reset, after the
    // primary's final reset and select (16.8 s).
    {"NoControllerOnEitherChannel", [] { MachineConfig m; m.controller = false; return m; },
     {"/C2"},
     [] {
       return Banner() + Header(0) + ErrorLine(255, false) + SpeedFailed() + "\r\n" + Header(1) +
              ErrorLine(255, false) + SpeedFailed() + "\r\n" + Header(2) + NotFound() + "\r\n" +
              Header(3) + NotFound() + PrimaryFloats();
     },
     true, 0, 0.0, 1.0, 1.0},
    // A packet device without /X: IDENTIFY DEVICE refused, no index pulse.
    {"PacketDeviceOnTheSecondary",
     [] { return WithSecondary(ChannelConfig{.controller = true, .master = PacketDrive(), .slave = {}}); },
     {"/C1", "/D0"},
     [] { return Banner() + Header(2) + ErrorLine(4, true) + SpeedFailed() + "\r\n"; },
     true, 0, 0.08, 0.15, 0.12},
    {"PacketDeviceStuckBusy",
     [] {
       DriveConfig d = PacketDrive();
       d.faults.busy_stuck = true;
       MachineConfig m = DefaultMachine();
       m.slave = d;
       return m;
     },
     // The master answers for the reset wait (SRST selects it); the select
     // and IDENTIFY waits of the slave run out.
     {"/D1"},
     [] { return Banner() + Header(1) + NotFound(); },
     true, 0, 16.7, 16.9, 16.8},
    // Under /X: IDENTIFY PACKET DEVICE answered, no speed section.
    {"PacketDeviceIdentifiedUnderX",
     [] { return WithSecondary(ChannelConfig{.controller = true, .master = PacketDrive(), .slave = {}}); },
     {"/C1", "/D0", "/X"},
     [] { return Header(2) + M(MsgPacketIdentDone) + "\r\n"; },
     false, 256, 0.02, 0.05, 0.03},
    {"IdentifyPacketDeviceEndsWithError",
     [] {
       DriveConfig d = PacketDrive();
       d.faults.error_during_identify = 0x24;
       return WithSecondary(ChannelConfig{.controller = true, .master = d, .slave = {}});
     },
     {"/C1", "/D0", "/X"},
     [] { return Banner() + Header(2) + ErrorLine(4, true) + SpeedFailed() + "\r\n"; },
     true, 0, 0.08, 0.15, 0.12},
    {"IdentifyPacketDeviceDrqDropsAfter100Words",
     [] {
       DriveConfig d = PacketDrive();
       d.faults.drq_drop_after = 100;
       return WithSecondary(ChannelConfig{.controller = true, .master = d, .slave = {}});
     },
     {"/C1", "/D0", "/X"},
     [] { return Banner() + Header(2) + ErrorLine(4, true) + SpeedFailed() + "\r\n"; },
     true, 100, 0.08, 0.15, 0.12},
};

void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.name; }

class FaultTable : public ::testing::TestWithParam<FaultRow> {};

TEST_P(FaultTable, OutputExitCodeAndDuration) {
  const FaultRow& row = GetParam();
  const RunResult r = RunProgram(row.machine(), row.args);
  EXPECT_EQ(r.exit_code, 0);

  // Speeds are checked for their range and written as N for the comparison.
  std::string output = r.output;
  const std::regex figure("\b([0-9]+) ");
  for (std::sregex_iterator it(output.begin(), output.end(), figure), end; it != end; ++it) {
    const int rpm = std::stoi((*it)[1]);
    EXPECT_GE(rpm, 5346) << "measured speed";
    EXPECT_LE(rpm, 5454) << "measured speed";
  }
  output = std::regex_replace(output, figure, "\bN ");
  // The lines of /X's extended identification are not what these rows test.
  output = WithoutExtendedBlock(output);
  const std::string expected = row.expected();
  if (row.whole_output) {
    EXPECT_EQ(output, expected);
  } else {
    EXPECT_NE(output.find(expected), std::string::npos) << output;
  }
  int words = 0;
  for (const uint16_t data : {0x1F0, 0x170}) {
    if (const auto it = r.word_reads.find(data); it != r.word_reads.end()) words += static_cast<int>(it->second);
  }
  EXPECT_EQ(words, row.data_words);

  const double total = Seconds(r.duration);
  EXPECT_GE(total, row.min_seconds);
  EXPECT_LE(total, row.max_seconds);
  // The drive reports: from the first SRST to the final one.
  std::vector<SimTime> resets;
  for (const PortWrite& w : r.writes) {
    if ((w.port == 0x3F6 || w.port == 0x376) && w.value == 0x04) resets.push_back(w.time);
  }
  ASSERT_GE(resets.size(), 2u);
  const double drives = Seconds(resets.back() - resets.front());
  EXPECT_LE(drives, row.max_drive_seconds);
  std::printf("[ figures  ] %-44s run %8.3f s, drive reports %8.3f s\n", row.name, total, drives);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTable, ::testing::ValuesIn(kFaultRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Each busy wait that never ends lasts 1000 short delays: 1001 status reads
// between the write that starts it and the next write.
TEST(FaultTableWaits, EachStuckWaitIsAbout838Seconds) {
  MachineConfig m = DefaultMachine();
  m.master->faults.busy_stuck = true;
  const RunResult r = RunProgram(m, {"/D0"});
  // Reset released, drive selected, IDENTIFY written: three waits follow.
  std::vector<SimTime> starts;
  for (const PortWrite& w : r.writes) {
    if ((w.port == 0x3F6 && w.value == 0x00) || w.port == 0x1F6 || w.port == 0x1F7) {
      starts.push_back(w.time);
    }
  }
  ASSERT_GE(starts.size(), 4u);
  for (size_t i = 0; i + 1 < 4; ++i) {
    const double wait = Seconds(starts[i + 1] - starts[i]);
    EXPECT_GT(wait, 8.38) << "wait " << i;
    EXPECT_LT(wait, 8.40) << "wait " << i;
  }
}

// The BIOS counts 0xFFFF -> 0x10000 while a stamp is being read. A stamp
// whose low word is read before the carry and whose high word after it
// would be 65536 ticks (an hour) ahead; with interrupts masked across both
// reads and the latch, the simulated PC holds the tick back until they are
// restored, and the stamp is one of the two consistent readings.
TEST(TickCarry, StampReadAcrossTheCarryIsConsistent) {
  MachineConfig config = DefaultMachine();
  config.start_ticks = 0xFFFF;
  // The first reload comes at (65536 - 12345) periods; the BIOS counts it
  // one interrupt latency later. Start stamp reads around that moment.
  const SimTime carry = (65536 - config.pit_elapsed_periods) * kPitPeriod + config.interrupt_latency;
  int deferred = 0, torn_without_masking = 0;
  for (SimTime offset = 0; offset < Nanoseconds(600); offset += Nanoseconds(10)) {
    const SimTime start = carry - Nanoseconds(300) + offset;
    {
      Machine machine(config);
      InstalledMachine installed(machine);
      machine.Idle(start);
      const TickStamp s = ReadTickStamp();
      const bool before = s.tick_high == 0 && s.tick_low == 0xFFFF;
      const bool after = s.tick_high == 1 && s.tick_low == 0;
      EXPECT_TRUE(before || after) << "high " << s.tick_high << " low " << s.tick_low;
      // The carry fell due inside the stamp and was held back.
      if (before && machine.bios().Count() == 0x10000 && machine.bios().InterruptsServed() == 1) {
        ++deferred;
      }
    }
    {
      // The same two reads without masking, to show that the scan does
      // cross the carry between them.
      Machine machine(config);
      InstalledMachine installed(machine);
      machine.Idle(start);
      const uint16_t low = BiosDataWord(kBiosTickLow);
      const uint16_t high = BiosDataWord(kBiosTickHigh);
      if (high == 1 && low == 0xFFFF) ++torn_without_masking;
    }
  }
  EXPECT_GT(torn_without_masking, 0) << "the scan never put the carry between the two reads";
  EXPECT_GT(deferred, 0) << "no stamp had its tick held back";
}

}  // namespace
