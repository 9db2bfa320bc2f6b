// The whole program on simulated PCs: which drives are reported, in what
// order, the help, the final state of the controller and standard output's
// two modes and failures.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "channel_ports.h"
#include "expected_output.h"
#include "messages/catalogue.h"
#include "platform/sim/runner.h"
#include "sim/ide/identify_block.h"
#include "sim/config/machine_config.h"

namespace {

// The speed figure of a successful measurement replaced by "N".
std::string MasterReport() { return Header(0) + IdentifiedSummary() + SpeedMeasured(); }
std::string AbsentSlaveReport() { return Header(1) + NotFound(); }

// Writes to the controllers' ports (the timer's left out), in order.
std::vector<std::pair<uint16_t, uint8_t>> AtaWrites(const RunResult& r) {
  std::vector<std::pair<uint16_t, uint8_t>> ata;
  for (const PortWrite& w : r.writes) {
    if (IsPrimaryPort(w.port) || IsSecondaryPort(w.port)) ata.emplace_back(w.port, w.value);
  }
  return ata;
}

bool EndsWithResetAndMasterSelect(const RunResult& r) {
  const auto ata = AtaWrites(r);
  const std::vector<std::pair<uint16_t, uint8_t>> end = {
      {0x1F6, 0xA0}, {0x3F6, 0x04}, {0x3F6, 0x00}, {0x1F6, 0xA0}};
  return ata.size() >= end.size() && std::equal(end.begin(), end.end(), ata.end() - end.size());
}

TEST(Program, DefaultMachineWholeOutput) {
  const RunResult r = RunProgram(DefaultMachine(), std::vector<std::string>{});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(MaskSpeed(r.output), Banner() + MasterReport() + "\r\n" + AbsentSlaveReport());
  EXPECT_TRUE(EndsWithResetAndMasterSelect(r));
}

MachineConfig TwoDrives() {
  MachineConfig m = DefaultMachine();
  m.slave = ExampleDrive();
  return m;
}

TEST(Program, DriveChoiceForEveryDiskValue) {
  const std::string both = Header(0) + "|" + "\r\n" + Header(1) + "|";
  const struct {
    std::vector<std::string> args;
    std::string reports;  // "|" stands for the rest of a drive's report
  } cases[] = {
      {{}, both},
      {{"/D255"}, both},
      {{"/D0"}, Header(0) + "|\r\n"},
      {{"/D-128"}, Header(0) + "|\r\n"},
      {{"/D254"}, Header(0) + "|\r\n"},  // -2
      {{"/DX"}, Header(0) + "|\r\n"},    // invalid number: 0
      {{"/D1"}, Header(1) + "|"},
      // No drive, and the line that says why.
      {{"/D2"}, M(MsgDiskNeedsAllOrChannel) + "\r\n"},
      {{"/D127"}, M(MsgDiskNeedsAllOrChannel) + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no options" : c.args[0]);
    const RunResult r = RunProgram(TwoDrives(), c.args);
    EXPECT_EQ(r.exit_code, 0);
    const std::string drive_report = MasterReport().substr(Header(0).size());
    std::string got = MaskSpeed(r.output);
    ASSERT_EQ(got.substr(0, Banner().size()), Banner());
    got = got.substr(Banner().size());
    // Each drive report becomes one "|" (built anew: GCC 12 warns falsely
    // on an in-place replace here).
    std::string reports;
    for (size_t from = 0;;) {
      const size_t at = got.find(drive_report, from);
      reports.append(got, from, at == std::string::npos ? std::string::npos : at - from);
      if (at == std::string::npos) break;
      reports += '|';
      from = at + drive_report.size();
    }
    got = reports;
    EXPECT_EQ(got, c.reports);
    EXPECT_TRUE(EndsWithResetAndMasterSelect(r));
  }
}

// Under /A or /C, /D with what no drive can carry: one line naming what
// was typed, and no port written. A number no drive has is looked for.
TEST(Program, DiskNumberUnderAOrCThatNoDriveCanHave) {
  const std::string beyond = M(MsgNoSuchDisk);
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"/A", "/D256"}, beyond + "256."},
      {{"/A", "/D255"}, beyond + "255."},
      {{"/C1", "/D$100"}, beyond + "$100."},
      {{"/A", "/D1x"}, "/D1X" + M(MsgNotDiskNumber)},
      {{"/C1", "/DX"}, "/DX" + M(MsgNotDiskNumber)},
      {{"/A", "/D"}, "/D" + M(MsgNotDiskNumber)},
      {{"/B", "/D", "/S"}, "/D" + M(MsgNotDiskNumber)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + c.args[1]);
    const RunResult r = RunProgram(TwoDrives(), c.args);
    EXPECT_EQ(r.output, Banner() + c.line + "\r\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(AtaWrites(r).empty());
  }
  // /C1 with numbers of the primary's drives or of none: looked for, then
  // the line; the number is read whole, not cut to 8 bits.
  for (const char* d : {"/D200", "/D4"}) {
    SCOPED_TRACE(d);
    const RunResult r = RunProgram(TwoDrives(), {"/C1", d});
    EXPECT_EQ(r.output, Banner() + beyond + (d + 2) + ".\r\n");
  }
}

TEST(Program, NoDriveChosenStillResetsAndSelectsTheMaster) {
  const RunResult r = RunProgram(DefaultMachine(), {"/D2"});
  EXPECT_EQ(r.output, Banner() + M(MsgDiskNeedsAllOrChannel) + "\r\n");
  const std::vector<std::pair<uint16_t, uint8_t>> expected = {
      {0x1F6, 0xA0}, {0x3F6, 0x04}, {0x3F6, 0x00}, {0x1F6, 0xA0}};
  EXPECT_EQ(AtaWrites(r), expected);
}

// With no controller on the secondary channel its ports float: each drive
// is "not found" at once, right after the reset, without the waits.
TEST(Program, SecondaryChannelWithoutController) {
  const RunResult r = RunProgram(DefaultMachine(), {"/C1"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, Banner() + Header(2) + NotFound() + "\r\n" + Header(3) + NotFound());
  // Neither report touches the primary channel; the run ends with the
  // secondary's master selected, the channel reset and the master selected
  // again, and lasts three resets.
  EXPECT_EQ(ReadsOf(r, IsPrimaryPort), 0u);
  const std::vector<std::pair<uint16_t, uint8_t>> expected = {
      {0x376, 0x04}, {0x376, 0x00}, {0x376, 0x04}, {0x376, 0x00},
      {0x176, 0xA0}, {0x376, 0x04}, {0x376, 0x00}, {0x176, 0xA0}};
  EXPECT_EQ(AtaWrites(r), expected);
  EXPECT_LT(r.duration, Milliseconds(30));
}

TEST(Program, BothChannelsPrimaryFirst) {
  const RunResult r = RunProgram(DefaultMachine(), {"/C2"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(MaskSpeed(r.output), Banner() + MasterReport() + "\r\n" + AbsentSlaveReport() + "\r\n" +
                                     Header(2) + NotFound() + "\r\n" + Header(3) + NotFound());
  // Each channel is left reset with its master selected, the primary first.
  const auto ata = AtaWrites(r);
  const std::vector<std::pair<uint16_t, uint8_t>> end = {
      {0x1F6, 0xA0}, {0x3F6, 0x04}, {0x3F6, 0x00}, {0x1F6, 0xA0},
      {0x176, 0xA0}, {0x376, 0x04}, {0x376, 0x00}, {0x176, 0xA0}};
  ASSERT_GE(ata.size(), end.size());
  EXPECT_TRUE(std::equal(end.begin(), end.end(), ata.end() - end.size()));
}

TEST(Program, ChannelOtherThanOneOrTwoIsThePrimaryAlone) {
  const RunResult primary = RunProgram(DefaultMachine(), std::vector<std::string>{});
  for (const char* arg : {"/C0", "/C3", "/C", "/CX"}) {
    SCOPED_TRACE(arg);
    const RunResult r = RunProgram(DefaultMachine(), {arg});
    EXPECT_EQ(r.output, primary.output);
    EXPECT_EQ(ReadsOf(r, IsSecondaryPort), 0u);
    EXPECT_EQ(AtaWrites(r), AtaWrites(primary));
  }
}

TEST(Program, DriveChoiceWithinTheSecondaryChannel) {
  const struct {
    std::vector<std::string> args;
    std::string reports;
  } cases[] = {
      {{"/C1", "/D0"}, Header(2) + NotFound() + "\r\n"},
      {{"/C1", "/D1"}, Header(3) + NotFound()},
      // The numbers the secondary's drives are printed with choose them too.
      {{"/C1", "/D2"}, Header(2) + NotFound() + "\r\n"},
      {{"/C1", "/D3"}, Header(3) + NotFound()},
      {{"/C2", "/D3"}, Header(3) + NotFound()},
      {{"/C1", "/D42"}, M(MsgNoSuchDisk) + "42" + M(MsgNoSuchDiskEnd) + "\r\n"},
      {{"/C2", "/D1"}, AbsentSlaveReport() + "\r\n" + Header(3) + NotFound()},
      // Nothing answers there, so there is nothing to list either.
      {{"/C1", "/L"}, Header(2) + NotFound() + "\r\n" + Header(3) + NotFound()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + c.args[1]);
    const RunResult r = RunProgram(DefaultMachine(), c.args);
    EXPECT_EQ(r.output, Banner() + c.reports);
  }
}

std::string SyntaxLines() {
  std::string text;
  for (uint8_t i = 0; i < MsgSyntaxLines.count; ++i) text += M(*MsgSyntaxLines.lines[i]) + "\r\n";
  return text;
}

std::string Help() {
  return SyntaxLines() + M(MsgHelpDisk) + "\r\n" + M(MsgHelpDiskNumber) + "\r\n" + M(MsgHelpList) +
         "\r\n" + M(MsgHelpSize) + "\r\n" + M(MsgHelpSizeNvme) + "\r\n" + M(MsgHelpInvert) + "\r\n" + M(MsgHelpExtended) + "\r\n" +
         M(MsgHelpSmart) + "\r\n" + M(MsgHelpExitCode) + "\r\n" + M(MsgHelpChannel) + "\r\n" +
         M(MsgHelpAll) + "\r\n" + M(MsgHelpBrief) + "\r\n";
}

TEST(Program, HelpEndsTheRunBeforeAnyControllerAccess) {
  std::vector<std::vector<std::string>> asks = {{"/?"}, {"/D1/?"}, {"/L", "/?", "/I"}};
  if (!kFrenchBuild) asks.insert(asks.end(), {{"/h"}, {"-?"}, {"/H"}});
  for (const auto& args : asks) {
    SCOPED_TRACE(args[0]);
    const RunResult r = RunProgram(DefaultMachine(), args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, Banner() + Help());
    EXPECT_TRUE(AtaWrites(r).empty());
    EXPECT_EQ(r.ByteReads(0x1F7), 0u);
  }
}

// French build only: registered in that build's list alone.
#if defined(DRVSCOPE_FRENCH) && DRVSCOPE_FRENCH
TEST(Program, FrenchBuildTakesNeitherSlashHNorDashAsHelp) {
  for (const char* arg : {"/H", "-?"}) {
    const RunResult r = RunProgram(DefaultMachine(), {arg, "/D1"});
    EXPECT_EQ(MaskSpeed(r.output), Banner() + AbsentSlaveReport()) << arg;
  }
}
#endif

TEST(Program, ListingReplacesSummaryAndSpeedForBothDrives) {
  const RunResult r = RunProgram(DefaultMachine(), {"/L16"});
  const std::string heading = M(MsgListHeader) + "\r\n\r\n";
  const std::string master_line =
      "0000:  5A 04 00 04 00 00 10 00 00 48 50 02 3F 00 00 00    Z........HP.?...\r\n";
  const std::string zero_line =
      "0000:  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00    ................\r\n";
  // The absent slave answers without an error: its all-zero block is listed.
  EXPECT_EQ(r.output, Banner() + Header(0) + heading + master_line + "\r\n" + Header(1) + heading + zero_line);
  EXPECT_EQ(r.exit_code, 0);
}

TEST(Program, ByteZeroOfZeroIsAbsentOnlyWithoutAModel) {
  MachineConfig m = DefaultMachine();
  m.master->identify[0] = 0x0400;  // high byte set, low byte zero
  for (int k = 27; k <= 46; ++k) m.master->identify[k] = 0x2000;  // blanks and NUL
  const RunResult r = RunProgram(m, {"/D0"});
  EXPECT_EQ(r.output, Banner() + Header(0) + NotFound() + "\r\n");
  // The same drive naming itself answered: its summary, then its speed.
  PutAtaText(m.master->identify, 27, 20, "EXAMPLE DRIVE 540A");
  const std::string out = MaskSpeed(RunProgram(m, {"/D0"}).output);
  EXPECT_NE(out.find(M(MsgModel) + "EXAMPLE DRIVE 540A\r\n"), std::string::npos);
  EXPECT_NE(out.find(M(MsgMiscMedia) + "00h"), std::string::npos);
  EXPECT_NE(out.find(SpeedMeasured()), std::string::npos);
}

TEST(Program, ErrorLinesAreFollowedByTheSpeedSection) {
  MachineConfig before = DefaultMachine();
  before.master->faults.error_before_identify = 4;
  MachineConfig during = DefaultMachine();
  during.master->faults.error_during_identify = 4;
  const struct {
    MachineConfig machine;
    std::string line;
  } cases[] = {{before, ErrorLine(4, false)}, {during, ErrorLine(4, true)}};
  for (const auto& c : cases) {
    const RunResult r = RunProgram(c.machine, {"/D0"});
    EXPECT_EQ(MaskSpeed(r.output), Banner() + Header(0) + c.line + SpeedMeasured() + "\r\n");
    EXPECT_EQ(r.exit_code, 0);
  }
}

TEST(Program, NoControllerGivesError255AndNoSpeed) {
  MachineConfig m;
  m.controller = false;
  const RunResult r = RunProgram(m, {"/D1"});
  EXPECT_EQ(r.output, Banner() + Header(1) + ErrorLine(255, false) + SpeedFailed() + PrimaryFloats());
  EXPECT_EQ(r.exit_code, 0);
}

// A current PC without IDE: the primary bus floats. Its drives get the
// error lines at once, each after its reset and select, and one line
// points at /A. A drive slow out of its reset (BSY, no other bit) is
// waited for as before and then identified; no hint follows.
TEST(Program, FloatingPrimaryAnswersAtOnceSlowDriveIsWaitedFor) {
  MachineConfig floating;
  floating.controller = false;
  const RunResult r = RunProgram(floating, std::vector<std::string>{});
  EXPECT_LT(r.duration, Milliseconds(1000));
  EXPECT_EQ(r.exit_code, 0);
  const auto lines = SplitLines(r.output);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back() + "\r\n", PrimaryFloats());
  const std::vector<uint8_t> selects = r.DistinctWritesTo(0x1F6);
  EXPECT_EQ(selects, (std::vector<uint8_t>{0xA0, 0xB0, 0xA0}));
  EXPECT_TRUE(EndsWithResetAndMasterSelect(r));

  MachineConfig slow = DefaultMachine();
  slow.master->reset_busy = Milliseconds(6000);
  const RunResult s = RunProgram(slow, {"/D0"});
  EXPECT_GT(s.duration, Milliseconds(6000));
  EXPECT_EQ(MaskSpeed(s.output), Banner() + MasterReport() + "\r\n");
  // Under /A a floating primary is a channel without controller: no hint.
  EXPECT_EQ(RunProgram(floating, {"/A"}).output.find(M(MsgPrimaryFloats)), std::string::npos);
}

TEST(ProgramOutput, ConsoleAndFileGiveTheSameBytesInDifferentBlocks) {
  ConsoleOptions console;
  console.is_device = true;
  const RunResult on_console = RunProgram(DefaultMachine(), {"/L512"}, console);
  const RunResult on_file = RunProgram(DefaultMachine(), {"/L512"});
  EXPECT_EQ(on_console.output, on_file.output);
  // A file gets full 128-byte blocks and one last partial block.
  EXPECT_EQ(on_file.console_write_calls, (on_file.output.size() + 127) / 128);
  // The console gets every write statement as it ends: one per listed byte
  // and character at least.
  EXPECT_GT(on_console.console_write_calls, 32u * 32u);
}

TEST(ProgramOutput, FullDiskAfterNBytes) {
  const RunResult whole = RunProgram(DefaultMachine(), std::vector<std::string>{});
  for (size_t n : {0u, 1u, 127u, 128u, 129u, 300u}) {
    SCOPED_TRACE(n);
    ConsoleOptions full;
    full.fail_after = n;
    const RunResult r = RunProgram(DefaultMachine(), std::vector<std::string>{}, full);
    EXPECT_EQ(r.exit_code, 101);
    if (kFrenchBuild) {
      // The run stops at the end of the failing statement; the error line
      // goes out a character at a time after what the disk took.
      ASSERT_GE(r.output.size(), n);
      EXPECT_EQ(r.output.substr(0, n), whole.output.substr(0, n));
      EXPECT_TRUE(std::regex_match(r.output.substr(n),
                                   std::regex("Runtime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
          << r.output.substr(n);
      EXPECT_FALSE(EndsWithResetAndMasterSelect(r));
    } else {
      // Nothing is said, the run goes on to its normal end.
      EXPECT_EQ(r.output, whole.output.substr(0, n));
      EXPECT_TRUE(EndsWithResetAndMasterSelect(r));
      EXPECT_EQ(AtaWrites(r).size(), AtaWrites(whole).size());
    }
  }
}

TEST(ProgramOutput, FailedWriteWithAnOperatingSystemError) {
  ConsoleOptions broken;
  broken.is_device = true;
  broken.fail_after = 10;
  broken.fail_error = 5;  // access denied
  const RunResult r = RunProgram(DefaultMachine(), std::vector<std::string>{}, broken);
  EXPECT_EQ(r.exit_code, 5);
  if (kFrenchBuild) {
    EXPECT_NE(r.output.find("Runtime error 005 at "), std::string::npos);
  } else {
    EXPECT_TRUE(EndsWithResetAndMasterSelect(r));
  }
}

// The exit code is the error number's low byte, but a failure must never
// look like success (0) or like Ctrl-Break (255).
TEST(ProgramOutput, FailedWriteExitCodeIsNeitherZeroNorBreak) {
  const struct {
    uint16_t error;
    int exit_code;
  } cases[] = {{5, 5}, {255, 101}, {256, 101}, {257, 1}, {511, 101}, {512, 101}, {0x1234, 0x34}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    ConsoleOptions broken;
    broken.is_device = true;
    broken.fail_after = 10;
    broken.fail_error = c.error;
    const RunResult r = RunProgram(DefaultMachine(), std::vector<std::string>{}, broken);
    EXPECT_EQ(r.exit_code, c.exit_code);
  }
}

// French build only: registered in that build's list alone.
#if defined(DRVSCOPE_FRENCH) && DRVSCOPE_FRENCH
TEST(ProgramOutput, FrenchErrorLineNamesTheFailingStatement) {
  // On a file the 128-byte buffer goes out when it is full: the first block
  // fills up in the second statement (the setup note), the second one in
  // the seventh (the geometry line).
  const struct {
    size_t room;
    const char* line;
  } cases[] = {{5, "Runtime error 101 at 0000:0002.\r\n"}, {130, "Runtime error 101 at 0000:0007.\r\n"}};
  const RunResult whole = RunProgram(DefaultMachine(), std::vector<std::string>{});
  for (const auto& c : cases) {
    ConsoleOptions full;
    full.fail_after = c.room;
    const RunResult r = RunProgram(DefaultMachine(), std::vector<std::string>{}, full);
    EXPECT_EQ(r.output, whole.output.substr(0, c.room) + c.line);
  }
}
#endif

TEST(ProgramOutput, ShortWriteOnTheConsoleIsNotAFailure) {
  // Only a file can be full; a console that takes less than it was given
  // has not failed, and the run goes on (the rest of that block is lost).
  ConsoleOptions console;
  console.is_device = true;
  console.fail_after = 10;
  const RunResult r = RunProgram(DefaultMachine(), std::vector<std::string>{}, console);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(EndsWithResetAndMasterSelect(r));
  EXPECT_GT(r.console_write_calls, 2u);
}

}  // namespace
