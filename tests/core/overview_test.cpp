// The overview at the end of /A and the runs built on the drive list: /B,
// /D by printed number, the exit code under /S, the BIOS column.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "expected_output.h"
#include "platform/sim/runner.h"
#include "report/drive_list.h"
#include "report/overview.h"
#include "report/sections.h"
#include "sim/loader/sector_file.h"
#include "sim/config/machine_config.h"
#include "sim/loader/machine_file.h"
#include "sim/ide/smart_sectors.h"
#include "support/test_paths.h"

namespace {

std::filesystem::path Machines() {
  return MachinesDir();
}

std::string Capacity(uint64_t bytes) {
  uint8_t text[8];
  const uint8_t n = FormatCapacity(bytes, text);
  return std::string(reinterpret_cast<const char*>(text), n);
}

// Three significant digits, the rest cut off as smartctl does, in the unit
// that leaves one to three digits before the separator.
TEST(Overview, CapacityAsDriveLabelsPrintIt) {
  const struct {
    uint64_t bytes;
    const char* en;
    const char* fr;
  } cases[] = {
      {528482304, "528 MB", "528 Mo"},             // the example drive
      {1073741824, "1.07 GB", "1,07 Go"},          // 2 GiB of 512-byte sectors... half of it
      {300000000ull * 512, "153 GB", "153 Go"},    // 153.6 GB: smartctl's "153 GB"
      {999999999, "999 MB", "999 Mo"},
      {1000000000, "1.00 GB", "1,00 Go"},
      {57ull * 512000, "29.1 MB", "29,1 Mo"},      // smartctl's data units: 29.184 MB
      {258943426560ull, "258 GB", "258 Go"},       // and a namespace's utilisation
      {3000592982016ull, "3.00 TB", "3,00 To"},
      {10000000, "10.0 MB", "10,0 Mo"},
      {1000, "1.00 kB", "1,00 ko"},
      {512, "512 B", "512 o"},
      {18446744073709551615ull, "18446 PB", "18446 Po"},  // nothing wraps round
  };
  for (const auto& c : cases) EXPECT_EQ(Capacity(c.bytes), InThisBuild(c.en, c.fr)) << c.bytes;
}

DriveConfig Dvd() {
  DriveConfig dvd;
  dvd.identify = LoadSectorFile(Machines() / "dvd-rom.hex");
  dvd.packet = true;
  return dvd;
}

// A PC with every kind of drive the program reads: on the primary channel
// the example disk, whose SMART says a threshold is exceeded, and a DVD
// drive; on the secondary a disk that refuses IDENTIFY DEVICE; the three
// AHCI drives of the q35 machine file.
MachineConfig MixedPc() {
  MachineConfig m = LoadMachineFile(Machines() / "q35-ahci.json");
  m.controller = true;
  m.master = ExampleDrive();
  const std::vector<SmartAttributeEntry> failing = {{.id = 5, .value = 36, .worst = 36, .threshold = 36, .raw = 12}};
  SmartConfig smart;
  smart.data = BuildSmartData(failing, 0x82, 0);
  smart.thresholds = BuildSmartThresholds(failing);
  m.master->smart = smart;
  m.slave = Dvd();
  DriveConfig refusing = ExampleDrive();
  refusing.faults.error_during_identify = 0x04;
  m.secondary = ChannelConfig{.controller = true, .master = refusing, .slave = std::nullopt};
  return m;
}

std::string MixedRows(bool smart) {
  const std::string en_smart0 = smart ? "FAILING" : "-";
  const std::string en_smart8 = smart ? "passed" : "-";
  const std::string fr_smart0 = smart ? "D\x90" "FAILLANT" : "-";
  const std::string fr_smart8 = smart ? "bon" : "-";
  return InThisBuild(
      "   0 IDE 1F0h master  disk EXAMPLE DRIVE 5   528 MB PIO 0    -    " + en_smart0 + "\r\n"
      "   1 IDE 1F0h slave   CD   EXAMPLE DVD-ROM        - UDMA 2   -    -\r\n"
      "   2 IDE 170h master  ?    command aborted by the drive during identification\r\n"
      "   8 SATA 00:1F.2 p0  disk QEMU HARDDISK    8.45 GB 1.5 Gb/s -    " + en_smart8 + "\r\n"
      "   9 SATA 00:1F.2 p1  CD   EXAMPLE DVD-ROM        - 3.0 Gb/s -    -\r\n"
      "  10 SATA 00:1F.2 p2  disk EXAMPLE 3TB 4K   3.29 TB 6.0 Gb/s -    " + en_smart8 + "\r\n",
      "     0 IDE 1F0h ma\x8Ctre   DD   EXAMPLE DRIVE   528 Mo PIO 0    -    " + fr_smart0 + "\r\n"
      "     1 IDE 1F0h esclave  CD   EXAMPLE DVD-R        - UDMA 2   -    -\r\n"
      "     2 IDE 170h ma\x8Ctre   ?    commande refus\x82" "e pendant l'identification\r\n"
      "     8 SATA 00:1F.2 p0   DD   QEMU HARDDISK  8,45 Go 1,5 Gb/s -    " + fr_smart8 + "\r\n"
      "     9 SATA 00:1F.2 p1   CD   EXAMPLE DVD-R        - 3,0 Gb/s -    -\r\n"
      "    10 SATA 00:1F.2 p2   DD   EXAMPLE 3TB 4  3,29 To 6,0 Gb/s -    " + fr_smart8 + "\r\n");
}

// The table ends the /A run, after an empty line, every line within 79
// columns; with /S the failing drive says so and the exit code is 3.
TEST(Overview, EveryKindOfDriveAfterTheReports) {
  for (bool smart : {false, true}) {
    SCOPED_TRACE(smart ? "/S" : "without /S");
    std::vector<std::string> args = {"/A"};
    if (smart) args.push_back("/S");
    const RunResult r = RunProgram(MixedPc(), args);
    const std::string table = Overview(MixedRows(smart));
    ASSERT_GE(r.output.size(), table.size());
    EXPECT_EQ(r.output.substr(r.output.size() - table.size()), table) << r.output;
    EXPECT_EQ(r.exit_code, smart ? 3 : 0);
    for (std::string l : SplitLines(r.output)) {
      // The speed line as the screen shows it: written over its progress text.
      if (l.find('\b') != std::string::npos) l = l.substr(0, l.find(M(MsgEvaluating))) + l.substr(l.rfind('\b') + 1);
      EXPECT_LE(l.size(), 79u) << l;
    }
    EXPECT_EQ(r.not_as_found, std::vector<std::string>{});
  }
}

// /B: the same drives identified, the banner and the table alone; no
// speed is timed for a report nobody sees.
TEST(Overview, BriefPrintsTheTableAlone) {
  for (bool smart : {false, true}) {
    SCOPED_TRACE(smart ? "/S" : "without /S");
    std::vector<std::string> args = {"/B"};
    if (smart) args.push_back("/S");
    const RunResult r = RunProgram(MixedPc(), args);
    EXPECT_EQ(r.output, Banner() + OverviewHeadings() + MixedRows(smart));
    EXPECT_EQ(r.exit_code, smart ? 3 : 0);
    // The drives are asked what /A asks them: IDENTIFY DEVICE, with /S the
    // SMART reads (and its logs), IDENTIFY PACKET DEVICE...
    std::vector<std::string> all = {"/A"};
    if (smart) all.push_back("/S");
    const RunResult full = RunProgram(MixedPc(), all);
    EXPECT_EQ(r.ahci_commands, full.ahci_commands);
    EXPECT_EQ(r.ahci_commands.front(), 0xEC);
    EXPECT_EQ(std::count(r.ahci_commands.begin(), r.ahci_commands.end(), 0xA1), 1);
    EXPECT_LT(r.duration, Milliseconds(1000));  // simulated: 200 revolutions at 5400 rpm take 2.2 s
  }
}

// /A /Dn prints the controller line, the channel or port header and the
// report of disk n alone; the rest is still scanned.
TEST(Overview, DiskChosenByItsPrintedNumber) {
  const RunResult all = RunProgram(MixedPc(), {"/A"});
  const auto part = [&](const std::string& from, const std::string& to) {
    const size_t start = all.output.find(from);
    return all.output.substr(start, all.output.find(to, start) - start);
  };
  const std::string controller = part(M(MsgControllerPci), "\r\n") + "\r\n";
  const struct {
    const char* disk;
    std::string expected;
  } cases[] = {
      // The DVD drive behind the AHCI controller's port 1.
      {"/D9", controller + part(M(MsgSataPort) + "1", "\r\n\r\n") + "\r\n"},
      // The primary's slave, under its channel's line.
      {"/D1", part(M(MsgChannelHeader), "\r\n") + "\r\n" + part(Header(1), "\r\n\r\n") + "\r\n"},
      {"/D42", M(MsgNoSuchDisk) + "42" + M(MsgNoSuchDiskEnd) + "\r\n"},
      // A position with no drive on a channel that answers.
      {"/D3", part(M(MsgChannelHeader) + "170h", "\r\n") + "\r\n" + Header(3) + NotFound()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.disk);
    const RunResult r = RunProgram(MixedPc(), {"/A", c.disk});
    EXPECT_EQ(r.output, Banner() + c.expected);
    EXPECT_EQ(r.ahci_commands, (std::vector<uint8_t>{0xEC, 0xA1, 0xEC}));
    EXPECT_EQ(r.exit_code, 0);
  }
  // With /B the choice keeps one line of the table.
  const RunResult brief = RunProgram(MixedPc(), {"/B", "/D9"});
  EXPECT_EQ(brief.output, Banner() + OverviewHeadings() + SplitLines(MixedRows(false))[4] + "\r\n");
}

// Under /C the numbers the channel's drives are printed with choose them
// as /D0 and /D1 do: /C1 /D2 is the secondary master, /C1 /D3 its slave.
TEST(Overview, ChannelDrivesChosenByTheirNumbersToo) {
  MachineConfig m = DefaultMachine();
  m.secondary = ChannelConfig{.controller = true, .master = ExampleDrive(), .slave = Dvd()};
  const std::vector<std::pair<std::string, std::string>> same = {{"/D2", "/D0"}, {"/D3", "/D1"}};
  for (const auto& [number, unit] : same) {
    SCOPED_TRACE(number);
    const RunResult by_number = RunProgram(m, {"/C1", number, "/X"});
    const RunResult by_unit = RunProgram(m, {"/C1", unit, "/X"});
    EXPECT_EQ(MaskSpeed(by_number.output), MaskSpeed(by_unit.output));
    EXPECT_NE(by_number.output.find(Header(number == "/D2" ? 2 : 3) + (number == "/D2" ? M(MsgIdentDone) : M(MsgPacketIdentDone))),
              std::string::npos)
        << by_number.output;
  }
}

// More drives than the list holds: the first ones are listed, and a line
// says the rest are not.
TEST(Overview, MoreDrivesThanTheListHolds) {
  MachineConfig m = DefaultMachine();
  m.controller = false;
  m.master.reset();
  m.ahci = AhciConfig{};
  m.ahci->ports.assign(30, AhciPortConfig{.drive = ExampleDrive()});  // all the simulated HBA has
  const RunResult r = RunProgram(m, {"/B"});
  const std::vector<std::string> lines = SplitLines(r.output);
  ASSERT_EQ(lines.size(), SplitLines(Banner()).size() + 1 + kMaxDrives + 1) << r.output;
  EXPECT_EQ(lines.back(), M(MsgTooManyDrives) + std::to_string(kMaxDrives) + M(MsgTooManyDrivesEnd));
  EXPECT_EQ(r.ahci_commands.size(), 30u);  // every drive is still identified
}

// The machine file's BIOS disks: 80h named by its device path (its size is
// not the drive's), 81h by its size, 82h (a USB stick) matches nothing and
// has a row of its own; so has 83h, which has no extensions: its size is
// the BIOS's geometry (INT 13h AH=08h), 248 cylinders of 255 heads.
TEST(Overview, BiosDisksByPathBySizeAndOfTheirOwn) {
  const RunResult r = RunProgram(LoadMachineFile(Machines() / "bios-disks.json"), {"/B"});
  EXPECT_EQ(r.output,
            Banner() + OverviewHeadings() +
                InThisBuild("   0 IDE 1F0h master  disk EXAMPLE DRIVE 5   528 MB PIO 0    80h  -\r\n"
                            "   1 IDE 1F0h slave   disk QEMU HARDDISK    8.45 GB UDMA 5   81h  -\r\n"
                            "   - BIOS USB         disk -                1.02 GB -        82h  -\r\n"
                            "   - BIOS             disk -                2.03 GB -        83h  -\r\n",
                            "     0 IDE 1F0h ma\x8Ctre   DD   EXAMPLE DRIVE   528 Mo PIO 0    80h  -\r\n"
                            "     1 IDE 1F0h esclave  DD   QEMU HARDDISK  8,45 Go UDMA 5   81h  -\r\n"
                            "     - BIOS USB          DD   -              1,02 Go -        82h  -\r\n"
                            "     - BIOS              DD   -              2,03 Go -        83h  -\r\n"));
}

// A PC with no drive at all: one line says so, in place of the headings.
// A controller the program does not read is a row of its own; so is one
// whose drives cannot be read, with the reason its report gave.
TEST(Overview, NoDriveOrAControllerNotRead) {
  MachineConfig empty;
  empty.controller = false;
  EXPECT_EQ(RunProgram(empty, {"/B"}).output, Banner() + M(MsgNoDriveFound) + "\r\n");

  MachineConfig raid = empty;
  PciFunctionConfig f;
  f.device = 5;
  f.vendor_id = 0x1000;
  f.device_id = 0x0079;
  f.class_code = 0x01;
  f.subclass = 0x04;  // RAID
  raid.pci = std::vector<PciFunctionConfig>{f};
  EXPECT_EQ(RunProgram(raid, {"/B"}).output,
            Banner() + OverviewHeadings() +
                InThisBuild("   - PCI 00:05.0      -    RAID" + M(MsgNotRead) + "\r\n",
                            "     - PCI 00:05.0       -    RAID" + M(MsgNotRead) + "\r\n"));
}

// Under /X a drive that hides capacity (here a host protected area) is
// marked in its capacity cell, and a legend follows the table.
TEST(Overview, HiddenCapacityMarkedWithALegend) {
  MachineConfig m = LoadMachineFile(Machines() / "q35-ahci.json");
  DriveConfig& d = m.ahci->ports[0]->drive;
  d.identify[82] = static_cast<uint16_t>(d.identify[82] | 0x0400);  // host protected area
  d.native_max = 16514064 * 2 - 1;
  for (bool x : {false, true}) {
    SCOPED_TRACE(x ? "/X" : "without /X");
    const RunResult r = RunProgram(m, x ? std::vector<std::string>{"/B", "/X"} : std::vector<std::string>{"/B"});
    const std::vector<std::string> lines = SplitLines(r.output);
    const std::string row = InThisBuild("   8 SATA 00:1F.2 p0  disk QEMU HARDDISK   8.45 GB* 1.5 Gb/s",
                                        "     8 SATA 00:1F.2 p0   DD   QEMU HARDDISK 8,45 Go* 1,5 Gb/s");
    EXPECT_EQ(r.output.find(row) != std::string::npos, x) << r.output;
    EXPECT_EQ(lines.back() == M(MsgLegendHides), x) << lines.back();
  }
}

std::string BiosColumn(const std::string& row) { return row.substr(OverviewHeadings().find("BIOS"), 4); }

// Two drives of one size and a BIOS disk of that size without a path: it
// is one of them, which one is unknown: both show its number marked "?",
// the legend says what the mark means, and no row of its own is added. A
// SATA device path names its port.
TEST(Overview, BiosDiskOfASizeTwoDrivesShare) {
  MachineConfig m = LoadMachineFile(Machines() / "q35-ahci.json");
  m.ahci->ports[1] = AhciPortConfig{.drive = m.ahci->ports[0]->drive};  // two QEMU HARDDISKs
  const uint64_t sectors = 16514064;
  BiosDiskConfig disk;
  disk.sectors = sectors;
  m.bios_disks = {disk};
  RunResult r = RunProgram(m, {"/B"});
  std::vector<std::string> rows = SplitLines(r.output.substr(r.output.find(OverviewHeadings()) + OverviewHeadings().size()));
  ASSERT_EQ(rows.size(), 4u) << r.output;
  EXPECT_EQ(BiosColumn(rows[0]), "80h?");
  EXPECT_EQ(BiosColumn(rows[1]), "80h?");
  EXPECT_EQ(BiosColumn(rows[2]), "-   ");
  EXPECT_EQ(rows[3], M(MsgLegendBiosGuess));

  BiosDiskPath path;
  path.device = 0x1F;
  path.function = 2;
  path.interface = "SATA";
  path.device_path = 1;
  m.bios_disks[0].path = path;
  r = RunProgram(m, {"/B"});
  rows = SplitLines(r.output.substr(r.output.find(OverviewHeadings()) + OverviewHeadings().size()));
  ASSERT_EQ(rows.size(), 3u) << r.output;
  EXPECT_EQ(BiosColumn(rows[0]), "-   ");
  EXPECT_EQ(BiosColumn(rows[1]), "80h ");
}

// The controller line names the kinds it knows, and gives the class codes
// of the others.
TEST(Overview, ControllerKindsNamedInOnePlace) {
  const struct {
    uint8_t class_code, subclass, prog_if;
    const char* en;
    const char* fr;
  } cases[] = {
      {0x01, 0x06, 0x01, ", SATA AHCI", ", SATA AHCI"},
      {0x01, 0x06, 0x00, ", SATA", ", SATA"},  // a vendor's own interface
      {0x01, 0x08, 0x02, ", NVMe", ", NVMe"},
      {0x01, 0x08, 0x01, ", class 01h/08h/01h", ", classe 01h/08h/01h"},  // NVMHCI, not NVMe
      {0x01, 0x04, 0x00, ", RAID", ", RAID"},
      {0x01, 0x00, 0x00, ", SCSI", ", SCSI"},
      {0x01, 0x02, 0x00, ", floppy", ", disquette"},
      {0x01, 0x80, 0x00, ", class 01h/80h/00h", ", classe 01h/80h/00h"},
      {0x0C, 0x03, 0x20, ", class 0Ch/03h/20h", ", classe 0Ch/03h/20h"},  // not mass storage
  };
  for (const auto& c : cases) {
    PciFunction f{};
    f.bus = 0;
    f.device = 0x1F;
    f.function = 2;
    f.vendor_id = 0x8086;
    f.device_id = 0x2922;
    f.class_code = c.class_code;
    f.subclass = c.subclass;
    f.prog_if = c.prog_if;
    // Built by appending: GCC 12 sees a false overflow in a literal added
    // to a std::string temporary once the tests are optimised at link time.
    std::string expected = M(MsgControllerPci);
    expected += "00:1F.2 8086h:2922h";
    expected += InThisBuild(c.en, c.fr);
    expected += M(MsgNotRead);
    expected += "\r\n";
    EXPECT_EQ(CaptureOutput([&] { ReportUnreadController(f); }), expected);
  }
}

}  // namespace

namespace {

// NVMe namespaces are rows of their own, numbered in PCI scan order before
// the AHCI controller's ports that come after them; a controller the BIOS
// left off has none. Under /S the controller's health log gives the
// verdict: a critical warning bit set is FAILING, and the exit code 3.
TEST(Overview, NvmeNamespacesWithTheirHealth) {
  for (const uint8_t warning : {0x00, 0x04}) {
    SCOPED_TRACE(warning);
    MachineConfig m = LoadMachineFile(Machines() / "q35-ahci-nvme.json");
    ASSERT_FALSE(m.nvme.empty());
    m.nvme.front().health.critical_warning = warning;
    const RunResult r = RunProgram(m, {"/B", "/S"});
    const std::string nvme_row =
        warning == 0 ? InThisBuild("   8 NVMe 00:03.0 n1  NVMe QEMU NVMe Ctrl   2.14 GB PCIe3 x4 -    passed\r\n",
                                   "     8 NVMe 00:03.0 n1   NVMe QEMU NVMe Ctr  2,14 Go PCIe3 x4 -    bon\r\n")
                     : InThisBuild("   8 NVMe 00:03.0 n1  NVMe QEMU NVMe Ctrl   2.14 GB PCIe3 x4 -    FAILING\r\n",
                                   "     8 NVMe 00:03.0 n1   NVMe QEMU NVMe Ctr  2,14 Go PCIe3 x4 -    D\x90" "FAILLANT\r\n");
    EXPECT_NE(r.output.find(nvme_row), std::string::npos) << r.output;
    // The controller the BIOS left off is a row that says so, then the
    // AHCI disk.
    EXPECT_NE(r.output.find(InThisBuild("\r\n   - PCI 00:04.0      -    NVMe: not started\r\n   9 SATA 00:1F.2 p0",
                                        "\r\n     - PCI 00:04.0       -    NVMe : non d\x82marr\x82\r\n     9 SATA 00:1F.2 p0")),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.exit_code, warning == 0 ? 0 : 3);
    EXPECT_EQ(r.not_as_found, std::vector<std::string>{});
  }
}

}  // namespace
