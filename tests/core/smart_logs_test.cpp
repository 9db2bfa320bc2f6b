// The drive's own logs under /S: the summary error log and the self-test
// log, decoded from sectors written here byte by byte, and printed in a
// whole run on both transports; a wrong checksum said, a log the drive does
// not keep or refuses one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "expected_output.h"
#include "messages/catalogue.h"
#include "platform/sim/runner.h"
#include "report/smart_logs.h"
#include "sim/config/machine_config.h"
#include "sim/ide/smart_sectors.h"

namespace {

void PutByte(DriveSector& w, unsigned i, uint8_t v) {
  w[i / 2] = (i & 1) != 0 ? static_cast<uint16_t>((w[i / 2] & 0x00FF) | v << 8)
                          : static_cast<uint16_t>((w[i / 2] & 0xFF00) | v);
}
void PutWord(DriveSector& w, unsigned i, uint16_t v) {
  PutByte(w, i, static_cast<uint8_t>(v));
  PutByte(w, i + 1, static_cast<uint8_t>(v >> 8));
}
void PutDword(DriveSector& w, unsigned i, uint32_t v) {
  PutWord(w, i, static_cast<uint16_t>(v));
  PutWord(w, i + 2, static_cast<uint16_t>(v >> 16));
}

IdentifyBlock Block(const DriveSector& words) {
  IdentifyBlock block;
  for (int i = 0; i < 256; ++i) block.words[i] = words[i];
  return block;
}

struct LoggedError {
  unsigned slot;  // 0-4
  uint8_t command, status, error;
  uint32_t lba;  // 28 bits
  uint16_t hour;
};

// The summary error log: version 1, `index` the newest structure (1-5).
DriveSector ErrorLog(uint8_t index, uint16_t count, const std::vector<LoggedError>& errors) {
  DriveSector w{};
  PutByte(w, 0, 0x01);
  PutByte(w, 1, index);
  for (const LoggedError& e : errors) {
    const unsigned at = 2 + 90 * e.slot;
    // Five command structures; the fifth is the command that failed. The
    // four before it hold a READ DMA each.
    for (unsigned c = 0; c < 4; ++c) PutByte(w, at + 12 * c + 7, 0xC8);
    PutByte(w, at + 48 + 7, e.command);
    PutByte(w, at + 60 + 1, e.error);
    PutByte(w, at + 60 + 3, static_cast<uint8_t>(e.lba));
    PutByte(w, at + 60 + 4, static_cast<uint8_t>(e.lba >> 8));
    PutByte(w, at + 60 + 5, static_cast<uint8_t>(e.lba >> 16));
    PutByte(w, at + 60 + 6, static_cast<uint8_t>(0xE0 | (e.lba >> 24)));
    PutByte(w, at + 60 + 7, e.status);
    PutWord(w, at + 60 + 28, e.hour);
  }
  PutWord(w, 452, count);
  SetSectorChecksum(w);
  return w;
}

struct LoggedTest {
  unsigned slot;  // 0-20
  uint8_t test, status;
  uint16_t hour;
  uint32_t lba;
};

DriveSector SelfTestLog(uint8_t index, const std::vector<LoggedTest>& tests) {
  DriveSector w{};
  PutWord(w, 0, 0x0001);
  for (const LoggedTest& t : tests) {
    const unsigned at = 2 + 24 * t.slot;
    PutByte(w, at, t.test);
    PutByte(w, at + 1, t.status);
    PutWord(w, at + 2, t.hour);
    PutDword(w, at + 5, t.lba);
  }
  PutByte(w, 508, index);
  SetSectorChecksum(w);
  return w;
}

// Three errors, the newest in slot 1 (index 2), so the order wraps: slot
// 1, slot 0, then slot 4; slot 3 is older still and not shown; slot 2 is
// empty.
DriveSector SampleErrorLog() {
  return ErrorLog(2, 7,
                  {{.slot = 1, .command = 0x25, .status = 0x51, .error = 0x40, .lba = 0x0ABCDEF1, .hour = 4377},
                   {.slot = 0, .command = 0xC8, .status = 0x51, .error = 0x40, .lba = 1234567, .hour = 4300},
                   {.slot = 4, .command = 0xCA, .status = 0x51, .error = 0x10, .lba = 0, .hour = 17},
                   {.slot = 3, .command = 0x20, .status = 0x51, .error = 0x04, .lba = 9, .hour = 16}});
}

// The newest test in slot 0 (index 1): the ring goes on at slot 20.
DriveSector SampleSelfTestLog() {
  return SelfTestLog(1, {{.slot = 0, .test = 0x01, .status = 0x00, .hour = 4370, .lba = 0xFFFFFFFF},
                         {.slot = 20, .test = 0x82, .status = 0x73, .hour = 4200, .lba = 123456},
                         {.slot = 19, .test = 0x03, .status = 0x52, .hour = 4100, .lba = 0},
                         {.slot = 18, .test = 0x02, .status = 0x00, .hour = 10, .lba = 0}});
}

TEST(DecodeErrorLog, NewestFirstAroundTheRing) {
  DecodedErrorLog log;
  DecodeErrorLog(Block(SampleErrorLog()), log);
  EXPECT_TRUE(log.checksum_ok);
  EXPECT_EQ(log.error_count, 7);  // the drive's count, not the structures kept
  ASSERT_EQ(log.shown, 3);
  EXPECT_EQ(log.entries[0].hour, 4377);
  EXPECT_EQ(log.entries[0].command, 0x25);
  EXPECT_EQ(log.entries[0].lba, 0x0ABCDEF1u);  // the head bits on top
  EXPECT_EQ(log.entries[1].hour, 4300);
  EXPECT_EQ(log.entries[2].hour, 17);  // slot 4, after slot 0
  EXPECT_EQ(log.entries[2].error, 0x10);
}

// A full ring whose newest entry is the last slot: index 5, then slots
// 4 and 3 before it, none read past the fifth structure.
TEST(DecodeErrorLog, FullRingWithTheNewestInTheLastSlot) {
  std::vector<LoggedError> all;
  for (uint8_t slot = 0; slot < 5; ++slot) {
    all.push_back({.slot = slot, .command = static_cast<uint8_t>(0x20 + slot), .status = 0x51, .error = 0x40,
                   .lba = slot, .hour = static_cast<uint16_t>(100 + slot)});
  }
  DecodedErrorLog log;
  DecodeErrorLog(Block(ErrorLog(5, 5, all)), log);
  ASSERT_EQ(log.shown, 3);
  EXPECT_EQ(log.entries[0].hour, 104);
  EXPECT_EQ(log.entries[0].command, 0x24);
  EXPECT_EQ(log.entries[1].hour, 103);
  EXPECT_EQ(log.entries[2].hour, 102);
}

TEST(DecodeErrorLog, IndexOutOfRangeShowsNoEntryAndAChangedByteTheChecksum) {
  for (const uint8_t index : {0, 6, 255}) {
    DriveSector w = SampleErrorLog();
    PutByte(w, 1, index);
    SetSectorChecksum(w);
    DecodedErrorLog log;
    DecodeErrorLog(Block(w), log);
    EXPECT_EQ(log.shown, 0) << int{index};
    EXPECT_EQ(log.error_count, 7);
  }
  DriveSector w = SampleErrorLog();
  w[100] ^= 0x0001;
  DecodedErrorLog log;
  DecodeErrorLog(Block(w), log);
  EXPECT_FALSE(log.checksum_ok);
}

TEST(DecodeSelfTestLog, CountAndNewestFirst) {
  DecodedSelfTestLog log;
  DecodeSelfTestLog(Block(SampleSelfTestLog()), log);
  EXPECT_TRUE(log.checksum_ok);
  EXPECT_EQ(log.count, 4);
  ASSERT_EQ(log.shown, 3);
  EXPECT_EQ(log.entries[0].hour, 4370);
  EXPECT_EQ(log.entries[1].test, 0x82);
  EXPECT_EQ(log.entries[1].failing_lba, 123456u);
  EXPECT_EQ(log.entries[2].status, 0x52);
  for (const uint8_t index : {0, 22}) {
    DriveSector w = SampleSelfTestLog();
    PutByte(w, 508, index);
    SetSectorChecksum(w);
    DecodeSelfTestLog(Block(w), log);
    EXPECT_EQ(log.shown, 0) << int{index};
    EXPECT_EQ(log.count, 4);
  }
}

std::string ErrorLogLines() {
  // As smartctl names them: the command by its opcode, the error bits.
  return InThisBuild(
      "  SMART error log     : 7 logged\r\n"
      "    at 4377 h: READ DMA EXT, UNC, LBA 180150001\r\n"
      "    at 4300 h: READ DMA, UNC, LBA 1234567\r\n"
      "    at 17 h: WRITE DMA, IDNF, LBA 0\r\n",
      "  Erreurs SMART         : 7 enregistr\x82" "es\r\n"
      "    \x85 4377 h : READ DMA EXT, UNC, LBA 180150001\r\n"
      "    \x85 4300 h : READ DMA, UNC, LBA 1234567\r\n"
      "    \x85 17 h : WRITE DMA, IDNF, LBA 0\r\n");
}

std::string SelfTestLines() {
  return InThisBuild(
      "  SMART self-tests    : 4 logged\r\n"
      "    short, completed without error, 0% left, at 4370 h\r\n"
      "    extended, failed: read, 30% left, at 4200 h, LBA 123456\r\n"
      "    conveyance, failed: electrical, 20% left, at 4100 h\r\n",
      "  Autotests SMART       : 4 enregistr\x82s\r\n"
      "    court, termin\x82 sans erreur, 0 % restant, \x85 4370 h\r\n"
      "    long, en \x82" "chec : lecture, 30 % restant, \x85 4200 h, LBA 123456\r\n"
      "    transport, en \x82" "chec : \x82lectronique, 20 % restant, \x85 4100 h\r\n");
}

std::string NotAvailable(const Message& label) { return M(label) + M(MsgLogNotAvailable) + "\r\n"; }

// The example drive with SMART, saying in identify word 84 that it logs
// errors, and keeping the two logs given.
DriveConfig LoggingDrive(std::optional<DriveSector> errors, std::optional<DriveSector> tests) {
  DriveConfig d = ExampleDrive();
  d.identify[84] = 0x4001;
  d.smart = SmartConfig{};
  d.smart->error_log = errors;
  d.smart->self_test_log = tests;
  return d;
}

// The log lines of drive 0's /S section: from the error log's line to the
// speed line.
std::string LogLines(const std::string& output) {
  const size_t from = output.find(M(MsgSmartErrorLog));
  const size_t end = output.find(M(MsgSpeed), from);
  if (from == std::string::npos || end == std::string::npos) return "(no log line or no speed line)";
  return output.substr(from, end - from);
}

TEST(SmartLogs, BothLogsOfADriveThatKeepsThem) {
  MachineConfig m = DefaultMachine();
  m.master = LoggingDrive(SampleErrorLog(), SampleSelfTestLog());
  const RunResult r = RunProgram(m, {"/D0", "/S"});
  EXPECT_EQ(LogLines(r.output), ErrorLogLines() + SelfTestLines());
  for (const std::string& line : SplitLines(LogLines(r.output))) EXPECT_LE(line.size(), 79u) << line;
}

TEST(SmartLogs, AWrongChecksumIsSaidAndTheLogStillShown) {
  DriveSector errors = SampleErrorLog(), tests = SampleSelfTestLog();
  errors[255] ^= 0x0100;  // the checksum byte, 511
  tests[255] ^= 0x0100;
  MachineConfig m = DefaultMachine();
  m.master = LoggingDrive(errors, tests);
  const std::string error_checksum = M(MsgSmartChecksum) + M(MsgChecksumErrorLog) + "\r\n";
  const std::string test_checksum = M(MsgSmartChecksum) + M(MsgChecksumSelfTestLog) + "\r\n";
  std::string expected = ErrorLogLines();
  expected.insert(expected.find("\r\n") + 2, error_checksum);
  std::string self_tests = SelfTestLines();
  self_tests.insert(self_tests.find("\r\n") + 2, test_checksum);
  EXPECT_EQ(LogLines(RunProgram(m, {"/D0", "/S"}).output), expected + self_tests);
}

TEST(SmartLogs, LogsNotKeptOrRefusedAreOneLineEach) {
  const std::string none = NotAvailable(MsgSmartErrorLog) + NotAvailable(MsgSmartSelfTestLog);
  struct Case {
    const char* name;
    DriveConfig drive;
    std::vector<uint8_t> log_addresses;  // written to the sector number with READ LOG
  };
  DriveConfig silent = LoggingDrive(SampleErrorLog(), std::nullopt);
  silent.identify[84] = 0x4000;  // word 84 says no error logging: that log is not asked for
  const Case cases[] = {
      {"both refused", LoggingDrive(std::nullopt, std::nullopt), {0x01, 0x06}},
      {"error logging not said", silent, {0x06}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineConfig m = DefaultMachine();
    m.master = c.drive;
    const RunResult r = RunProgram(m, {"/D0", "/S"});
    EXPECT_EQ(LogLines(r.output), none);
    std::vector<uint8_t> addresses;
    for (size_t i = 0; i + 1 < r.writes.size(); ++i) {
      if (r.writes[i].port == 0x1F3 && r.writes[i].value != 0) addresses.push_back(r.writes[i].value);
    }
    EXPECT_EQ(addresses, c.log_addresses);
    EXPECT_EQ(r.exit_code, 0);
  }
}

// The same drive on a SATA port gives the same lines, and its port is put
// back after each log.
TEST(SmartLogs, OverASataPortToo) {
  MachineConfig m = DefaultMachine();
  m.controller = false;
  m.master.reset();
  m.ahci = AhciConfig{};
  m.ahci->ports = {AhciPortConfig{.drive = LoggingDrive(SampleErrorLog(), SampleSelfTestLog())}};
  const RunResult r = RunProgram(m, {"/A", "/S"});
  const size_t from = r.output.find(M(MsgSmartErrorLog));
  ASSERT_NE(from, std::string::npos) << r.output;
  const std::string logs = ErrorLogLines() + SelfTestLines();
  EXPECT_EQ(r.output.substr(from, logs.size()), logs);
  EXPECT_EQ(r.not_as_found, std::vector<std::string>{});
}

}  // namespace

namespace {

// The data sector's self-test status 0 says "completed without error" only
// when the self-test log holds a test: with a log that holds none, no
// self-test was ever run; without the log there is no telling, and the
// status is shown as the drive gives it.
TEST(SmartLogs, AStatusOfZeroIsATestOnlyWhenTheLogHoldsOne) {
  const std::string completed =
      M(MsgSmartLastSelfTest) + M(MsgSelfTestResults[0]) + "\r\n";
  const std::string none = M(MsgNoSelfTestRun) + "\r\n";
  struct Case {
    const char* name;
    std::optional<DriveSector> tests;
    std::string ending;
  };
  const Case cases[] = {
      {"a log with tests", SampleSelfTestLog(), completed},
      {"an empty log", SelfTestLog(0, {}), none},
      {"no log", std::nullopt, completed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineConfig m = DefaultMachine();
    m.master = LoggingDrive(SampleErrorLog(), c.tests);
    const std::string out = RunProgram(m, {"/D0", "/S"}).output;
    const size_t at = out.find(M(MsgSmartAttributes));
    ASSERT_NE(at, std::string::npos) << out;
    const std::string line = out.substr(at, out.find("\r\n", at) + 2 - at);
    EXPECT_EQ(line.substr(line.find(',')), c.ending) << line;
  }
}

}  // namespace
