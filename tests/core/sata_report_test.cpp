// The report of an AHCI controller's ports on simulated PCs: the controller
// line, each port's header and its drive's report, the lines of the ports
// and controllers that are not read, and the port left as the BIOS had it
// on every path.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "driver/drive_choice.h"
#include "driver/options.h"
#include "driver/sata_drives.h"
#include "expected_output.h"
#include "platform/sim/sim_platform.h"
#include "report/sections.h"
#include "sim/loader/sector_file.h"
#include "sim/machine/machine.h"
#include "support/test_paths.h"

namespace {

DriveConfig DvdDrive() {
  DriveConfig d;
  d.identify = LoadSectorFile(MachinesDir() / "dvd-rom.hex");
  d.packet = true;
  return d;
}

// q35's controller: six ports, a disk on port 0 and a DVD drive on port 1.
MachineConfig Q35() {
  MachineConfig m = DefaultMachine();
  m.ahci = AhciConfig{};
  m.ahci->ports.resize(6);
  m.ahci->ports[0] = AhciPortConfig{.drive = ExampleDrive()};
  m.ahci->ports[1] = AhciPortConfig{.drive = DvdDrive(), .link_generation = 3};
  return m;
}

PciFunction FunctionOf(const MachineConfig& m) {
  const AhciConfig& a = *m.ahci;
  return PciFunction{a.bus,    a.device, a.function, a.vendor_id,         a.device_id,
                     0x01,     0x06,     0x01,       a.command,           {0, 0, 0, 0, 0xC041, a.abar}};
}

std::string ControllerLine(const std::string& tail) {
  return InThisBuild("Controller PCI 00:1F.2 8086h:2922h, SATA AHCI",
                     "Contr\x93leur PCI 00:1F.2 8086h:2922h, SATA AHCI") +
         tail + "\r\n";
}

std::string PortLine(int port, const std::string& rate) {
  return InThisBuild("SATA port ", "Port SATA ") + std::to_string(port) +
         " (PCI 00:1F.2 8086h:2922h, AHCI 1.0), " + rate + "\r\n";
}

const std::string kRate15 = InThisBuild("1.5 Gb/s", "1,5 Gb/s");
const std::string kRate60 = InThisBuild("6.0 Gb/s", "6,0 Gb/s");

struct SataRun {
  std::string output;
  std::vector<std::string> left_changed;
  bool a20_as_found;
  std::vector<uint8_t> commands;
};

SataRun Report(const MachineConfig& config, std::function<void()> options = [] {}) {
  Machine machine(config);
  InstalledMachine installed(machine);
  ResetOptions();
  Options.DumpSize = 128;
  options();
  uint8_t next = 8;
  SataRun run;
  run.output = CaptureOutput([&] {
    Choice.Begin(kNoDiskNumber, false);  // every drive shown, whatever a run before chose
    ReportAhciController(FunctionOf(config), next);
  });
  run.left_changed = machine.ahci()->DifferencesFromStart(machine.Now());
  run.a20_as_found = machine.memory().a20() == config.a20;
  run.commands = machine.ahci()->Commands();
  ResetOptions();
  return run;
}

std::string Summary(const DriveSector& words) {
  IdentifyBlock block;
  for (unsigned i = 0; i < 256; ++i) block.words[i] = words[i];
  return CaptureOutput([&] { ReportSummary(block, true); });
}

std::string PacketBlock(const DriveSector& words) {
  IdentifyBlock block;
  for (unsigned i = 0; i < 256; ++i) block.words[i] = words[i];
  return CaptureOutput([&] { ReportPacketDevice(block, true); });
}

TEST(SataReport, DiskAndPacketDeviceOnQ35) {
  const MachineConfig config = Q35();
  const SataRun run = Report(config, [] { Options.Extended = true; });
  IdentifyBlock disk;
  for (unsigned i = 0; i < 256; ++i) disk.words[i] = config.ahci->ports[0]->drive.identify[i];
  const std::string expected =
      ControllerLine(InThisBuild(": 6 ports, 2 in use", " : 6 ports, 2 utilis\x82s")) +
      PortLine(0, kRate15) + Header(8) + M(MsgIdentDone) + "\r\n" +
      Summary(config.ahci->ports[0]->drive.identify) +
      CaptureOutput([&] { ReportExtended(disk); }) + M(MsgSpeed) + M(MsgSpeedNotTimed) + ".\r\n" +
      "\r\n" + PortLine(1, kRate60) + Header(9) +
      M(MsgPacketIdentDone) + "\r\n" + PacketBlock(config.ahci->ports[1]->drive.identify);
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.commands, (std::vector<uint8_t>{0xEC, 0xA1}));
  EXPECT_EQ(run.left_changed, std::vector<std::string>{});
}

// Under /A a packet device is asked IDENTIFY PACKET DEVICE, with /X or
// without, as on an IDE channel.
TEST(SataReport, PacketDeviceWithoutExtended) {
  const MachineConfig config = Q35();
  const SataRun run = Report(config);
  EXPECT_NE(run.output.find(Header(9) + M(MsgPacketIdentDone) + "\r\n" +
                            PacketBlock(config.ahci->ports[1]->drive.identify)),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.commands, (std::vector<uint8_t>{0xEC, 0xA1}));
  EXPECT_EQ(run.left_changed, std::vector<std::string>{});
}

TEST(SataReport, ListingOfADisk) {
  const MachineConfig config = Q35();
  const SataRun run = Report(config, [] {
    Options.ListCodes = true;
    Options.DumpSize = 32;
  });
  IdentifyBlock disk;
  for (unsigned i = 0; i < 256; ++i) disk.words[i] = config.ahci->ports[0]->drive.identify[i];
  EXPECT_NE(run.output.find(Header(8) + CaptureOutput([&] { ReportListing(disk, 32); })),
            std::string::npos)
      << run.output;
}

// The ways one port can fail, each with the line it gives, and the port
// put back on every one of them.
struct PortCase {
  const char* name;
  std::function<void(AhciPortConfig&)> change;
  std::string line;  // after the port's header
};

class SataPortCase : public testing::TestWithParam<PortCase> {};

TEST_P(SataPortCase, GivesItsLineAndLeavesThePortAsFound) {
  MachineConfig config = Q35();
  config.ahci->ports[1].reset();
  GetParam().change(*config.ahci->ports[0]);
  const SataRun run = Report(config);
  EXPECT_EQ(run.output, ControllerLine(InThisBuild(": 6 ports, 1 in use", " : 6 ports, 1 utilis\x82")) +
                            PortLine(0, kRate15) + GetParam().line);
  EXPECT_EQ(run.left_changed, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SataPortCase,
    testing::Values(
        PortCase{"will_not_stop", [](AhciPortConfig& p) { p.will_not_stop = true; },
                 Header(8) + M(MsgPortBusy) + "\r\n"},
        PortCase{"command_times_out", [](AhciPortConfig& p) { p.drive.faults.busy_stuck = true; },
                 Header(8) + M(MsgNoAnswer) + "\r\n"},
        PortCase{"task_file_error",
                 [](AhciPortConfig& p) { p.drive.faults.error_during_identify = 0x51; },
                 Header(8) + ErrorLine(0x51, true)},
        PortCase{"in_use_by_the_bios", [](AhciPortConfig& p) { p.busy_with_bios = true; },
                 M(MsgPortInUseByBios) + "\r\n"}),
    [](const testing::TestParamInfo<PortCase>& info) { return std::string(info.param.name); });

// A controller that is not read gets one line under its own, and nothing
// is written to it.
struct ControllerCase {
  const char* name;
  std::function<void(MachineConfig&)> change;
  const Message* line;
};

class SataControllerCase : public testing::TestWithParam<ControllerCase> {};

TEST_P(SataControllerCase, GivesItsLineAndWritesNothing) {
  MachineConfig config = Q35();
  GetParam().change(config);
  const SataRun run = Report(config);
  EXPECT_EQ(run.output, ControllerLine(M(MsgNotRead)) + M(*GetParam().line) + "\r\n");
  EXPECT_TRUE(run.commands.empty());
  EXPECT_EQ(run.left_changed, std::vector<std::string>{});
  EXPECT_TRUE(run.a20_as_found);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SataControllerCase,
    testing::Values(
        ControllerCase{"virtual_8086", [](MachineConfig& m) { m.v86 = true; },
                       &MsgAhciVirtual8086},
        ControllerCase{"not_in_ahci_mode", [](MachineConfig& m) { m.ahci->ahci_enabled = false; },
                       &MsgAhciNotAhci},
        ControllerCase{"bus_master_off", [](MachineConfig& m) { m.ahci->command = 0x0003; },
                       &MsgAhciMemoryOff},
        ControllerCase{"io_bar", [](MachineConfig& m) { m.ahci->abar = 0xC041; },
                       &MsgAhciNoMemoryBar}),
    [](const testing::TestParamInfo<ControllerCase>& info) {
      return std::string(info.param.name);
    });

// With A20 off the registers are reached all the same, and A20 is off
// again afterwards.
TEST(SataReport, A20OffAtTheStart) {
  MachineConfig config = Q35();
  config.a20 = false;
  const SataRun run = Report(config);
  EXPECT_NE(run.output.find(Header(8) + M(MsgIdentDone)), std::string::npos) << run.output;
  EXPECT_TRUE(run.a20_as_found);
  EXPECT_EQ(run.left_changed, std::vector<std::string>{});
}

TEST(SataReport, EveryLineFitsSeventyNineColumns) {
  for (const Message* m : {&MsgAhciNoMemoryBar, &MsgAhciMemoryOff, &MsgAhciNotAhci,
                           &MsgAhciVirtual8086, &MsgAhciA20, &MsgPortMultiplier,
                           &MsgEnclosureBridge, &MsgUnknownDevice, &MsgPortInUseByBios, &MsgOtherPortsSkipped}) {
    EXPECT_LE(m->length, 79) << M(*m);
  }
  // The longest header: port 31, a 6.0 Gb/s link, AHCI 1.3.1.
  EXPECT_LE(PortLine(31, kRate60).size() - 2 + 2, 79u);
}

}  // namespace
