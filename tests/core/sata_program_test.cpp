// Whole runs on simulated PCs with an AHCI controller: without /A nothing
// changes and memory is never touched; with /A its drives follow every IDE
// position, each port is back as the BIOS had it, and the refusals leave
// the rest of the report alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "expected_output.h"
#include "platform/sim/runner.h"
#include "sim/config/machine_config.h"
#include "sim/loader/machine_file.h"
#include "sim/loader/sector_file.h"
#include "support/test_paths.h"

namespace {

std::filesystem::path Machines() {
  return MachinesDir();
}

// The default PC (a disk on the primary channel) with an AHCI controller
// added beside it, as QEMU's pc machine with an ahci device: a disk on
// port 0 and a DVD drive on port 3.
MachineConfig PcWithAhci() {
  MachineConfig m = DefaultMachine();
  m.ahci = AhciConfig{};
  m.ahci->device = 0x02;
  m.ahci->function = 0;
  m.ahci->ports.resize(6);
  m.ahci->ports[0] = AhciPortConfig{.drive = ExampleDrive()};
  DriveConfig dvd;
  dvd.identify = LoadSectorFile(Machines() / "dvd-rom.hex");
  dvd.packet = true;
  m.ahci->ports[3] = AhciPortConfig{.drive = dvd};
  return m;
}

TEST(SataProgram, WithoutAllChannelsNothingChanges) {
  const MachineConfig with = PcWithAhci();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"/X"}, {"/L512"}, {"/C2", "/X"}}) {
    SCOPED_TRACE(args.empty() ? "no options" : args[0]);
    const RunResult r = RunProgram(with, args);
    EXPECT_EQ(MaskSpeed(r.output), MaskSpeed(RunProgram(DefaultMachine(), args).output));
    EXPECT_EQ(r.physical_accesses, 0u);
    EXPECT_TRUE(r.ahci_commands.empty());
    EXPECT_EQ(r.not_as_found, std::vector<std::string>{});
  }
}

// "SATA port N (PCI ": built by appending (GCC 12 warns falsely on a chain
// of + with a number between two texts).
std::string PortStart(int n) {
  std::string start = M(MsgSataPort);
  start += std::to_string(n);
  start += M(MsgSataPci);
  return start;
}

std::vector<std::string> HeaderLines(const std::string& output) {
  std::vector<std::string> found;
  for (const std::string& l : SplitLines(output)) {
    if (l.rfind(M(MsgPhysicalDisk), 0) == 0 || l.rfind(M(MsgSataPort), 0) == 0 ||
        l.rfind(M(MsgControllerPci), 0) == 0) {
      found.push_back(l.substr(0, l.find(" : ") == std::string::npos ? l.size() : l.find(" : ")));
    }
  }
  return found;
}

// The IDE drives first (0 and 1 on the primary channel; the other fixed
// positions have no controller), then the SATA drives from 8 on: no
// native channel takes the numbers between.
TEST(SataProgram, SataDrivesFollowTheIdePositions) {
  const RunResult r = RunProgram(PcWithAhci(), {"/A"});
  EXPECT_EQ(r.exit_code, 0);
  const std::string sata = M(MsgSataPort);
  const std::string pci = " (PCI 00:02.0 8086h:2922h, AHCI 1.0), " + InThisBuild("1.5", "1,5") +
                          " Gb/s";
  const std::string disk = M(MsgPhysicalDisk);
  EXPECT_EQ(HeaderLines(r.output),
            (std::vector<std::string>{
                disk + "0", disk + "1",
                // The French line has " : " before its ports: the header is cut there.
                M(MsgControllerPci) + "00:02.0 8086h:2922h, SATA AHCI" + InThisBuild(": 6 ports, 2 in use", ""),
                sata + "0" + pci, disk + "8", sata + "3" + pci, disk + "9"}));
  EXPECT_EQ(r.ahci_commands, (std::vector<uint8_t>{0xEC, 0xA1}));
  EXPECT_EQ(r.not_as_found, std::vector<std::string>{});
}

// Native PCI IDE channels take disks 8 to 11: the SATA drives come after.
TEST(SataProgram, SataDrivesFollowTheNativeChannels) {
  MachineConfig m = LoadMachineFile(Machines() / "every-channel.json");
  m.ahci = PcWithAhci().ahci;
  m.ahci->device = 0x1F;
  m.ahci->function = 0;
  const RunResult r = RunProgram(m, {"/A"});
  const std::vector<std::string> headers = HeaderLines(r.output);
  ASSERT_GE(headers.size(), 5u);
  const size_t last = headers.size() - 1;
  EXPECT_EQ(headers[last - 4].rfind(M(MsgControllerPci) + "00:1F.0", 0), 0u) << headers[last - 4];
  EXPECT_EQ(headers[last - 2], M(MsgPhysicalDisk) + "12");
  EXPECT_EQ(headers[last], M(MsgPhysicalDisk) + "13");
  EXPECT_NE(std::find(headers.begin(), headers.end(), M(MsgPhysicalDisk) + "11"), headers.end());
  EXPECT_EQ(r.not_as_found, std::vector<std::string>{});
}

// A memory manager holds the processor in virtual-8086 mode: one line for
// the controller, nothing written, and the IDE report as without it.
TEST(SataProgram, Virtual8086LeavesTheRestAlone) {
  MachineConfig m = PcWithAhci();
  m.v86 = true;
  const RunResult r = RunProgram(m, {"/A"});
  EXPECT_NE(r.output.find(M(MsgControllerPci) + "00:02.0 8086h:2922h" +
                          ", SATA AHCI" + M(MsgNotRead) +
                          "\r\n" + M(MsgAhciVirtual8086) + "\r\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.physical_accesses, 0u);
  EXPECT_EQ(r.not_as_found, std::vector<std::string>{});
  EXPECT_EQ(r.exit_code, 0);
}

// The machine file of q35: both builds read all three drives and leave
// every port as found, A20 off again when it was off.
TEST(SataProgram, Q35MachineFile) {
  for (bool a20 : {true, false}) {
    MachineConfig m = LoadMachineFile(Machines() / "q35-ahci.json");
    m.a20 = a20;
    const RunResult r = RunProgram(m, {"/A", "/X"});
    EXPECT_EQ(r.exit_code, 0);
    // The 3 TiB disk has the host protected area feature: /X asks for its
    // native maximum (27h, 48-bit), which this drive refuses without a line.
    EXPECT_EQ(r.ahci_commands, (std::vector<uint8_t>{0xEC, 0xA1, 0xEC, 0x27}));
    EXPECT_NE(r.output.find(M(MsgPhysicalDisk) + "10 : " + M(MsgIdentDone)), std::string::npos);
    EXPECT_EQ(r.not_as_found, std::vector<std::string>{});
    for (const std::string& l : SplitLines(r.output)) EXPECT_LE(l.size(), 79u) << l;
  }
}

}  // namespace

namespace {

// SMART over a SATA port: the same reads, the same section as on an
// IDE channel for the same drive, and the port back in place after each.
TEST(SataProgram, SmartOverASataPort) {
  const MachineConfig ide = LoadMachineFile(Machines() / "qemu-smart.json");
  MachineConfig sata = DefaultMachine();
  sata.controller = false;
  sata.master.reset();
  sata.ahci = AhciConfig{};
  sata.ahci->ports = {AhciPortConfig{.drive = *ide.master}};
  for (const char* listing : {"", "/L512"}) {
    SCOPED_TRACE(listing);
    std::vector<std::string> args = {"/S"};
    if (*listing != '\0') args.push_back(listing);
    const RunResult on_ide = RunProgram(ide, args);
    args.push_back("/A");
    const RunResult on_sata = RunProgram(sata, args);
    // From the drive's header line to the end of its report.
    const std::string header = M(MsgPhysicalDisk);
    const size_t ide_at = on_ide.output.find(header);
    const size_t sata_at = on_sata.output.find(header);
    ASSERT_NE(ide_at, std::string::npos);
    ASSERT_NE(sata_at, std::string::npos) << on_sata.output;
    std::string ide_part = on_ide.output.substr(on_ide.output.find(" : ", ide_at) + 3);
    std::string sata_part = on_sata.output.substr(on_sata.output.find(" : ", sata_at) + 3);
    // The IDE run goes on with the speed line, or with the absent slave;
    // the SATA run with the line saying the speed cannot be timed there,
    // or with the overview.
    ide_part = ide_part.substr(0, std::min(ide_part.find(M(MsgSpeed)), ide_part.find("\r\n\r\n" + header)));
    sata_part = sata_part.substr(0, std::min(sata_part.find(M(MsgSpeed)), sata_part.find(Overview(""))));
    if (*listing != '\0') ide_part += "\r\n";
    EXPECT_EQ(sata_part, ide_part) << "SATA:\n" << sata_part << "IDE:\n" << ide_part;
    // IDENTIFY, then the three reads, and without /L both logs (QEMU says
    // it logs errors).
    EXPECT_EQ(on_sata.ahci_commands.size(), *listing != '\0' ? 4u : 6u);
    EXPECT_EQ(on_sata.not_as_found, std::vector<std::string>{});
  }
}

// The register block of a 32-port HBA is 1100h bytes: ports 30 and 31
// lie past its first 4 KiB and answer as the others do.
TEST(SataProgram, ThePortsPastTheFirst4KiBOfA32PortController) {
  MachineConfig m = DefaultMachine();
  m.ahci = AhciConfig{};
  m.ahci->ports.resize(32);
  m.ahci->ports[29] = AhciPortConfig{.drive = ExampleDrive()};
  m.ahci->ports[31] = AhciPortConfig{.drive = ExampleDrive(), .link_generation = 3};
  const RunResult r = RunProgram(m, {"/A"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.not_as_found, std::vector<std::string>{});
  const std::string output = r.output;
  EXPECT_NE(output.find(": 32" + M(MsgPortsImplemented) + "2" + M(MsgPortsInUse)), std::string::npos) << output;
  for (const std::string& port : {std::string("29"), std::string("31")}) {
    const size_t at = output.find(PortStart(std::stoi(port)));
    ASSERT_NE(at, std::string::npos) << output;
    const std::string report = output.substr(at);
    EXPECT_NE(report.find(M(MsgIdentDone)), std::string::npos) << report.substr(0, 200);
    EXPECT_NE(report.find("EXAMPLE DRIVE 540A"), std::string::npos);
  }
  EXPECT_NE(output.find(PortStart(31)), std::string::npos);
  EXPECT_NE(output.find(M(MsgLink60)), std::string::npos) << "port 31's own link rate";
  EXPECT_EQ(std::count(r.ahci_commands.begin(), r.ahci_commands.end(), 0xEC), 2);
}

// Machine files with the port states a BIOS or a device can leave: each
// port gets its line, only the free disk is sent a command, and every
// port is as it was at the end. CAP.NP claims 8 ports where PI has 5;
// the ports PI leaves out are not looked at.
TEST(SataProgram, PortStatesFromTheMachineFile) {
  const MachineConfig m = LoadMachineFile(Machines() / "ahci-port-states.json");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"/A"}, {"/A", "/S"}, {"/A", "/X"}}) {
    SCOPED_TRACE(args.back());
    const RunResult r = RunProgram(m, args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.not_as_found, std::vector<std::string>{});
    const std::string& out = r.output;
    EXPECT_NE(out.find(M(MsgPortsColon) + "5" + M(MsgPortsImplemented) + "4" + M(MsgPortsInUse) + "\r\n"),
              std::string::npos)
        << out;
    const auto port = [&](int n) {
      const size_t at = out.find(PortStart(n));
      EXPECT_NE(at, std::string::npos) << "port " << n;
      const size_t line_end = out.find("\r\n", at);
      return at == std::string::npos ? std::string() : out.substr(line_end + 2);
    };
    EXPECT_EQ(port(0).rfind(Header(8) + M(MsgIdentDone), 0), 0u);
    EXPECT_EQ(port(1).rfind(M(MsgPortInUseByBios) + "\r\n", 0), 0u);
    EXPECT_EQ(port(2).rfind(Header(9) + M(MsgPortBusy) + "\r\n", 0), 0u);
    EXPECT_EQ(port(3).rfind(M(MsgUnknownDevice) + "\r\n", 0), 0u);
    for (int n = 4; n < 8; ++n) {
      EXPECT_EQ(out.find(PortStart(n)), std::string::npos) << n;
    }
    EXPECT_EQ(std::count(r.ahci_commands.begin(), r.ahci_commands.end(), 0xEC), 1);
  }
}

// PI 0: the controller has no port to look at, whatever its ports hold.
TEST(SataProgram, NoPortImplemented) {
  const RunResult r = RunProgram(LoadMachineFile(Machines() / "ahci-no-ports.json"), {"/A"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.output.find(M(MsgPortsColon) + "0" + M(MsgPortsImplemented) + "0" + M(MsgPortsInUse) + "\r\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find(M(MsgSataPort)), std::string::npos);
  EXPECT_TRUE(r.ahci_commands.empty());
  EXPECT_EQ(r.not_as_found, std::vector<std::string>{});
}

// A controller whose ports never answer: three run out their 5 s bound,
// then the rest of the controller stands in one line and is not tried.
// The run's length is read from the simulated clock.
TEST(SataProgram, AfterThreePortsGiveNoAnswerTheRestAreSkipped) {
  struct Case {
    int stuck;         // ports, from port 0, whose drive stays busy
    int ports;         // ports with a drive
    bool skipped;      // the line of the skipped ports is printed
    int no_answers;    // "no answer." lines
    int identified;    // drives reported
  };
  const Case cases[] = {
      {30, 30, true, 3, 0},  // every port stuck: 15 s, not 150 s
      {3, 4, true, 3, 0},    // the fourth port is skipped although it would answer
      {3, 3, false, 3, 0},   // nothing left to skip
      {2, 4, false, 2, 2},   // two time-outs: the others are read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stuck << " stuck of " << c.ports);
    MachineConfig m = DefaultMachine();
    m.ahci = AhciConfig{};
    m.ahci->ports.resize(32);
    for (int n = 0; n < c.ports; ++n) {
      AhciPortConfig port{.drive = ExampleDrive()};
      port.drive.faults.busy_stuck = n < c.stuck;
      m.ahci->ports[n] = port;
    }
    const RunResult r = RunProgram(m, {"/A"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.not_as_found, std::vector<std::string>{});
    const std::vector<std::string> lines = SplitLines(r.output);
    const auto count = [&](const std::string& text) {
      return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
      }));
    };
    EXPECT_EQ(count(M(MsgColon) + M(MsgNoAnswer)), c.no_answers);
    EXPECT_EQ(count(M(MsgOtherPortsSkipped)), c.skipped ? 1 : 0);
    EXPECT_EQ(count(M(MsgIdentDone)), 1 + c.identified) << "the primary's master and the SATA disks read";
    EXPECT_EQ(static_cast<int>(r.ahci_commands.size()), c.no_answers + c.identified);
    if (c.skipped) {
      // The line follows the third port's, apart from it by one empty line.
      const std::string third = PortStart(2);
      const size_t at = r.output.find(M(MsgNoAnswer) + "\r\n\r\n" + M(MsgOtherPortsSkipped) + "\r\n",
                                      r.output.find(third));
      EXPECT_NE(at, std::string::npos) << r.output;
      EXPECT_EQ(r.output.find(PortStart(3)), std::string::npos);
    }
    // Three bounds of 5 s, and the primary's drive with its speed: well
    // under what a fourth bound would add.
    EXPECT_GE(r.duration, 5 * kSimUnitsPerSecond * c.no_answers);
    EXPECT_LT(r.duration, (5 * c.no_answers + 4) * kSimUnitsPerSecond);
  }
}

// A failed write that ends the French build in the middle of an AHCI
// controller's report (its runtime error) still leaves the A20 gate as it
// was found; the English build carries on and ends as usual.
TEST(SataProgram, AFailedWriteDuringTheControllersReportLeavesA20AsFound) {
  MachineConfig m = DefaultMachine();
  m.a20 = false;
  m.ahci = AhciConfig{};
  m.ahci->ports = {AhciPortConfig{.drive = ExampleDrive()}};
  const RunResult whole = RunProgram(m, {"/A"});
  const size_t port = whole.output.find(PortStart(0));
  ASSERT_NE(port, std::string::npos) << whole.output;
  const RunResult r = RunProgram(m, {"/A"}, ConsoleOptions{.is_device = false, .fail_after = port + 10});
  EXPECT_EQ(r.exit_code, 101);
  EXPECT_EQ(r.not_as_found, std::vector<std::string>{});
  if (kFrenchBuild) {
    EXPECT_NE(r.output.find("Runtime error 101 at "), std::string::npos) << r.output;
  } else {
    EXPECT_EQ(r.output, whole.output.substr(0, port + 10));
  }
}

}  // namespace
