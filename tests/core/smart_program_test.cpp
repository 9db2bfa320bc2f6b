// The whole program with /S on simulated disks: the SMART lines after the
// summary (and the extended block), before the speed; the commands sent for
// them; and nothing of it without /S.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "expected_output.h"
#include "messages/catalogue.h"
#include "platform/sim/runner.h"
#include "sim/config/machine_config.h"
#include "sim/ide/identify_block.h"
#include "sim/ide/smart_sectors.h"

namespace {

constexpr uint16_t kFeaturesPort = 0x1F1;
constexpr uint16_t kCommandPort = 0x1F7;

// The example drive, with SMART and these attributes.
MachineConfig SmartMachine(const std::vector<SmartAttributeEntry>& attributes, uint8_t self_test = 0x00) {
  MachineConfig m = DefaultMachine();
  m.master->smart = SmartConfig{.data = BuildSmartData(attributes, 0x82, self_test),
                                .thresholds = BuildSmartThresholds(attributes),
                                .enabled = true,
                                .abort = false,
                                .error_log = std::nullopt,
                                .self_test_log = std::nullopt};
  return m;
}

const std::vector<SmartAttributeEntry> kHealthy = {
    {.id = 1, .value = 100, .worst = 100, .threshold = 6, .raw = 0},
    {.id = 5, .value = 100, .worst = 100, .threshold = 36, .raw = 0},
    {.id = 9, .value = 98, .worst = 98, .threshold = 0, .raw = 12345},
    // 36 degrees now, 20 and 40 the lowest and highest seen.
    {.id = 194, .value = 64, .worst = 55, .threshold = 0, .raw = 0x0028'0014'0024},
};

const char kHeaderEn[] = "   ID  T  Attribute                    Value  Worst  Threshold  Raw\r\n";
const char kHeaderFr[] = "   ID  T  Attribut                    Valeur   Pire      Seuil  Brut\r\n";

// A drive that keeps neither log (the simulated drive's default): the
// error log is not asked for, the self-test log is refused.
std::string NoLogs() {
  return M(MsgSmartErrorLog) + M(MsgLogNotAvailable) + "\r\n" + M(MsgSmartSelfTestLog) + M(MsgLogNotAvailable) +
         "\r\n";
}

// Each built by appending: GCC 12 sees a false overread in a literal added
// to a std::string temporary once the tests are optimised at link time.
std::string HealthyRowsEn() {
  std::string rows = kHeaderEn;
  return rows +=
         "    1  P  Raw read error rate            100    100          6  0\r\n"
         "    5  P  Reallocated sectors            100    100         36  0\r\n"
         "    9  P  Power-on hours                  98     98          0  12345\r\n"
         "  194  P  Temperature                     64     55          0  36 \xF8" "C (20-40)\r\n" +
         M(MsgSmartTypeLegend) + "\r\n" + NoLogs();
}

std::string HealthyRowsFr() {
  std::string rows = kHeaderFr;
  return rows +=
         "    1  P  Erreurs de lecture brutes      100    100          6  0\r\n"
         "    5  P  Secteurs r\x82" "allou\x82" "s             100    100         36  0\r\n"
         "    9  P  Heures sous tension             98     98          0  12345\r\n"
         "  194  P  Temp\x82" "rature                     64     55          0  36 \xF8" "C (20-40)\r\n" +
         M(MsgSmartTypeLegend) + "\r\n" + NoLogs();
}

// The lines /S adds, cut out of a report of drive 0: from the end of the
// summary (or of the extended block) to the speed line.
std::string SmartLines(const std::string& output) {
  const size_t from = output.find(M(MsgMiscMedia));
  const size_t start = output.find("\r\n", from) + 2;
  const size_t end = output.find(M(MsgSpeed), start);
  if (from == std::string::npos || end == std::string::npos) return "(no summary or no speed line)";
  return output.substr(start, end - start);
}

std::string Health(const std::string& en, const std::string& fr) {
  return M(MsgSmartHealth) + InThisBuild(en, fr) + "\r\n";
}

std::string Attributes(const std::string& en, const std::string& fr) {
  return M(MsgSmartAttributes) + InThisBuild(en, fr) + "\r\n";
}

const char kPassedEn[] = "passed";
const char kPassedFr[] = "bon";
const char kFailingEn[] = "FAILING: a threshold is exceeded";
const char kFailingFr[] = "D\x90" "FAILLANT : un seuil est d\x82" "pass\x82";

std::string Completed(int count) {
  return Attributes(std::to_string(count) + ", last self-test completed without error",
                    std::to_string(count) + ", dernier autotest termin\x82 sans erreur");
}

struct SmartCase {
  const char* name;
  MachineConfig machine;
  std::string lines;  // what /S adds to drive 0's report
  std::vector<uint8_t> subcommands;  // written to the features register, in order
};

std::vector<SmartCase> Cases() {
  std::vector<SmartCase> cases;
  cases.push_back({"healthy", SmartMachine(kHealthy),
                   Health(kPassedEn, kPassedFr) + Completed(4) + InThisBuild(HealthyRowsEn(), HealthyRowsFr()),
                   {0xDA, 0xD0, 0xD1, 0xD5}});

  // Reallocated sectors at their threshold: the drive's verdict and the
  // marker agree. A marker that fits ends the row; one that does not (the
  // raw value is long) gets a line of its own under the name.
  cases.push_back(
      {"failing",
       SmartMachine({{.id = 5, .value = 36, .worst = 36, .threshold = 36, .raw = 12},
                     {.id = 1, .value = 5, .worst = 5, .threshold = 6, .raw = 123456789},
                     {.id = 9, .value = 90, .worst = 90, .threshold = 0, .raw = 7}}),
       Health(kFailingEn, kFailingFr) + Completed(3) +
           InThisBuild(std::string(kHeaderEn) +
                           "    5  P  Reallocated sectors             36     36         36  12  FAILING NOW\r\n"
                           "    1  P  Raw read error rate              5      5          6  123456789\r\n"
                           "          FAILING NOW\r\n"
                           "    9  P  Power-on hours                  90     90          0  7\r\n" +
                           M(MsgSmartTypeLegend) + "\r\n",
                       std::string(kHeaderFr) +
                           "    5  P  Secteurs r\x82" "allou\x82" "s              36     36         36  12"
                           "  D\x90" "FAILLANT\r\n"
                           "    1  P  Erreurs de lecture brutes        5      5          6  123456789\r\n"
                           "          D\x90" "FAILLANT\r\n"
                           "    9  P  Heures sous tension             90     90          0  7\r\n" +
                           M(MsgSmartTypeLegend) + "\r\n") + NoLogs(),
       {0xDA, 0xD0, 0xD1, 0xD5}});

  // Only the worst value went below: the drive passes, the row says when.
  cases.push_back(
      {"failed in the past",
       SmartMachine({{.id = 5, .value = 100, .worst = 20, .threshold = 36, .raw = 0}}),
       Health(kPassedEn, kPassedFr) + Completed(1) +
           InThisBuild(std::string(kHeaderEn) +
                           "    5  P  Reallocated sectors            100     20         36  0\r\n"
                           "          failed in the past\r\n" +
                           M(MsgSmartTypeLegend) + "\r\n",
                       std::string(kHeaderFr) +
                           "    5  P  Secteurs r\x82" "allou\x82" "s             100     20         36  0\r\n"
                           "          d\x82" "faillant par le pass\x82\r\n" +
                           M(MsgSmartTypeLegend) + "\r\n") + NoLogs(),
       {0xDA, 0xD0, 0xD1, 0xD5}});

  {
    MachineConfig m = SmartMachine(kHealthy);
    m.master->smart->data[255] ^= 0x0100;  // the checksum byte, 511
    cases.push_back({"wrong data checksum", m,
                     Health(kPassedEn, kPassedFr) + Completed(4) +
                         M(MsgSmartChecksum) +
                         InThisBuild("wrong in the data sector", "fausse dans le secteur des donn\x82" "es") +
                         "\r\n" + InThisBuild(HealthyRowsEn(), HealthyRowsFr()),
                     {0xDA, 0xD0, 0xD1, 0xD5}});
  }
  {
    MachineConfig m = SmartMachine(kHealthy);
    m.master->smart->enabled = false;
    cases.push_back({"disabled", m, Health("disabled", "d\x82" "sactiv\x82"), {}});
  }
  // The example drive's words 82 and 85 are 0000h: not filled in.
  cases.push_back({"not supported", DefaultMachine(), Health("not supported", "non support\x82"), {}});
  {
    MachineConfig m = SmartMachine(kHealthy);
    m.master->smart->abort = true;
    const std::string refused = M(MsgCommandAborted) + "\r\n";
    cases.push_back({"every SMART command aborted", m,
                     M(MsgSmartHealth) + refused + M(MsgSmartAttributes) + refused, {0xDA, 0xD0}});
  }
  {
    // The thresholds sector lists the IDs backwards: each is found by its ID.
    MachineConfig m = SmartMachine(kHealthy);
    std::vector<SmartAttributeEntry> reversed(kHealthy.rbegin(), kHealthy.rend());
    m.master->smart->thresholds = BuildSmartThresholds(reversed);
    cases.push_back({"thresholds in another order", m,
                     Health(kPassedEn, kPassedFr) + Completed(4) + InThisBuild(HealthyRowsEn(), HealthyRowsFr()),
                     {0xDA, 0xD0, 0xD1, 0xD5}});
  }
  cases.push_back(
      {"unknown ID and self-test in progress",
       SmartMachine({{.id = 251, .value = 100, .worst = 100, .threshold = 0, .raw = 0xFFFF'FFFF'FFFF}}, 0xF3),
       Health(kPassedEn, kPassedFr) +
           Attributes("1, last self-test in progress, 30% left", "1, dernier autotest en cours, 30 % restant") +
           InThisBuild(std::string(kHeaderEn) +
                           "  251  P  Unknown attribute              100    100          0  281474976710655\r\n" +
                           M(MsgSmartTypeLegend) + "\r\n",
                       std::string(kHeaderFr) +
                           "  251  P  Attribut inconnu               100    100          0  281474976710655\r\n" +
                           M(MsgSmartTypeLegend) + "\r\n") + NoLogs(),
       {0xDA, 0xD0, 0xD1, 0xD5}});
  // A life-span attribute at its threshold: the drive is worn, not failing,
  // and its verdict stays passed; the row still says where it stands.
  cases.push_back(
      {"life-span attribute at its threshold",
       SmartMachine({{.id = 193, .value = 20, .worst = 20, .threshold = 20, .raw = 600000, .flags = 0x0032},
                     {.id = 5, .value = 100, .worst = 100, .threshold = 36, .raw = 0, .flags = 0x0033}}),
       Health(kPassedEn, kPassedFr) + Completed(2) +
           InThisBuild(std::string(kHeaderEn) +
                           "  193  L  Head load/unload cycles         20     20         20  600000\r\n"
                           "          FAILING NOW\r\n"
                           "    5  P  Reallocated sectors            100    100         36  0\r\n" +
                           M(MsgSmartTypeLegend) + "\r\n",
                       std::string(kHeaderFr) +
                           "  193  U  Chargements des t\x88" "tes           20     20         20  600000\r\n"
                           "          D\x90" "FAILLANT\r\n"
                           "    5  P  Secteurs r\x82" "allou\x82" "s             100    100         36  0\r\n" +
                           M(MsgSmartTypeLegend) + "\r\n") + NoLogs(),
       {0xDA, 0xD0, 0xD1, 0xD5}});
  return cases;
}

TEST(SmartProgram, TableOfDrives) {
  for (const SmartCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const RunResult r = RunProgram(c.machine, {"/D0", "/S"});
    // A batch file tells a failing drive by its exit code.
    const bool failing = c.lines.find(M(MsgSmartHealth) + M(MsgSmartFailing)) != std::string::npos;
    EXPECT_EQ(r.exit_code, failing ? 3 : 0);
    EXPECT_EQ(SmartLines(r.output), c.lines);
    EXPECT_EQ(r.DistinctWritesTo(kFeaturesPort), c.subcommands);
    // IDENTIFY DEVICE, then one SMART command per read, and the guard let
    // each of them through.
    std::vector<uint8_t> commands = {0xEC};
    commands.insert(commands.end(), c.subcommands.size(), 0xB0);
    std::vector<uint8_t> written;
    for (const PortWrite& w : r.writes) {
      if (w.port == kCommandPort) written.push_back(w.value);
    }
    EXPECT_EQ(written, commands);
    // Without /S the same drive gives the report it always gave.
    const RunResult plain = RunProgram(c.machine, {"/D0"});
    std::string expected = r.output;
    expected.erase(expected.find(c.lines), c.lines.size());
    EXPECT_EQ(MaskSpeed(plain.output), MaskSpeed(expected));
    EXPECT_TRUE(plain.DistinctWritesTo(kFeaturesPort).empty());
  }
}

// Each SMART read writes its whole task file, then the command: the
// subcommand, sector count and number (0, or 1 and the log's address), the
// key, the drive, B0h.
TEST(SmartProgram, EachReadWritesItsWholeTaskFile) {
  MachineConfig m = SmartMachine(kHealthy);
  m.slave = m.master;
  const RunResult r = RunProgram(m, {"/D1", "/S"});
  std::vector<std::pair<uint16_t, uint8_t>> smart_writes;
  bool after_identify = false;
  for (const PortWrite& w : r.writes) {
    // The end of the run: the master selected, then the final reset.
    if (w.port == 0x3F6 || (w.port == 0x1F6 && w.value == 0xA0)) after_identify = false;
    if (w.port == kCommandPort && w.value == 0xEC) after_identify = true;
    else if (after_identify && w.port >= 0x1F1 && w.port <= 0x1F7) smart_writes.emplace_back(w.port, w.value);
  }
  std::vector<std::pair<uint16_t, uint8_t>> expected;
  for (const uint8_t sub : {0xDA, 0xD0, 0xD1, 0xD5}) {
    // READ LOG takes one sector of the self-test log, 06h.
    const uint8_t count = sub == 0xD5 ? 0x01 : 0x00, log = sub == 0xD5 ? 0x06 : 0x00;
    const std::vector<std::pair<uint16_t, uint8_t>> one = {
        {0x1F1, sub}, {0x1F2, count}, {0x1F3, log}, {0x1F4, 0x4F}, {0x1F5, 0xC2}, {0x1F6, 0xB0}, {0x1F7, 0xB0}};
    expected.insert(expected.end(), one.begin(), one.end());
  }
  EXPECT_EQ(smart_writes, expected);
  EXPECT_NE(SmartLines(r.output).find(M(MsgSmartPassed)), std::string::npos);
}

// Thirty attributes, the most a sector holds, every one with the longest
// raw value and failing: each row and each marker line stays within 79
// columns.
TEST(SmartProgram, ThirtyAttributesAllWithinTheScreen) {
  std::vector<SmartAttributeEntry> attributes;
  for (uint8_t id = 1; id <= 30; ++id) {
    attributes.push_back({.id = static_cast<uint8_t>(id * 8), .value = 1, .worst = 1, .threshold = 253,
                          .raw = 0xFFFF'FFFF'FFFF});
  }
  const RunResult r = RunProgram(SmartMachine(attributes, 0x21), {"/D0", "/S"});
  const std::vector<std::string> lines = SplitLines(SmartLines(r.output));
  ASSERT_EQ(lines.size(), 2u + 1u + 30u * 2u + 1u + 2u);  // health, attributes, header, rows, legend, logs
  EXPECT_EQ(lines[1], M(MsgSmartAttributes) +
                          InThisBuild("30, last self-test interrupted by a reset",
                                      "30, dernier autotest interrompu par une remise \x85 z\x82ro"));
  for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
}

TEST(SmartProgram, ComesAfterTheExtendedBlockAndNotForAPacketDevice) {
  MachineConfig m = SmartMachine(kHealthy);
  DriveConfig dvd = ExampleDrive();
  dvd.packet = true;
  m.slave = dvd;
  const RunResult r = RunProgram(m, {"/X", "/S"});
  const size_t checksum = r.output.find(M(MsgChecksum));
  const size_t health = r.output.find(M(MsgSmartHealth));
  ASSERT_NE(checksum, std::string::npos);
  EXPECT_LT(checksum, health);
  EXPECT_LT(health, r.output.find(M(MsgSpeed)));
  EXPECT_EQ(r.output.find(M(MsgSmartHealth), health + 1), std::string::npos) << "the packet device has none";
  EXPECT_NE(r.output.find(M(MsgPacketIdentDone)), std::string::npos);
}

// With /L the health line follows the identify listing, then the two
// sectors, whole whatever the size asked for the identify block, each after
// its header line.
TEST(SmartProgram, ListingAddsBothSectorsAfterTheirHeaders) {
  const MachineConfig m = SmartMachine(kHealthy);
  const RunResult r = RunProgram(m, {"/D0", "/S", "/L16"});
  const std::vector<std::string> lines = SplitLines(r.output);
  const size_t first = std::find(lines.begin(), lines.end(), M(MsgSmartDataListHeader)) - lines.begin();
  ASSERT_LT(first, lines.size());
  EXPECT_EQ(lines[first - 1], "") << "an empty line after the health line";
  EXPECT_EQ(lines[first - 2], M(MsgSmartHealth) + M(MsgSmartPassed));
  EXPECT_TRUE(lines[first - 3].starts_with("0000:  5A 04")) << "the identify block's 16 bytes";
  EXPECT_EQ(lines[first + 1], "");
  EXPECT_EQ(lines[first + 2].substr(0, 28), "0000:  10 00 01 03 00 64 64 ") << "revision, ID 1, 100 and 100";
  EXPECT_TRUE(lines[first + 33].starts_with("01F0:  "));
  EXPECT_EQ(lines[first + 34], "");
  EXPECT_EQ(lines[first + 35], M(MsgSmartThresholdsListHeader));
  EXPECT_EQ(lines[first + 36], "");
  EXPECT_EQ(lines[first + 37].substr(0, 34), "0000:  10 00 01 06 00 00 00 00 00 ") << "revision, ID 1, threshold 6";
  EXPECT_TRUE(lines[first + 68].starts_with("01F0:  "));
  EXPECT_EQ(lines[first + 69], "") << "then the empty line after drive 0";
  EXPECT_EQ(r.DistinctWritesTo(kFeaturesPort), (std::vector<uint8_t>{0xDA, 0xD0, 0xD1}))
      << "RETURN STATUS, then the two sectors";
  EXPECT_EQ(r.output.find(M(MsgSpeed)), std::string::npos);
}

// The exit code counts the drives the run reports: under /A or /B with /D
// only the chosen one, though the scan reads every drive's SMART; with /L
// the verdict too, though the sectors are listed raw.
TEST(SmartProgram, ExitCodeCoversTheDrivesReported) {
  MachineConfig m = SmartMachine({{.id = 5, .value = 36, .worst = 36, .threshold = 36, .raw = 12}});
  m.slave = SmartMachine(kHealthy).master;
  const struct {
    std::vector<std::string> args;
    int exit_code;
  } cases[] = {
      {{"/S"}, 3},           {{"/S", "/D1"}, 0},       {{"/A", "/S", "/D1"}, 0}, {{"/A", "/S", "/D0"}, 3},
      {{"/B", "/S"}, 3},     {{"/B", "/S", "/D1"}, 0}, {{"/S", "/L"}, 3},        {{"/S", "/L", "/D1"}, 0},
      {{"/A", "/S", "/L"}, 3}, {{"/B", "/S", "/L"}, 3}, {{"/C0", "/S", "/D1"}, 0}, {{"/C0", "/S", "/D0"}, 3},
  };
  for (const auto& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += a;
    SCOPED_TRACE(name);
    const RunResult r = RunProgram(m, c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
  }
  // The table of /A /S /L shows the verdict read with the listing.
  const RunResult listed = RunProgram(m, {"/B", "/S", "/L"});
  EXPECT_NE(listed.output.find(M(MsgTableFailing)), std::string::npos) << listed.output;
}

TEST(SmartProgram, ListingOfADriveWithoutSmartOrRefusingIt) {
  const RunResult plain = RunProgram(DefaultMachine(), {"/D0", "/S", "/L16"});
  EXPECT_NE(plain.output.find("\r\n" + M(MsgSmartHealth) + M(MsgSmartNotSupported) + "\r\n"), std::string::npos);
  EXPECT_EQ(plain.output.find(M(MsgSmartDataListHeader)), std::string::npos);
  MachineConfig refusing = SmartMachine(kHealthy);
  refusing.master->smart->abort = true;
  const RunResult r = RunProgram(refusing, {"/D0", "/S", "/L16"});
  const std::string refused = M(MsgCommandAborted) + "\r\n";
  EXPECT_NE(r.output.find("\r\n\r\n" + M(MsgSmartDataListHeader) + refused + "\r\n" +
                          M(MsgSmartThresholdsListHeader) + refused),
            std::string::npos)
      << r.output;
}

// SMART is read on whichever channel the disk is on: here the secondary
// slave (disk 3), beside a packet device that gets no SMART lines.
TEST(SmartProgram, ReadOnTheSecondaryChannelToo) {
  MachineConfig m = SmartMachine(kHealthy);
  ChannelConfig secondary;
  DriveConfig dvd = ExampleDrive();
  dvd.packet = true;
  secondary.master = dvd;
  secondary.slave = m.master;
  m.secondary = secondary;
  const RunResult r = RunProgram(m, {"/C1", "/S", "/X"});
  EXPECT_NE(r.output.find(Header(3) + M(MsgIdentDone)), std::string::npos);
  const size_t health = r.output.find(M(MsgSmartHealth));
  ASSERT_NE(health, std::string::npos);
  EXPECT_GT(health, r.output.find(Header(3)));
  EXPECT_EQ(r.output.find(M(MsgSmartHealth), health + 1), std::string::npos);
  EXPECT_NE(r.output.find(InThisBuild(HealthyRowsEn(), HealthyRowsFr())), std::string::npos);
  EXPECT_EQ(r.DistinctWritesTo(0x171), (std::vector<uint8_t>{0xDA, 0xD0, 0xD1, 0xD5}));
  EXPECT_TRUE(r.DistinctWritesTo(kFeaturesPort).empty());
}

// Under /A: a disk on the tertiary ISA channel and one on a PCI IDE
// function's native channel, each read through its own ports (the port
// guard checks the SMART writes on every channel it knows).
TEST(SmartProgram, ReadOnEveryChannelOfA) {
  MachineConfig m = SmartMachine(kHealthy);
  m.tertiary = ChannelConfig{.controller = true, .master = m.master, .slave = std::nullopt};
  PciFunctionConfig ide{.bus = 0, .device = 5, .function = 0, .vendor_id = 0x105A, .device_id = 0x4D69,
                        .class_code = 0x01, .subclass = 0x01, .prog_if = 0x85, .io_enabled = true,
                        .channels = {PciChannelConfig{.command = 0xC000, .control = 0xC402,
                                                      .master = m.master, .slave = std::nullopt}}};
  m.pci = std::vector<PciFunctionConfig>{ide};
  const RunResult r = RunProgram(m, {"/A", "/S"});
  size_t tables = 0;
  for (size_t at = 0; (at = r.output.find(InThisBuild(HealthyRowsEn(), HealthyRowsFr()), at)) != std::string::npos;
       ++at) {
    ++tables;
  }
  EXPECT_EQ(tables, 3u) << r.output;
  EXPECT_EQ(r.DistinctWritesTo(0x1E9), (std::vector<uint8_t>{0xDA, 0xD0, 0xD1, 0xD5}));
  EXPECT_EQ(r.DistinctWritesTo(0xC001), (std::vector<uint8_t>{0xDA, 0xD0, 0xD1, 0xD5}));
}

}  // namespace
