// The simulated back end as a whole: the command tail DOS would hand over,
// the captured and real consoles, and whole runs of the program on
// simulated machines, seen through the write log and read counters.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "os/os_services.h"
#include "platform/sim/console_sink.h"
#include "platform/sim/host_system.h"
#include "platform/sim/runner.h"
#include "sim/ide/identify_block.h"

namespace {

TEST(SimCommandTail, BuiltAsDosHandsItOver) {
  struct Case {
    std::vector<std::string> args;
    std::string chars;
  };
  const Case cases[] = {
      {{}, ""},
      {{"/D", "1"}, " /D 1"},
      {{"-l512", "/I"}, " -l512 /I"},
      {{""}, " "},
  };
  for (const Case& c : cases) {
    const DosCommandTail tail = DosCommandTail::FromArgs(c.args);
    EXPECT_EQ(tail.Bytes()[0], c.chars.size());
    EXPECT_EQ(tail.Chars(), c.chars);
  }
}

TEST(SimCommandTail, CutTo255Characters) {
  const std::string long_arg(300, 'x');
  const DosCommandTail tail = DosCommandTail::FromArgs({"/L", long_arg});
  EXPECT_EQ(tail.Bytes()[0], 255);
  EXPECT_EQ(tail.Chars(), (" /L " + long_arg).substr(0, 255));
}

TEST(SimCommandTail, RawBytesReachTheProgramUntouched) {
  std::array<uint8_t, 256> raw{};
  raw[0] = 3;  // a length that covers only part of the characters
  const std::string chars = " /D 1";
  std::copy(chars.begin(), chars.end(), raw.begin() + 1);
  CaptureConsole console;
  InstalledSystem installed(DosCommandTail::FromRaw(raw), console);
  uint8_t seen[256];
  SystemReadCommandTail(seen);
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), seen));
}

TEST(SimConsole, CaptureFailsAfterTheGivenBytes) {
  const uint8_t data[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  uint16_t written = 99;
  CaptureConsole full({.is_device = false, .fail_after = 14, .fail_error = 0});
  EXPECT_EQ(full.Write(data, 10, &written), 0);
  EXPECT_EQ(written, 10);
  EXPECT_EQ(full.Write(data, 10, &written), 0);
  EXPECT_EQ(written, 4) << "a short write: the disk is full";
  EXPECT_EQ(full.Write(data, 10, &written), 0);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(full.Bytes(), "01234567890123");

  CaptureConsole failing({.is_device = true, .fail_after = 14, .fail_error = 29});
  EXPECT_TRUE(failing.IsDevice());
  EXPECT_EQ(failing.Write(data, 10, &written), 0);
  EXPECT_EQ(failing.Write(data, 10, &written), 29);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(failing.Write(data, 1, &written), 0) << "four bytes of room are left";
  EXPECT_EQ(failing.Bytes(), "01234567890");
}

TEST(SimConsole, FileDescriptorKindsAndErrors) {
  const int null = open("/dev/null", O_WRONLY);
  ASSERT_GE(null, 0);
  EXPECT_TRUE(FdConsole(null).IsDevice());
  close(null);

  char name[] = "/tmp/drvscope_console_XXXXXX";
  const int file = mkstemp(name);
  ASSERT_GE(file, 0);
  FdConsole to_file(file);
  EXPECT_FALSE(to_file.IsDevice());
  const uint8_t data[3] = {'a', 'b', 'c'};
  uint16_t written = 0;
  EXPECT_EQ(to_file.Write(data, 3, &written), 0);
  EXPECT_EQ(written, 3);
  close(file);

  const int read_only = open(name, O_RDONLY);
  ASSERT_GE(read_only, 0);
  EXPECT_EQ(FdConsole(read_only).Write(data, 3, &written), EBADF);
  close(read_only);
  unlink(name);

  const int full = open("/dev/full", O_WRONLY);
  if (full >= 0) {
    written = 99;
    EXPECT_EQ(FdConsole(full).Write(data, 3, &written), ENOSPC) << "a failed write, not a short one";
    EXPECT_EQ(written, 0);
    close(full);
  }
}

// The speed the program printed, 0 if none.
unsigned PrintedRpm(const std::string& output, size_t drive_header_at = 0) {
  static const std::regex speed("([0-9]+) rpm \\(within");
  std::smatch match;
  const std::string rest = output.substr(drive_header_at);
  if (!std::regex_search(rest, match, speed)) return 0;
  return static_cast<unsigned>(std::stoul(match[1]));
}

TEST(SimRun, DefaultMachineFromStartToEnd) {
  const RunResult r = RunProgram(DefaultMachine(), {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.output.find("Physical disk 0 : End of identification.\r\n"), std::string::npos);
  EXPECT_NE(r.output.find("EXAMPLE DRIVE 540A"), std::string::npos);
  EXPECT_NE(r.output.find("Physical disk 1 : not found\r\n"), std::string::npos);
  const unsigned rpm = PrintedRpm(r.output);
  EXPECT_GE(rpm, 5400u);
  EXPECT_LE(rpm, 5428u);  // 200 pulses over 199 to 200 revolutions

  // The timer is only ever programmed and latched.
  EXPECT_EQ(r.DistinctWritesTo(kPortPitControl), (std::vector<uint8_t>{0x34, 0x04}));
  ASSERT_FALSE(r.writes.empty());
  EXPECT_EQ(r.writes.front().port, kPortPitControl);
  EXPECT_EQ(r.writes.front().value, 0x34);

  // It ends with a reset (SRST set, then cleared) and drive 0 selected.
  std::vector<std::pair<uint16_t, uint8_t>> ata;
  for (const PortWrite& w : r.writes) {
    if (w.port != kPortPitControl) ata.emplace_back(w.port, w.value);
  }
  ASSERT_GE(ata.size(), 3u);
  const std::vector<std::pair<uint16_t, uint8_t>> tail(ata.end() - 3, ata.end());
  EXPECT_EQ(tail, (std::vector<std::pair<uint16_t, uint8_t>>{
                      {kPortAtaControl, 0x04}, {kPortAtaControl, 0x00}, {kPortAtaDriveHead, 0xA0}}));

  // 200 revolutions of 11.1 ms dominate the simulated time.
  const double seconds = static_cast<double>(r.duration) / kSimUnitsPerSecond;
  EXPECT_GT(seconds, 2.2);
  EXPECT_LT(seconds, 2.5);
  EXPECT_EQ(r.word_reads.at(kPortAtaData), 256u);
}

TEST(SimRun, HelpTouchesNoDriveRegister) {
  const RunResult r = RunProgram(DefaultMachine(), {"/?"});
  EXPECT_EQ(r.exit_code, 0);
  for (const PortWrite& w : r.writes) EXPECT_TRUE(w.port == 0x40 || w.port == 0x43) << w.port;
  for (const auto& [port, count] : r.byte_reads) EXPECT_EQ(port, 0x40) << port;
}

TEST(SimRun, MeasuredSpeedFollowsTheSpindle) {
  for (const uint32_t rpm : {3600u, 4500u, 5400u, 7200u, 10000u}) {
    MachineConfig c = DefaultMachine();
    c.master->rpm = rpm;
    const RunResult r = RunProgram(c, {"/D0"});
    const unsigned printed = PrintedRpm(r.output);
    EXPECT_GE(printed, rpm) << rpm;
    EXPECT_LE(printed, rpm + rpm / 180) << rpm;  // at most 200/199 too fast
  }
}

TEST(SimRun, SpeedCannotBeMeasuredWithoutAChangingIndex) {
  struct Case {
    const char* name;
    void (*set)(DriveConfig&);
  };
  const Case cases[] = {
      {"stopped", [](DriveConfig& d) { d.rpm = 0; }},
      // 100 ms a revolution outlasts 65536 reads of 1 us.
      {"600 rpm", [](DriveConfig& d) { d.rpm = 600; }},
      {"stuck set", [](DriveConfig& d) { d.faults.index = IndexFault::kStuckSet; }},
      {"stuck clear", [](DriveConfig& d) { d.faults.index = IndexFault::kStuckClear; }},
  };
  for (const Case& c : cases) {
    MachineConfig m = DefaultMachine();
    c.set(*m.master);
    const RunResult r = RunProgram(m, {"/D0"});
    EXPECT_NE(r.output.find("Couldn't measure.         \r\n"), std::string::npos) << c.name;
    // Each wait is bounded by its read budget.
    EXPECT_LE(r.ByteReads(kPortAtaStatus), 2u * 65536u + 100u) << c.name;
  }
}

TEST(SimRun, MachinesAsTheReportSeesThem) {
  struct Case {
    const char* name;
    MachineConfig machine;
    const char* drive0;
    const char* drive1;
  };
  MachineConfig no_controller = DefaultMachine();
  no_controller.controller = false;
  MachineConfig empty;
  MachineConfig slave_error = DefaultMachine();
  slave_error.slave = ExampleDrive();
  slave_error.slave->faults.error_before_identify = 4;
  MachineConfig during = DefaultMachine();
  during.master->faults.error_during_identify = 4;
  MachineConfig no_data = DefaultMachine();
  no_data.master->faults.drq_never = true;
  const Case cases[] = {
      {"no controller", no_controller, "Error #255 before identification.", "Error #255 before identification."},
      {"no drives", empty, "not found", "not found"},
      {"slave error", slave_error, "End of identification.", "Error #4 before identification."},
      {"error during", during, "Error #4 during identification.", "not found"},
      {"no data", no_data, "not found", "not found"},
  };
  for (const Case& c : cases) {
    const RunResult r = RunProgram(c.machine, {});
    EXPECT_EQ(r.exit_code, 0) << c.name;
    EXPECT_NE(r.output.find(std::string("Physical disk 0 : ") + c.drive0 + "\r\n"), std::string::npos)
        << c.name << "\n" << r.output;
    EXPECT_NE(r.output.find(std::string("Physical disk 1 : ") + c.drive1 + "\r\n"), std::string::npos)
        << c.name << "\n" << r.output;
  }
}

TEST(SimRun, StuckBusyDrivesDelayButNeverStopTheRun) {
  MachineConfig m = DefaultMachine();
  m.master->faults.busy_stuck = true;
  const RunResult r = RunProgram(m, {"/D0"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.output.find("Physical disk 0 : not found"), std::string::npos);
  // Reset, select and IDENTIFY each time out after 1000 waits (25.2 s), and
  // the final reset and select time out again (16.8 s).
  const double seconds = static_cast<double>(r.duration) / kSimUnitsPerSecond;
  EXPECT_GT(seconds, 41.9);
  EXPECT_LT(seconds, 42.1);
  // Five bounded waits of 1001 reads, plus the two error checks, the one
  // look at DRQ and the error check after IDENTIFY.
  EXPECT_EQ(r.ByteReads(kPortAtaStatus), 5u * 1001u + 4u);
}

TEST(SimRun, ConsoleOrFileGiveTheSameBytes) {
  ConsoleOptions to_device;
  to_device.is_device = true;
  const RunResult file = RunProgram(DefaultMachine(), {"/D0"}, ConsoleOptions{});
  const RunResult device = RunProgram(DefaultMachine(), {"/D0"}, to_device);
  // Same machine, same program: the same report byte for byte.
  EXPECT_EQ(device.output, file.output);
  // On a console every statement is flushed; a file gets 128-byte blocks.
  EXPECT_GT(device.console_write_calls, 2 * file.console_write_calls);
  EXPECT_LE(file.console_write_calls, file.output.size() / 128 + 1);
}

TEST(SimRun, FullDiskCutsTheOutputWhereTheRoomEnds) {
  ConsoleOptions full_disk;
  full_disk.fail_after = 200;
  const RunResult r = RunProgram(DefaultMachine(), {"/D0"}, full_disk);
  EXPECT_EQ(r.output.size(), 200u);
  const RunResult whole = RunProgram(DefaultMachine(), {"/D0"});
  EXPECT_EQ(r.output, whole.output.substr(0, 200));
}

TEST(SimRun, TickCountGoingBackDuringTheMeasurement) {
  // The speed measurement of drive 0 runs from about 30 ms to 2.25 s; the
  // count set back to 0 at 1 s puts its end before its start.
  MachineConfig m = DefaultMachine();
  m.tick_jump = TickJump{kSimUnitsPerSecond, 0};
  const RunResult r = RunProgram(m, {"/D0"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.output.find("Couldn't measure.         \r\n"), std::string::npos) << r.output;
  // Without the jump the same machine measures its speed.
  m.tick_jump.reset();
  EXPECT_GE(PrintedRpm(RunProgram(m, {"/D0"}).output), 5400u);
}

}  // namespace
