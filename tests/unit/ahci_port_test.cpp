// The AHCI port driver (hw/ahci.h) on the simulated HBA: each way a
// borrowed port can go, and that the port is back as the BIOS left it
// afterwards, its engine running. The memory guard checks every write.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hw/ahci.h"
#include "platform/sim/sim_platform.h"
#include "sim/config/machine_config.h"
#include "sim/machine/machine.h"

namespace {

DriveConfig Disk() { return ExampleDrive(); }

DriveConfig Packet() {
  DriveConfig d = ExampleDrive();
  d.packet = true;
  d.identify[0] = 0x85C0;  // ATAPI, removable, CD/DVD
  return d;
}

MachineConfig WithPort(std::optional<AhciPortConfig> port) {
  MachineConfig m = DefaultMachine();
  m.ahci = AhciConfig{};
  m.ahci->ports = {port, std::nullopt};
  return m;
}

PciFunction FunctionOf(const MachineConfig& m) {
  const AhciConfig& a = *m.ahci;
  return PciFunction{a.bus,    a.device, a.function, a.vendor_id,         a.device_id,
                     0x01,     0x06,     0x01,       a.command,           {0, 0, 0, 0, 0xC041, a.abar}};
}

constexpr TaskFile kIdentify = {0xEC, 0, 0, 0, 0, 0, 0xA0};
constexpr TaskFile kIdentifyPacket = {0xA1, 0, 0, 0, 0, 0, 0xA0};

struct CommandCase {
  const char* name;
  AhciPortConfig port;
  TaskFile task;
  CommandOutcome outcome;
  uint8_t status, error, lba_mid, lba_high;
  uint16_t words;
  double min_seconds;  // the run lasts at least this long (a time-out)
};

AhciPortConfig Port(DriveConfig d) { return AhciPortConfig{.drive = d}; }

AhciPortConfig Hanging() {
  AhciPortConfig p = Port(Disk());
  p.drive.faults.busy_stuck = true;
  return p;
}

AhciPortConfig Refusing() {
  AhciPortConfig p = Port(Disk());
  p.drive.faults.error_during_identify = 0x04;
  return p;
}

AhciPortConfig Stuck() {
  AhciPortConfig p = Port(Disk());
  p.will_not_stop = true;
  return p;
}

class AhciCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(AhciCommand, EndsAsExpectedAndLeavesThePortAsFound) {
  const CommandCase& c = GetParam();
  const MachineConfig config = WithPort(c.port);
  Machine machine(config);
  InstalledMachine installed(machine);
  AhciHost host{};
  ASSERT_EQ(AhciOpen(FunctionOf(config), host), kAhciUsable);
  EXPECT_EQ(host.ports_implemented, 3u);
  EXPECT_EQ(host.version, 0x00010000u);
  const AhciPortState state = AhciProbePort(host, 0);
  EXPECT_EQ(state.kind, c.port.drive.packet ? kAhciPortPacket : kAhciPortDisk);
  EXPECT_EQ(state.link_generation, 1);

  IdentifyBlock block{};
  const SimTime start = machine.Now();
  const CommandResult r = SendDataInCommand(SataPort{host.abar, 0}, c.task, block);
  AhciClose();
  EXPECT_EQ(r.outcome, c.outcome);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.error, c.error);
  EXPECT_EQ(r.lba_mid, c.lba_mid);
  EXPECT_EQ(r.lba_high, c.lba_high);
  EXPECT_EQ(r.words, c.words);
  EXPECT_GE(machine.Now() - start, static_cast<SimTime>(c.min_seconds * kSimUnitsPerSecond));
  if (c.words == 256) {
    for (unsigned i = 0; i < 256; ++i) ASSERT_EQ(block.words[i], c.port.drive.identify[i]) << i;
  } else {
    for (unsigned i = 0; i < 256; ++i) ASSERT_EQ(block.words[i], 0) << i;
  }
  EXPECT_EQ(machine.ahci()->DifferencesFromStart(machine.Now()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AhciCommand,
    testing::Values(
        CommandCase{"disk", Port(Disk()), kIdentify, kIdentified, 0x50, 0, 0, 0, 256, 0},
        CommandCase{"packet_device", Port(Packet()), kIdentifyPacket, kIdentified, 0x50, 0, 0, 0,
                    256, 0},
        // IDENTIFY DEVICE on a packet device: aborted (no DSC), its
        // signature in the FIS.
        CommandCase{"packet_refuses_identify", Port(Packet()), kIdentify, kErrorDuring, 0x41,
                    0x04, 0x14, 0xEB, 0, 0},
        CommandCase{"task_file_error", Refusing(), kIdentify, kErrorDuring, 0x51, 0x04, 0, 0,
                    0, 0},
        CommandCase{"command_times_out", Hanging(), kIdentify, kNoAnswer, 0x80, 0, 0, 0, 0, 5.0},
        // The engine never stops: only PxCMD was written, and put back.
        CommandCase{"port_will_not_stop", Stuck(), kIdentify, kPortBusy, 0, 0, 0, 0, 0, 0.5}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST(AhciPort, EmptyAndBiosPortsAreNotTouched) {
  AhciPortConfig busy = Port(Disk());
  busy.busy_with_bios = true;
  MachineConfig config = WithPort(busy);
  config.ahci->ports.push_back(AhciPortConfig{.drive = Packet(), .link_generation = 3});
  Machine machine(config);
  InstalledMachine installed(machine);
  AhciHost host{};
  ASSERT_EQ(AhciOpen(FunctionOf(config), host), kAhciUsable);
  EXPECT_EQ(AhciProbePort(host, 0).kind, kAhciPortInUse);
  EXPECT_EQ(AhciProbePort(host, 1).kind, kAhciPortEmpty);
  const AhciPortState cd = AhciProbePort(host, 2);
  EXPECT_EQ(cd.kind, kAhciPortPacket);
  EXPECT_EQ(cd.link_generation, 3);
  AhciClose();
  EXPECT_TRUE(machine.ahci()->Commands().empty());
  EXPECT_EQ(machine.ahci()->DifferencesFromStart(machine.Now()), std::vector<std::string>{});
}

struct RefusalCase {
  const char* name;
  void (*change)(MachineConfig&);
  AhciRefusal refusal;
};

class AhciRefused : public testing::TestWithParam<RefusalCase> {};

TEST_P(AhciRefused, WritesNothing) {
  MachineConfig config = WithPort(Port(Disk()));
  GetParam().change(config);
  Machine machine(config);
  InstalledMachine installed(machine);
  AhciHost host{};
  EXPECT_EQ(AhciOpen(FunctionOf(config), host), GetParam().refusal);
  EXPECT_TRUE(machine.memory().a20() == config.a20);
  EXPECT_EQ(machine.ahci()->DifferencesFromStart(machine.Now()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AhciRefused,
    testing::Values(
        RefusalCase{"virtual_8086", [](MachineConfig& m) { m.v86 = true; }, kAhciVirtual8086},
        RefusalCase{"not_in_ahci_mode", [](MachineConfig& m) { m.ahci->ahci_enabled = false; },
                    kAhciNotInAhciMode},
        RefusalCase{"not_in_ahci_mode_a20_off",
                    [](MachineConfig& m) {
                      m.ahci->ahci_enabled = false;
                      m.a20 = false;
                    },
                    kAhciNotInAhciMode},
        RefusalCase{"memory_space_off", [](MachineConfig& m) { m.ahci->command = 0x0005; },
                    kAhciMemoryDisabled},
        RefusalCase{"bus_master_off", [](MachineConfig& m) { m.ahci->command = 0x0003; },
                    kAhciMemoryDisabled},
        RefusalCase{"io_bar", [](MachineConfig& m) { m.ahci->abar = 0xC041; }, kAhciNoMemoryBar},
        RefusalCase{"zero_bar", [](MachineConfig& m) { m.ahci->abar = 0; }, kAhciNoMemoryBar}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// With A20 off the HBA's registers at FEBFF000h would read at FEAFF000h:
// the driver turns A20 on for the run and off again at the end.
TEST(AhciPort, A20IsTurnedOnForTheRunAndOffAfter) {
  MachineConfig config = WithPort(Port(Disk()));
  config.a20 = false;
  Machine machine(config);
  InstalledMachine installed(machine);
  AhciHost host{};
  ASSERT_EQ(AhciOpen(FunctionOf(config), host), kAhciUsable);
  EXPECT_TRUE(machine.memory().a20());
  IdentifyBlock block{};
  EXPECT_EQ(SendDataInCommand(SataPort{host.abar, 0}, kIdentify, block).outcome, kIdentified);
  AhciClose();
  EXPECT_FALSE(machine.memory().a20());
  EXPECT_EQ(machine.ahci()->DifferencesFromStart(machine.Now()), std::vector<std::string>{});
}

}  // namespace
