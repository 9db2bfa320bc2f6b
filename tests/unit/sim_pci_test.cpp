// The simulated PC's bus: the PCI host bridge's configuration mechanism #1
// over the machine's functions, the native channels at their BARs, the
// ISA channels at the tertiary and quaternary positions, and the PCI
// scan of the program on it.
#include <gtest/gtest.h>

#include <vector>

#include "hw/pci.h"
#include "platform/sim/sim_platform.h"
#include "sim/machine/machine.h"

namespace {

constexpr uint32_t Address(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) {
  return 0x80000000u | bus << 16 | device << 11 | function << 8 | reg;
}

PciFunctionConfig NativeIde(uint8_t device, bool io_enabled = true) {
  PciFunctionConfig f;
  f.device = device;
  f.vendor_id = 0x105A;
  f.device_id = 0x4D69;
  f.class_code = 0x01;
  f.subclass = 0x01;
  f.prog_if = 0x85;
  f.io_enabled = io_enabled;
  f.channels = {PciChannelConfig{0xC000, 0xC402, ExampleDrive(), std::nullopt},
                PciChannelConfig{0xD000, 0xD402, std::nullopt, ExampleDrive()}};
  return f;
}

MachineConfig WithPci(std::vector<PciFunctionConfig> functions) {
  MachineConfig m = DefaultMachine();
  m.pci = functions;
  return m;
}

uint32_t Config(Machine& m, uint32_t address) {
  m.OutDword(0xCF8, address);
  return m.InDword(0xCFC);
}

TEST(SimPci, ConfigurationSpaceOfAFunction) {
  Machine m(WithPci({NativeIde(5)}));
  EXPECT_EQ(Config(m, Address(0, 5, 0, 0x00)), 0x4D69105Au);
  EXPECT_EQ(Config(m, Address(0, 5, 0, 0x04)), 0x00000001u);  // I/O decoded
  EXPECT_EQ(Config(m, Address(0, 5, 0, 0x08)), 0x01018500u);
  EXPECT_EQ(Config(m, Address(0, 5, 0, 0x0C)), 0u);  // header type 0, one function
  // BAR0-BAR3: command blocks, and control blocks 2 below each control port.
  const uint32_t bars[] = {0xC001, 0xC401, 0xD001, 0xD401, 0, 0};
  for (uint8_t i = 0; i < 6; ++i) EXPECT_EQ(Config(m, Address(0, 5, 0, 0x10 + 4 * i)), bars[i]) << int(i);
  // The low two bits of the register number are not part of it.
  EXPECT_EQ(Config(m, Address(0, 5, 0, 0x02)), 0x4D69105Au);
  // The host bridge stands at 00:00.0; an empty slot reads all ones.
  EXPECT_EQ(Config(m, Address(0, 0, 0, 0x00)), 0x12378086u);
  EXPECT_EQ(Config(m, Address(0, 0, 0, 0x08)) >> 8, 0x060000u);
  EXPECT_EQ(Config(m, Address(0, 6, 0, 0x00)), 0xFFFFFFFFu);
  EXPECT_EQ(Config(m, Address(1, 5, 0, 0x00)), 0xFFFFFFFFu);
  // Without the enable bit the data register reads all ones.
  EXPECT_EQ(Config(m, Address(0, 5, 0, 0) & 0x7FFFFFFF), 0xFFFFFFFFu);
  // The address register reads back; narrower reads of the data register
  // give its bytes.
  m.OutDword(0xCF8, Address(0, 5, 0, 0));
  EXPECT_EQ(m.InDword(0xCF8), Address(0, 5, 0, 0));
  EXPECT_EQ(m.InByte(0xCFE), 0x69);
  EXPECT_EQ(m.InWord(0xCFC), 0x105A);
}

TEST(SimPci, MultiFunctionDevicesAndWritesThatChangeNothing) {
  PciFunctionConfig isa;
  isa.device = 1;
  isa.vendor_id = 0x8086;
  isa.device_id = 0x7000;
  isa.class_code = 0x06;
  isa.subclass = 0x01;
  PciFunctionConfig ide = isa;
  ide.function = 1;
  ide.device_id = 0x7010;
  ide.class_code = 0x01;
  ide.subclass = 0x01;
  ide.prog_if = 0x80;
  Machine m(WithPci({isa, ide}));
  EXPECT_EQ(Config(m, Address(0, 1, 0, 0x0C)) >> 16 & 0xFF, 0x80u);
  EXPECT_EQ(Config(m, Address(0, 1, 1, 0x0C)) >> 16 & 0xFF, 0x00u);
  EXPECT_EQ(Config(m, Address(0, 1, 1, 0x10)), 0u) << "compatibility mode: no BAR";
  m.OutDword(0xCFC, 0xFFFFFFFF);
  m.OutByte(0xCF9, 0x06);
  EXPECT_EQ(m.pci()->ConfigWrites(), 1u);
  EXPECT_EQ(m.pci()->NarrowAddressWrites(), 1u);
  EXPECT_EQ(Config(m, Address(0, 1, 1, 0x00)), 0x70108086u);
}

TEST(SimPci, NoPciWithoutTheKey) {
  Machine m(DefaultMachine());
  EXPECT_EQ(m.pci(), nullptr);
  EXPECT_EQ(Config(m, Address(0, 0, 0, 0)), 0xFFFFFFFFu);
  uint8_t mechanisms = 0, last_bus = 0;
  EXPECT_FALSE(m.PciBiosPresent(mechanisms, last_bus));
  Machine with(WithPci({}));
  EXPECT_TRUE(with.PciBiosPresent(mechanisms, last_bus));
  EXPECT_EQ(mechanisms, 0x01);
  EXPECT_EQ(last_bus, 0);
}

// The native channels answer at their BARs' ports only while the function
// decodes I/O; the tertiary channel at 1E8h/3EEh.
TEST(SimPci, ChannelsWhereverTheBusPutsThem) {
  MachineConfig config = WithPci({NativeIde(5)});
  config.tertiary = ChannelConfig{.controller = true, .master = ExampleDrive(), .slave = {}};
  Machine m(config);
  EXPECT_EQ(m.InByte(0xC007), 0x50);
  EXPECT_EQ(m.InByte(0xC402), 0x50);  // alternate status
  EXPECT_EQ(m.InByte(0xD007), 0x00) << "master absent: the slave answers 0";
  EXPECT_EQ(m.InByte(0xC400), 0xFF) << "the control block's other ports decode nothing";
  EXPECT_EQ(m.InByte(0x1EF), 0x50);
  EXPECT_EQ(m.InByte(0x3EE), 0x50);
  EXPECT_EQ(m.InByte(0x16F), 0xFF);
  m.OutByte(0x3EE, 0x06);
  EXPECT_TRUE(m.tertiary().InterruptsMasked());
  EXPECT_TRUE(m.tertiary().ResetHeld());
  EXPECT_FALSE(m.primary().ResetHeld());
  Machine off(WithPci({NativeIde(5, false)}));
  EXPECT_EQ(off.InByte(0xC007), 0xFF);
  EXPECT_TRUE(off.native_channels().empty());
}

// The program's scan on the simulated bus: the mass-storage functions,
// in order, functions 1-7 of a multi-function device only.
TEST(SimPci, ScanKeepsTheMassStorageFunctions) {
  PciFunctionConfig isa;
  isa.device = 1;
  isa.class_code = 0x06;
  isa.vendor_id = 0x8086;
  PciFunctionConfig ide = isa;
  ide.function = 1;
  ide.class_code = 0x01;
  ide.subclass = 0x01;
  ide.prog_if = 0x80;
  PciFunctionConfig nvme;
  nvme.bus = 2;
  nvme.device = 0;
  nvme.vendor_id = 0x144D;
  nvme.device_id = 0xA808;
  nvme.class_code = 0x01;
  nvme.subclass = 0x08;
  nvme.prog_if = 0x02;
  Machine m(WithPci({isa, ide, NativeIde(5), nvme}));
  InstalledMachine installed(m);
  StorageFunctions found{};
  ScanStorageFunctions(found);
  EXPECT_TRUE(found.pci_present);
  ASSERT_EQ(found.count, 3);
  EXPECT_EQ(found.functions[0].device, 1);
  EXPECT_EQ(found.functions[0].function, 1);
  EXPECT_EQ(found.functions[1].device, 5);
  EXPECT_EQ(found.functions[1].bars[2], 0xD001u);
  EXPECT_EQ(found.functions[1].command, 0x0001);
  EXPECT_EQ(found.functions[2].bus, 2);
  EXPECT_EQ(found.functions[2].subclass, 0x08);
  // Buses 0 to 2, 32 devices each: the IDs of function 0 (96 reads); the
  // header type of the four devices there (4); the IDs of functions 1-7
  // of the multi-function one (7); the class of the five functions (5);
  // the command register and six BARs of the three kept (21).
  EXPECT_EQ(m.DwordReads(0xCFC), 96u + 4u + 7u + 5u + 21u);
  EXPECT_EQ(m.PciBiosCalls(), 1u);
  EXPECT_EQ(m.InDword(0xCF8), 0u) << "the address register as it was found";
}

}  // namespace
