// /A on simulated PCs: every IDE channel and disk controller, the header
// line of each channel, the disk numbers, and what the program wrote to
// the channels and to the PCI configuration ports.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "expected_output.h"
#include "messages/catalogue.h"
#include "platform/sim/runner.h"
#include "sim/config/machine_config.h"
#include "sim/loader/machine_file.h"
#include "support/test_paths.h"

namespace {

const std::filesystem::path kMachines = MachinesDir();

// A native-mode PCI IDE controller with a disk on each channel, a tertiary
// channel with a disk and a CD/DVD drive, a PIIX in compatibility mode
// over the primary (whose master is the example drive), an NVMe function,
// and nothing at the secondary and quaternary positions.
MachineConfig EveryChannelMachine() { return LoadMachineFile(kMachines / "every-channel.json"); }

std::string Channel(const std::string& ports, const std::string& pci = "", const Message* mode = nullptr) {
  std::string line = M(MsgChannelHeader) + ports;
  if (mode != nullptr) line += M(MsgPciOpen) + pci + M(*mode);
  return line;
}

// The lines that start with the channel header, or name a controller.
std::vector<std::string> HeaderLines(const std::string& output) {
  std::vector<std::string> headers;
  for (const std::string& line : SplitLines(output)) {
    if (line.rfind(M(MsgChannelHeader), 0) == 0 || line.rfind(M(MsgControllerPci), 0) == 0 ||
        line.rfind("  " + M(MsgNoController), 0) == 0) {
      headers.push_back(line);
    }
  }
  return headers;
}

// Disk number -> the first line of its report and its model line (empty
// when there is none), and the channel header it stands under.
struct DiskSeen {
  std::string first_line;
  std::string model;
  std::string channel;
};

std::map<int, DiskSeen> DisksSeen(const std::string& output) {
  std::map<int, DiskSeen> disks;
  std::string channel;
  int disk = -1;
  for (const std::string& line : SplitLines(output)) {
    if (line.rfind(M(MsgChannelHeader), 0) == 0) channel = line;
    if (line.rfind(M(MsgPhysicalDisk), 0) == 0) {
      disk = std::stoi(line.substr(MsgPhysicalDisk.length));
      disks[disk] = DiskSeen{line.substr(line.find(" : ") + 3), "", channel};
    }
    if (disk >= 0 && line.rfind(M(MsgModel), 0) == 0) disks[disk].model = line.substr(MsgModel.length);
  }
  return disks;
}

bool OnPorts(uint16_t port, uint16_t base, uint16_t control) {
  return (port >= base && port <= base + 7) || port == control;
}

std::vector<uint8_t> ControlWrites(const RunResult& r, uint16_t control) {
  std::vector<uint8_t> values;
  for (const PortWrite& w : r.writes) {
    if (w.port == control) values.push_back(w.value);
  }
  return values;
}

TEST(EveryChannel, EachDriveUnderItsChannelsHeader) {
  const RunResult r = RunProgram(EveryChannelMachine(), {"/A", "/X"});
  EXPECT_EQ(r.exit_code, 0);
  const std::string piix = "00:01.1 8086h:7010h";
  const std::string promise = "00:05.0 105Ah:4D69h";
  EXPECT_EQ(HeaderLines(r.output),
            (std::vector<std::string>{
                Channel("1F0h/3F6h", piix, &MsgCompatibilityMode),
                // With its state the line would pass column 79.
                Channel("170h/376h", piix, &MsgCompatibilityMode) + ",", "  " + M(MsgNoController),
                Channel("1E8h/3EEh"), Channel("168h/36Eh") + M(MsgCommaBlank) + M(MsgNoController),
                Channel("C000h/C402h", promise, &MsgNativeMode), Channel("D000h/D402h", promise, &MsgNativeMode),
                M(MsgControllerPci) + "00:04.0 144Dh:A808h" + M(MsgNvmeKind) + M(MsgNotRead)}));
  // The NVMe function has no BAR in this machine: said under its line.
  EXPECT_NE(r.output.find(M(MsgNvmeKind) + M(MsgNotRead) + "\r\n" + M(MsgNvmeNoMemoryBar) + "\r\n"),
            std::string::npos);

  const std::map<int, DiskSeen> disks = DisksSeen(r.output);
  std::vector<int> numbers;
  for (const auto& [n, seen] : disks) numbers.push_back(n);
  EXPECT_EQ(numbers, (std::vector<int>{0, 1, 4, 5, 8, 9, 10, 11}));
  struct Expected {
    int disk;
    std::string channel;
    std::string first_line;
    std::string model;
  };
  const Expected expected[] = {
      {0, Channel("1F0h/3F6h", piix, &MsgCompatibilityMode), M(MsgIdentDone), "EXAMPLE DRIVE 540A"},
      {1, Channel("1F0h/3F6h", piix, &MsgCompatibilityMode), M(MsgNotFound), ""},
      {4, Channel("1E8h/3EEh"), M(MsgIdentDone), "QEMU HARDDISK"},
      {5, Channel("1E8h/3EEh"), M(MsgPacketIdentDone), "EXAMPLE DVD-ROM DRIVE 16X"},
      {8, Channel("C000h/C402h", promise, &MsgNativeMode), M(MsgIdentDone), "EXAMPLE DRIVE 2100B"},
      {9, Channel("C000h/C402h", promise, &MsgNativeMode), M(MsgNotFound), ""},
      {10, Channel("D000h/D402h", promise, &MsgNativeMode), M(MsgIdentDone), "QEMU HARDDISK"},
      {11, Channel("D000h/D402h", promise, &MsgNativeMode), M(MsgNotFound), ""},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE("disk " + std::to_string(e.disk));
    const DiskSeen& seen = disks.at(e.disk);
    EXPECT_EQ(seen.channel, e.channel);
    EXPECT_EQ(seen.first_line, e.first_line);
    EXPECT_EQ(seen.model, e.model);
  }
  for (const std::string& line : SplitLines(r.output)) {
    EXPECT_LE(line.size() - std::count(line.begin(), line.end(), '\b') * 2, 79u) << line;
  }
}

// Channels are kept apart by one empty line, the drives of a channel as
// /C2 keeps them (master, empty line, slave).
TEST(EveryChannel, ChannelsSeparatedByOneEmptyLine) {
  const RunResult r = RunProgram(EveryChannelMachine(), {"/A"});
  const std::string tertiary = Channel("1E8h/3EEh") + "\r\n" + Header(4);
  const size_t at = r.output.find(tertiary);
  ASSERT_NE(at, std::string::npos) << r.output;
  EXPECT_EQ(r.output.substr(at - 4, 4), "\r\n\r\n") << "one empty line before the header";
  const size_t slave = r.output.find(Header(5), at);
  ASSERT_NE(slave, std::string::npos);
  EXPECT_EQ(r.output.substr(slave - 4, 4), "\r\n\r\n");
  EXPECT_EQ(r.output.find("\r\n\r\n\r\n"), std::string::npos) << "never two empty lines";
}

// The PCI scan only reads configuration space and leaves its address
// register as it found it; the writes to the channels are resets, selects
// and the identify commands, with nIEN set on all but the legacy pair.
TEST(EveryChannel, WritesLeaveThePciAddressRegisterAndTheChannelsAsFound) {
  const RunResult r = RunProgram(EveryChannelMachine(), {"/A", "/X"});
  EXPECT_EQ(r.pci_config_writes, 0u);
  EXPECT_EQ(r.pci_narrow_writes, 0u);
  ASSERT_FALSE(r.dword_writes.empty());
  for (const PortDwordWrite& w : r.dword_writes) EXPECT_EQ(w.port, 0xCF8);
  // Each address is followed by the value found before it: 0 at power-on.
  for (size_t i = 1; i < r.dword_writes.size(); i += 2) EXPECT_EQ(r.dword_writes[i].value, 0u) << i;
  EXPECT_EQ(r.dword_writes.size() % 2, 0u);
  EXPECT_EQ(r.dword_reads.at(0xCF8), r.dword_writes.size() / 2);
  EXPECT_EQ(r.dword_reads.at(0xCFC), r.dword_writes.size() / 2);

  for (uint8_t v : ControlWrites(r, 0x3F6)) EXPECT_TRUE(v == 0x04 || v == 0x00) << int(v);
  for (uint16_t control : {0x3EE, 0xC402, 0xD402}) {
    const std::vector<uint8_t> values = ControlWrites(r, control);
    EXPECT_FALSE(values.empty()) << control;
    for (uint8_t v : values) EXPECT_TRUE(v == 0x06 || v == 0x02) << control << " " << int(v);
    // The last reset of the run has ended: SRST clear.
    EXPECT_EQ(values.back(), 0x02) << control;
  }
  // Every channel whose drives were reported is left with its master selected.
  for (uint16_t drive_head : {0x1F6, 0x1EE, 0xC006, 0xD006}) {
    std::vector<uint8_t> selects;
    for (const PortWrite& w : r.writes) {
      if (w.port == drive_head) selects.push_back(w.value);
    }
    ASSERT_FALSE(selects.empty()) << drive_head;
    EXPECT_EQ(selects.back(), 0xA0) << drive_head;
  }
}

// A channel that floats is only read: its status and alternate status,
// once each, and nothing is written there, not even at the end.
TEST(EveryChannel, AFloatingChannelIsReadTwiceAndNeverWritten) {
  const RunResult r = RunProgram(EveryChannelMachine(), {"/A"});
  for (const PortWrite& w : r.writes) EXPECT_FALSE(OnPorts(w.port, 0x168, 0x36E)) << w.port;
  EXPECT_EQ(r.ByteReads(0x16F), 1u);
  EXPECT_EQ(r.ByteReads(0x36E), 1u);
  for (uint16_t port = 0x168; port < 0x16F; ++port) EXPECT_EQ(r.ByteReads(port), 0u) << port;
}

// An ICH9 with its SATA controller in AHCI mode: nothing at any legacy
// position. The four channels are reported at once, without the waits of
// a reset on a floating bus; this AHCI function has no memory BAR, so it
// is listed with that line and not read.
TEST(EveryChannel, NoLegacyChannelAtAllIsReportedAtOnce) {
  MachineConfig m = DefaultMachine();
  m.controller = false;
  m.master.reset();
  PciFunctionConfig lpc;
  lpc.device = 0x1F;
  lpc.vendor_id = 0x8086;
  lpc.device_id = 0x2918;
  lpc.class_code = 0x06;
  lpc.subclass = 0x01;
  PciFunctionConfig ahci = lpc;
  ahci.function = 2;
  ahci.device_id = 0x2922;
  ahci.class_code = 0x01;
  ahci.subclass = 0x06;
  ahci.prog_if = 0x01;
  m.pci = std::vector<PciFunctionConfig>{lpc, ahci};
  const RunResult r = RunProgram(m, {"/A"});
  EXPECT_EQ(r.exit_code, 0);
  const std::string none = M(MsgCommaBlank) + M(MsgNoController);
  EXPECT_EQ(r.output, Banner() + Channel("1F0h/3F6h") + none + "\r\n\r\n" + Channel("170h/376h") + none +
                          "\r\n\r\n" + Channel("1E8h/3EEh") + none + "\r\n\r\n" + Channel("168h/36Eh") + none +
                          "\r\n\r\n" + M(MsgControllerPci) + "00:1F.2 8086h:2922h, SATA AHCI" + M(MsgNotRead) + "\r\n" + M(MsgAhciNoMemoryBar) + "\r\n" +
                          Overview(InThisBuild("   - PCI 00:1F.2      -    SATA AHCI: no memory BAR (BAR5)\r\n",
                                               "     - PCI 00:1F.2       -    SATA AHCI : pas de BAR m\x82moire (BAR5)\r\n")));
  for (const PortWrite& w : r.writes) EXPECT_TRUE(w.port == 0x40 || w.port == 0x43) << w.port;
  EXPECT_LT(r.duration, Milliseconds(100));
}

// A native channel whose function decodes no I/O, or whose BAR holds no
// base, is listed as not usable and never touched.
TEST(EveryChannel, NativeChannelsThatCannotBeUsed) {
  struct Case {
    const char* name;
    bool io_enabled;
    uint16_t command;
    std::string ports;
  };
  const Case cases[] = {{"io_disabled", false, 0xC000, "C000h/C402h"}, {"zero_base", true, 0, "0h/C402h"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineConfig m = DefaultMachine();
    PciFunctionConfig f;
    f.device = 5;
    f.vendor_id = 0x105A;
    f.device_id = 0x4D69;
    f.class_code = 0x01;
    f.subclass = 0x01;
    f.prog_if = 0x81;  // primary native, secondary in compatibility mode
    f.io_enabled = c.io_enabled;
    f.channels = {PciChannelConfig{c.command, 0xC402, ExampleDrive(), std::nullopt}};
    m.pci = std::vector<PciFunctionConfig>{f};
    const RunResult r = RunProgram(m, {"/A"});
    const std::vector<std::string> headers = HeaderLines(r.output);
    ASSERT_EQ(headers.size(), 6u) << r.output;  // the secondary's state on a line of its own
    EXPECT_EQ(headers[1], Channel("170h/376h", "00:05.0 105Ah:4D69h", &MsgCompatibilityMode) + ",");
    EXPECT_EQ(headers[5], Channel(c.ports, "00:05.0 105Ah:4D69h", &MsgNativeMode) + M(MsgCommaBlank) +
                              M(MsgNotUsable));
    EXPECT_EQ(r.output.find(Header(8)), std::string::npos);
    for (const PortWrite& w : r.writes) EXPECT_FALSE(OnPorts(w.port, c.command, 0xC402)) << w.port;
  }
}

// On the ISA positions the sector count and LBA low registers must keep
// what is written before anything else is: a controller with no drive
// reads 00h there, and then no reset or command follows.
TEST(EveryChannel, RegisterTestComesFirstAndStopsAtAFailure) {
  MachineConfig m = DefaultMachine();
  m.quaternary = ChannelConfig{};  // a controller, no drive: every register reads 00h
  m.tertiary = ChannelConfig{.controller = true, .master = ExampleDrive(), .slave = {}};
  const RunResult r = RunProgram(m, {"/A"});
  std::vector<std::pair<uint16_t, uint8_t>> quaternary;
  for (const PortWrite& w : r.writes) {
    if (OnPorts(w.port, 0x168, 0x36E)) quaternary.emplace_back(w.port, w.value);
  }
  EXPECT_EQ(quaternary, (std::vector<std::pair<uint16_t, uint8_t>>{{0x16A, 0x55}, {0x16B, 0xAA}}));
  EXPECT_NE(r.output.find(Channel("168h/36Eh") + M(MsgCommaBlank) + M(MsgNoController) + "\r\n"),
            std::string::npos);
  // On the tertiary the test passes and comes before the reset.
  std::vector<std::pair<uint16_t, uint8_t>> tertiary;
  for (const PortWrite& w : r.writes) {
    if (OnPorts(w.port, 0x1E8, 0x3EE) && tertiary.size() < 3) tertiary.emplace_back(w.port, w.value);
  }
  EXPECT_EQ(tertiary, (std::vector<std::pair<uint16_t, uint8_t>>{{0x1EA, 0x55}, {0x1EB, 0xAA}, {0x3EE, 0x06}}));
  EXPECT_NE(r.output.find(Header(4) + IdentifiedSummary()), std::string::npos);
}

// Under /A every position is reported: /C chooses nothing (/D chooses a
// drive by its number: see the overview's tests).
TEST(EveryChannel, ChannelOptionIsNotUsed) {
  const RunResult all = RunProgram(EveryChannelMachine(), {"/A"});
  for (const char* option : {"/C1", "/C2"}) {
    EXPECT_EQ(MaskSpeed(RunProgram(EveryChannelMachine(), {"/A", option}).output), MaskSpeed(all.output))
        << option;
  }
}

// Without a PCI BIOS the four ISA positions are all there is, and
// configuration space is never touched.
TEST(EveryChannel, WithoutPciTheFourPositions) {
  const RunResult r = RunProgram(DefaultMachine(), {"/A"});
  const std::string none = M(MsgCommaBlank) + M(MsgNoController);
  EXPECT_EQ(MaskSpeed(r.output),
            Banner() + Channel("1F0h/3F6h") + "\r\n" + Header(0) + IdentifiedSummary() + SpeedMeasured() +
                "\r\n" + Header(1) + NotFound() + "\r\n" + Channel("170h/376h") + none + "\r\n\r\n" +
                Channel("1E8h/3EEh") + none + "\r\n\r\n" + Channel("168h/36Eh") + none + "\r\n" +
                Overview(ExampleDriveRow()));
  EXPECT_TRUE(r.dword_writes.empty());
  EXPECT_TRUE(r.dword_reads.empty());
}

}  // namespace
