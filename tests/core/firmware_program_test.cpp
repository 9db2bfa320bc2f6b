// Whole runs on simulated PCs whose firmware publishes drives through its
// pass-through protocols (stand-ins over the machine's own drive models,
// tests/support/fake_pass_thru.h): every drive the firmware publishes is
// read there, its report the same as the direct path's but for the line
// that says so; nothing of its port, channel or admin queue is touched;
// /R reads every drive directly; a refusal gets its line in words.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture.h"
#include "expected_output.h"
#include "platform/sim/runner.h"
#include "sim/config/machine_config.h"
#include "sim/ide/smart_sectors.h"
#include "sim/loader/machine_file.h"
#include "sim/loader/sector_file.h"
#include "support/fake_pass_thru.h"
#include "support/test_paths.h"

namespace {

constexpr EFI_STATUS kDeviceError = kEfiErrorBit | 7;
constexpr EFI_STATUS kTimeout = kEfiErrorBit | 18;

// The default PC with an AHCI controller at 00:02.0: a disk with SMART on
// port 0, a DVD drive on port 3.
MachineConfig PcWithAhci() {
  MachineConfig m = DefaultMachine();
  m.ahci = AhciConfig{};
  m.ahci->device = 0x02;
  m.ahci->function = 0;
  m.ahci->ports.resize(6);
  m.ahci->ports[0] = AhciPortConfig{.drive = LoadMachineFile(MachinesDir() / "qemu-smart.json").master.value()};
  DriveConfig dvd;
  dvd.identify = LoadSectorFile(MachinesDir() / "dvd-rom.hex");
  dvd.packet = true;
  m.ahci->ports[3] = AhciPortConfig{.drive = dvd};
  return m;
}

constexpr FirmwarePlace kAhciPort0 = {0, 0x02, 0, 0, 0, 0};

// The output with the words that say a line's drive came through the
// firmware taken out of that line.
std::string WithoutFirmwareWords(std::string output) {
  for (const Message* words : {&MsgThroughFirmware, &MsgMasterThroughFirmware, &MsgSlaveThroughFirmware}) {
    for (const std::string& said : {M(MsgCommaBlank) + M(*words), ",\r\n  " + M(*words)}) {
      for (size_t at; (at = output.find(said)) != std::string::npos;) output.erase(at, said.size());
    }
  }
  return output;
}

size_t Count(const std::vector<uint8_t>& commands, uint8_t code) {
  return static_cast<size_t>(std::count(commands.begin(), commands.end(), code));
}

TEST(FirmwareProgram, SataDiskThroughTheFirmwareReportsAsItsPortDoes) {
  const MachineConfig m = PcWithAhci();
  FakeAtaPassThru firmware_disk;
  firmware_disk.answer = AnswerFrom(m.ahci->ports[0]->drive);
  InstalledPassThru firmware;
  firmware.AddAta(firmware_disk, kAhciPort0, 0, 0xFFFF);
  for (const char* options : {"/A /X /S", "/A /L /S", "/B /S"}) {
    SCOPED_TRACE(options);
    std::vector<std::string> args;
    for (std::string o = options; !o.empty();) {
      const size_t blank = o.find(' ');
      args.push_back(o.substr(0, blank));
      o = blank == std::string::npos ? "" : o.substr(blank + 1);
    }
    firmware_disk.calls.clear();
    const RunResult through = RunProgram(m, args);
    args.push_back("/R");
    const RunResult raw = RunProgram(m, args);
    EXPECT_EQ(through.exit_code, raw.exit_code);
    EXPECT_EQ(MaskSpeed(WithoutFirmwareWords(through.output)), MaskSpeed(raw.output));
    EXPECT_TRUE(through.not_as_found.empty());
    // The disk's commands went to the firmware, none to its port; the DVD
    // drive, which ATA pass-through does not carry, was read on its port.
    EXPECT_EQ(Count(through.ahci_commands, 0xEC), 0u);
    EXPECT_EQ(Count(through.ahci_commands, 0xB0), 0u);
    EXPECT_EQ(Count(raw.ahci_commands, 0xEC), 1u);
    EXPECT_EQ(Count(through.ahci_commands, 0xA1), Count(raw.ahci_commands, 0xA1));
    EXPECT_FALSE(firmware_disk.calls.empty());
    if (std::string(options) != "/B /S") {
      const std::string port_line = M(MsgSataPort) + "0 (PCI 00:02.0 8086h:2922h, AHCI 1.0), " + M(MsgLink15) +
                                    M(MsgCommaBlank) + M(MsgThroughFirmware) + "\r\n";
      EXPECT_NE(through.output.find(port_line), std::string::npos) << through.output;
    }
  }
}

TEST(FirmwareProgram, IdeChannelWhoseDrivesAreTheFirmwaresGetsNoCommandNorReset) {
  MachineConfig m = DefaultMachine();
  m.slave = LoadMachineFile(MachinesDir() / "qemu-smart.json").master;
  FakeAtaPassThru master, slave;
  master.answer = AnswerFrom(*m.master);
  slave.answer = AnswerFrom(*m.slave);
  InstalledPassThru firmware;
  firmware.AddAta(master, FirmwarePlace{0, 0, 0, 0x1F0, 0, 0}, 0, 0);
  firmware.AddAta(slave, FirmwarePlace{0, 0, 0, 0x1F0, 0, 1}, 0, 1);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"/A", "/X"}, {"/S"}, {"/D1"}}) {
    SCOPED_TRACE(args[0]);
    const RunResult through = RunProgram(m, args);
    std::vector<std::string> raw_args = args;
    raw_args.push_back("/R");
    const RunResult raw = RunProgram(m, raw_args);
    std::string expected = MaskSpeed(raw.output);
    if (args[0] != "/A") {
      // Without /A the channel's line comes first, to say it.
      const std::string channel_line = M(MsgChannelHeader) + "1F0h/3F6h" + M(MsgCommaBlank) + M(MsgThroughFirmware) + "\r\n";
      expected.insert(Banner().size(), channel_line);
    }
    EXPECT_EQ(MaskSpeed(WithoutFirmwareWords(through.output)), MaskSpeed(WithoutFirmwareWords(expected)));
    EXPECT_NE(through.output.find(M(MsgThroughFirmware)), std::string::npos);
    // The drive selects before each speed section and the master's at the
    // end: nothing else of the channel is written.
    for (const PortWrite& w : through.writes) {
      const bool channel = (w.port >= 0x1F0 && w.port <= 0x1F7) || w.port == 0x3F6;
      EXPECT_TRUE(!channel || w.port == 0x1F6) << "port " << w.port;
    }
    EXPECT_EQ(through.DistinctWritesTo(0x1F6).back(), 0xA0);
    EXPECT_FALSE(raw.writes.empty());
  }
}

TEST(FirmwareProgram, DriveTheFirmwareDoesNotPublishIsReadDirectly) {
  MachineConfig m = DefaultMachine();
  DriveConfig dvd;
  dvd.identify = LoadSectorFile(MachinesDir() / "dvd-rom.hex");
  dvd.packet = true;
  m.slave = dvd;
  FakeAtaPassThru master;
  master.answer = AnswerFrom(*m.master);
  InstalledPassThru firmware;
  firmware.AddAta(master, FirmwarePlace{0, 0, 0, 0x1F0, 0, 0}, 0, 0);
  const RunResult through = RunProgram(m, {"/A", "/X"});
  const RunResult raw = RunProgram(m, {"/A", "/X", "/R"});
  EXPECT_EQ(MaskSpeed(WithoutFirmwareWords(through.output)), MaskSpeed(raw.output));
  const std::string line = M(MsgChannelHeader) + "1F0h/3F6h" + M(MsgCommaBlank) + M(MsgMasterThroughFirmware) + "\r\n";
  EXPECT_NE(through.output.find(line), std::string::npos) << through.output;
  EXPECT_NE(through.output.find(M(MsgPacketIdentDone)), std::string::npos);
}

TEST(FirmwareProgram, NvmeThroughTheFirmwareBorrowsNoQueue) {
  const MachineConfig m = LoadMachineFile(MachinesDir() / "nvme.json");
  FakeNvmePassThru controller;
  controller.answer = AnswerFrom(m.nvme.at(0));
  InstalledPassThru firmware;
  firmware.AddNvme(controller, 0, 2, 0);
  const RunResult through = RunProgram(m, {"/A", "/X", "/S"});
  const RunResult raw = RunProgram(m, {"/A", "/X", "/S", "/R"});
  EXPECT_EQ(through.exit_code, 0);
  // The version the controller line shows came from the registers in both.
  EXPECT_EQ(MaskSpeed(WithoutFirmwareWords(through.output)), MaskSpeed(raw.output));
  EXPECT_NE(through.output.find(M(MsgNvmeNamespace) + "1 (PCI 00:02.0 1B36h:0010h)" + M(MsgCommaBlank) +
                                M(MsgThroughFirmware) + "\r\n"),
            std::string::npos)
      << through.output;
  ASSERT_EQ(through.nvme_commands.size(), 1u);
  EXPECT_TRUE(through.nvme_commands[0].empty());  // not one command fetched from the queue
  EXPECT_FALSE(raw.nvme_commands[0].empty());
  EXPECT_TRUE(through.not_as_found.empty());
  // Identify Controller, the namespace list, the namespace, the health
  // log, Identify Controller again: nothing else.
  std::vector<uint32_t> asked;
  for (const NvmeCall& c : controller.calls) asked.push_back(c.command.Cdw0.Opcode << 8 | (c.command.Cdw10 & 0xFF));
  EXPECT_EQ(asked, (std::vector<uint32_t>{0x0601, 0x0602, 0x0600, 0x0202, 0x0601}));
}

// Behind VMD an NVMe drive's function is in a PCI segment of its own, which
// the program's scan does not reach: only the firmware shows it. Its
// controller comes after the scan's, reported with what the protocol
// gives; /R, with no direct way to it, leaves it out.
TEST(FirmwareProgram, NvmeOnlyTheFirmwareShowsFollowsTheScansControllers) {
  const MachineConfig m = LoadMachineFile(MachinesDir() / "nvme.json");
  FakeNvmePassThru behind_vmd;
  behind_vmd.answer = AnswerFrom(m.nvme.at(0));
  InstalledPassThru firmware;
  firmware.AddNvme(behind_vmd, 0, 0, 0, 1, 0x8086, 0x0A54);
  const RunResult through = RunProgram(m, {"/A", "/S"});
  const RunResult raw = RunProgram(m, {"/A", "/S", "/R"});
  EXPECT_EQ(through.exit_code, 0);
  const std::string section = "\r\n\r\n" + M(MsgControllerPci) + "00:00.0 8086h:0A54h" + M(MsgNvmeKind) + " 1.4" +
                              M(MsgPortsColon) + "1" + M(MsgNamespaceOne) + "\r\n" + M(MsgNvmeNamespace) +
                              "1 (PCI 00:00.0 8086h:0A54h)" + M(MsgCommaBlank) + M(MsgThroughFirmware) + "\r\n" +
                              Header(9) + M(MsgIdentDone) + "\r\n";
  const size_t at = through.output.find(section);
  ASSERT_NE(at, std::string::npos) << through.output;
  // After the scan's own NVMe controller (disk 8, read on its queue), and
  // in the table.
  EXPECT_LT(through.output.find(Header(8)), at);
  EXPECT_NE(through.output.find(" 9 NVMe 00:00.0 n1"), std::string::npos) << through.output;
  EXPECT_EQ(raw.output.find("8086h:0A54h"), std::string::npos);
  EXPECT_FALSE(through.nvme_commands[0].empty());
  EXPECT_EQ(behind_vmd.calls.size(), 5u);
}

// A SATA controller in RAID mode (class 01h/04h) is one the scan lists but
// does not read, and one in a PCI segment of its own it does not see: the
// firmware's RAID or VMD driver publishes their drives. Each comes after the
// scan's controllers, with what the protocol gives (the PCI function, the
// port and port multiplier port), read through
// the same commands as the scan's drives; it has its row and counts for the
// exit code. /R, with no direct way to them, leaves them out.
TEST(FirmwareProgram, AtaDrivesOnlyTheFirmwareShowsFollowTheScansControllers) {
  MachineConfig m = DefaultMachine();
  PciFunctionConfig raid;
  raid.device = 0x17;
  raid.vendor_id = 0x8086;
  raid.device_id = 0x2822;
  raid.class_code = 0x01;
  raid.subclass = 0x04;
  m.pci = std::vector<PciFunctionConfig>{raid};
  const DriveConfig disk = LoadMachineFile(MachinesDir() / "qemu-smart.json").master.value();
  // The RAID drive's SMART says a threshold is exceeded.
  DriveConfig failing = disk;
  const std::vector<SmartAttributeEntry> worn = {{.id = 5, .value = 36, .worst = 36, .threshold = 36, .raw = 12}};
  failing.smart->data = BuildSmartData(worn, 0x82, 0);
  failing.smart->thresholds = BuildSmartThresholds(worn);
  FakeAtaPassThru on_raid, in_segment1;
  on_raid.answer = AnswerFrom(failing);
  in_segment1.answer = AnswerFrom(disk);
  InstalledPassThru firmware;
  firmware.AddAta(on_raid, FirmwarePlace{0, 0x17, 0, 0, 0, 0}, 0, 0xFFFF, 0, 0x8086, 0x2822, 0x01040000);
  firmware.AddAta(in_segment1, FirmwarePlace{0, 0x0E, 0, 0, 2, 0}, 2, 1, 1, 0x8086, 0x2922, 0x01060100);
  const RunResult through = RunProgram(m, {"/A", "/X", "/S"});
  const RunResult raw = RunProgram(m, {"/A", "/X", "/S", "/R"});
  // The scan's own line for the RAID function, not read, in both.
  const std::string raid_name = M(MsgControllerPci) + "00:17.0 8086h:2822h" + M(MsgCommaBlank) + M(MsgKindRaid);
  EXPECT_NE(raw.output.find(raid_name + M(MsgNotRead) + "\r\n"), std::string::npos) << raw.output;
  EXPECT_NE(through.output.find(raid_name + M(MsgNotRead) + "\r\n"), std::string::npos);
  const std::string raid_section = "\r\n\r\n" + M(MsgSataPort) + "0 (PCI 00:17.0 8086h:2822h)" +
                                   M(MsgCommaBlank) + M(MsgThroughFirmware) + "\r\n" + Header(8) + M(MsgIdentDone) +
                                   "\r\n";
  const size_t raid_at = through.output.find(raid_section);
  ASSERT_NE(raid_at, std::string::npos) << through.output;
  EXPECT_GT(raid_at, through.output.find(raid_name + M(MsgNotRead)));
  // The port line may pass column 79: the words then wrap, as on any port
  // line.
  const std::string segment1_section = "\r\n\r\n" + M(MsgSataPort) + "2 (PCI 00:0E.0 8086h:2922h)" +
                                       M(MsgMultiplierPort) + "1\r\n" + Header(9) + M(MsgIdentDone) + "\r\n";
  const std::string plain = WithoutFirmwareWords(through.output);
  const size_t segment1_at = plain.find(segment1_section);
  ASSERT_NE(segment1_at, std::string::npos) << through.output;
  EXPECT_GT(segment1_at, plain.find(Header(8)));
  // Each drive's report is the one its drive model gives through a port:
  // the RAID drive's section, from its header to the empty line, holds the
  // identify summary, the /X lines and the SMART section.
  const size_t end = through.output.find("\r\n\r\n", raid_at + raid_section.size());
  const std::string raid_report = through.output.substr(raid_at + raid_section.size(), end - raid_at - raid_section.size());
  EXPECT_NE(raid_report.find("QEMU HARDDISK"), std::string::npos) << raid_report;
  EXPECT_NE(raid_report.find(M(MsgSmartAttributes)), std::string::npos) << raid_report;
  // Its failing verdict is the run's exit code; /R, without it, passes.
  EXPECT_EQ(through.exit_code, 3);
  EXPECT_EQ(raw.exit_code, 0);
  // Both drives are in the table, and /R has neither.
  EXPECT_NE(through.output.find(InThisBuild("   8 SATA 00:17.0 p0  disk QEMU HARDDISK", "     8 SATA 00:17.0 p0   DD   QEMU HARDDISK")),
            std::string::npos)
      << through.output;
  EXPECT_NE(through.output.find(InThisBuild("   9 SATA 00:0E.0 p2  disk QEMU HARDDISK", "     9 SATA 00:0E.0 p2   DD   QEMU HARDDISK")),
            std::string::npos);
  EXPECT_EQ(raw.output.find(M(MsgSataPort)), std::string::npos) << raw.output;
  EXPECT_EQ(raw.output.find(Header(8)), std::string::npos);
  // Chosen with /D, the drive is printed alone.
  const std::string chosen = WithoutFirmwareWords(RunProgram(m, {"/A", "/D9"}).output);
  EXPECT_NE(chosen.find(segment1_section), std::string::npos) << chosen;
  EXPECT_EQ(chosen.find(Header(8)), std::string::npos) << chosen;
  EXPECT_EQ(chosen.find(raid_name), std::string::npos) << chosen;
  // Every command went to the protocols, at the port and multiplier port
  // they published.
  ASSERT_FALSE(on_raid.calls.empty());
  ASSERT_FALSE(in_segment1.calls.empty());
  for (const AtaCall& c : on_raid.calls) EXPECT_EQ(c.port * 0x10000u + c.multiplier, 0xFFFFu);
  for (const AtaCall& c : in_segment1.calls) EXPECT_EQ(c.port * 0x10000u + c.multiplier, 0x20001u);
}

TEST(FirmwareProgram, RefusalsGetTheirLineInWords) {
  const MachineConfig m = PcWithAhci();
  const DriveConfig disk = m.ahci->ports[0]->drive;
  // SMART READ DATA refused by the protocol; everything else answered.
  FakeAtaPassThru refusing;
  refusing.answer = [drive = AnswerFrom(disk)](EFI_ATA_PASS_THRU_COMMAND_PACKET& p) {
    if (p.Acb->AtaCommand == 0xB0 && p.Acb->AtaFeatures == 0xD0) return kEfiUnsupported;
    return drive(p);
  };
  {
    InstalledPassThru firmware;
    firmware.AddAta(refusing, kAhciPort0, 0, 0xFFFF);
    const RunResult r = RunProgram(m, {"/A", "/S"});
    const std::string line = M(MsgSmartAttributes) + M(MsgFirmwareRefused) + "3" + M(MsgCommaBlank) +
                             M(MsgEfiUnsupported) + ")\r\n";
    EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
  }
  // IDENTIFY DEVICE: a device error the drive's registers do not explain,
  // then no answer within the bound.
  struct Case {
    EFI_STATUS status;
    std::string line;
    std::string row;
  } const cases[] = {
      {kDeviceError,
       M(MsgFirmwareRefused) + "7" + M(MsgCommaBlank) + M(MsgEfiDeviceError) + ")" + M(MsgFirmwareAtaStatus) +
           "50h" + M(MsgFirmwareAtaError) + "00h.\r\n",
       M(MsgTableFirmwareRefused)},
      {kTimeout, M(MsgNoAnswer) + "\r\n", M(MsgTableNoAnswer)},
  };
  for (const Case& c : cases) {
    FakeAtaPassThru failing;
    failing.answer = [&c](EFI_ATA_PASS_THRU_COMMAND_PACKET& p) {
      p.Asb->AtaStatus = 0x50;
      return c.status;
    };
    InstalledPassThru firmware;
    firmware.AddAta(failing, kAhciPort0, 0, 0xFFFF);
    const RunResult r = RunProgram(m, {"/A"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.output.find(Header(8) + c.line), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.row), std::string::npos);
    EXPECT_EQ(failing.calls.size(), 1u);  // nothing more is asked of the drive
  }
}

TEST(FirmwareProgram, NvmeRefusalStopsTheReadingWithItsLine) {
  const MachineConfig m = LoadMachineFile(MachinesDir() / "nvme.json");
  FakeNvmePassThru controller;
  controller.answer = [](uint32_t, EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET&) { return kEfiErrorBit | 2; };
  InstalledPassThru firmware;
  firmware.AddNvme(controller, 0, 2, 0);
  const RunResult r = RunProgram(m, {"/A"});
  const std::string line = "  " + M(MsgFirmwareRefused) + "2" + M(MsgCommaBlank) + M(MsgEfiInvalidParameter) + ").\r\n";
  EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
  EXPECT_EQ(controller.calls.size(), 1u);
}

}  // namespace
