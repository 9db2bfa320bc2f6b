// The no-harm check of the simulated back end: the writes the program may
// make pass, every other one stops the process with a message.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "hw/platform.h"
#include "platform/sim/port_guard.h"
#include "platform/sim/sim_platform.h"
#include "sim/config/machine_config.h"
#include "sim/machine/machine.h"

namespace {

TEST(PortGuard, OnlyTheProgramsOwnWritesArePermitted) {
  struct Permitted {
    uint16_t port;
    std::vector<uint8_t> values;
  };
  const Permitted permitted[] = {
      // Device control: SRST set and cleared, HOB set for a 48-bit answer's
      // high bytes. The drive/head register: CHS or LBA form.
      {0x43, {0x34, 0x04}},  {0x40, {0x00}}, {0x3F6, {0x04, 0x00, 0x80}}, {0x1F6, {0xA0, 0xB0, 0xE0, 0xF0}},
      {0x376, {0x04, 0x00, 0x80}}, {0x176, {0xA0, 0xB0, 0xE0, 0xF0}},
      // The commands that need no parameter: the identifies, READ NATIVE MAX
      // ADDRESS and its EXT form.
      {0x1F7, {0xEC, 0xA1, 0xF8, 0x27}}, {0x177, {0xEC, 0xA1, 0xF8, 0x27}},
      // The SMART reads' subcommands (READ LOG among them), one log sector
      // and its address, the key, the overlay's IDENTIFY, and the zeros an
      // LBA command's task file holds; SMART and the overlay command need
      // their values written first.
      {0x1F1, {0xD0, 0xD1, 0xDA, 0xD5, 0xC2, 0x00}}, {0x1F2, {0x00, 0x01}}, {0x1F3, {0x00, 0x01, 0x06}},
      {0x1F4, {0x4F, 0x00}}, {0x1F5, {0xC2, 0x00}},
      {0x171, {0xD0, 0xD1, 0xDA, 0xD5, 0xC2, 0x00}}, {0x172, {0x00, 0x01}}, {0x173, {0x00, 0x01, 0x06}},
      {0x174, {0x4F, 0x00}}, {0x175, {0xC2, 0x00}},
  };
  // Every value on the ports the program uses, and on the ports around them.
  for (uint16_t port : {0x40, 0x41, 0x42, 0x43, 0x1F0, 0x1F1, 0x1F2, 0x1F3, 0x1F4, 0x1F5, 0x1F6,
                        0x1F7, 0x3F6, 0x3F7, 0x170, 0x171, 0x172, 0x173, 0x174, 0x175, 0x176,
                        0x177, 0x376, 0x377, 0x3F0, 0x370}) {
    for (unsigned v = 0; v < 256; ++v) {
      bool expected = false;
      for (const Permitted& p : permitted) {
        if (p.port != port) continue;
        for (uint8_t allowed : p.values) expected = expected || allowed == v;
      }
      EXPECT_EQ(IsPermittedProgramWrite(port, static_cast<uint8_t>(v)), expected)
          << "port " << port << " value " << v;
    }
  }
}

// Writes in order on one guard; the last one is the write asked about.
bool PermitsAfter(std::initializer_list<std::pair<uint16_t, uint8_t>> writes) {
  PortGuard guard;
  const auto* last = writes.end() - 1;
  for (const auto* w = writes.begin(); w != last; ++w) {
    EXPECT_TRUE(guard.Permits(w->first, w->second)) << "port " << w->first << " value " << int{w->second};
    guard.Record(w->first, w->second);
  }
  return guard.Permits(last->first, last->second);
}

TEST(PortGuard, SmartIsPermittedOnlyAsOneOfTheThreeReadsWithItsKeyJustWritten) {
  for (const uint8_t read : {0xD0, 0xD1, 0xDA}) {
    EXPECT_TRUE(PermitsAfter({{0x1F1, read}, {0x1F4, 0x4F}, {0x1F5, 0xC2}, {0x1F6, 0xA0}, {0x1F7, 0xB0}}));
    EXPECT_TRUE(PermitsAfter({{0x175, 0xC2}, {0x174, 0x4F}, {0x171, read}, {0x177, 0xB0}}));
  }
  // Enable, disable, save, the offline and self-tests: their subcommand
  // cannot even be written.
  for (const uint8_t changes : {0xD2, 0xD3, 0xD4, 0xD6, 0xD8, 0xD9}) {
    EXPECT_FALSE(IsPermittedProgramWrite(0x1F1, changes)) << int{changes};
    EXPECT_FALSE(IsPermittedAtaCommand(0xB0, changes, 0x4F, 0xC2)) << int{changes};
  }
  EXPECT_FALSE(PermitsAfter({{0x1F1, 0xD0}, {0x1F4, 0x4F}, {0x1F7, 0xB0}})) << "no LBA high";
  EXPECT_FALSE(PermitsAfter({{0x1F4, 0x4F}, {0x1F5, 0xC2}, {0x1F7, 0xB0}})) << "no subcommand";
  EXPECT_FALSE(PermitsAfter({{0x171, 0xD0}, {0x174, 0x4F}, {0x175, 0xC2}, {0x1F7, 0xB0}}))
      << "the key written to the other channel";
  EXPECT_FALSE(PermitsAfter({{0x1F1, 0xDA}, {0x1F4, 0x4F}, {0x1F5, 0xC2}, {0x1F7, 0xB0}, {0x1F7, 0xB0}}))
      << "a second command with the registers the first one left to the drive";
  EXPECT_FALSE(PermitsAfter({{0x1F1, 0xD0}, {0x1F4, 0x4F}, {0x1F5, 0xC2}, {0x3F6, 0x04}, {0x3F6, 0x00},
                             {0x1F7, 0xB0}}))
      << "a reset in between";
  EXPECT_FALSE(IsPermittedAtaCommand(0xB0, 0xD0, 0x00, 0x00));
  EXPECT_TRUE(IsPermittedAtaCommand(0xEC, 0x00, 0x00, 0x00));
  EXPECT_FALSE(IsPermittedAtaCommand(0x25, 0x00, 0x00, 0x00));  // READ DMA EXT
}

// READ LOG of one sector of the error or self-test log, the native
// maximum in either form, the overlay's IDENTIFY: and nothing that sets.
TEST(PortGuard, LogsNativeMaxAndOverlayAreReadOnly) {
  auto log = [](uint8_t count, uint8_t address) {
    return PermitsAfter({{0x1F1, 0xD5}, {0x1F2, count}, {0x1F3, address}, {0x1F4, 0x4F}, {0x1F5, 0xC2},
                         {0x1F7, 0xB0}});
  };
  EXPECT_TRUE(log(1, 0x01));
  EXPECT_TRUE(log(1, 0x06));
  EXPECT_FALSE(PermitsAfter({{0x1F1, 0xD5}, {0x1F3, 0x06}, {0x1F4, 0x4F}, {0x1F5, 0xC2}, {0x1F7, 0xB0}}))
      << "no sector count";
  EXPECT_FALSE(PermitsAfter({{0x1F1, 0xD0}, {0x1F2, 0x01}, {0x1F4, 0x4F}, {0x1F5, 0xC2}, {0x1F7, 0xB0}}))
      << "READ DATA takes no count";
  for (const uint8_t other : {0x00, 0x02, 0x09, 0x80, 0xE0}) {
    EXPECT_FALSE(IsPermittedAtaCommand(AtaCommandRegisters{0xB0, 0xD5, 1, other, 0x4F, 0xC2})) << int{other};
  }
  EXPECT_FALSE(IsPermittedAtaCommand(AtaCommandRegisters{0xB0, 0xD5, 2, 0x06, 0x4F, 0xC2}));
  // WRITE LOG (D6h) cannot even be written.
  EXPECT_FALSE(IsPermittedProgramWrite(0x1F1, 0xD6));

  EXPECT_TRUE(PermitsAfter({{0x1F6, 0xE0}, {0x1F7, 0xF8}}));
  EXPECT_TRUE(PermitsAfter({{0x1F1, 0x00}, {0x1F2, 0x00}, {0x1F3, 0x00}, {0x1F4, 0x00}, {0x1F5, 0x00},
                            {0x1F6, 0xF0}, {0x1F7, 0x27}, {0x3F6, 0x80}, {0x3F6, 0x00}}));
  // SET MAX ADDRESS and its EXT form.
  EXPECT_FALSE(IsPermittedProgramWrite(0x1F7, 0xF9));
  EXPECT_FALSE(IsPermittedProgramWrite(0x1F7, 0x37));

  EXPECT_TRUE(PermitsAfter({{0x1F1, 0xC2}, {0x1F6, 0xA0}, {0x1F7, 0xB1}}));
  EXPECT_FALSE(PermitsAfter({{0x1F6, 0xA0}, {0x1F7, 0xB1}})) << "no feature";
  // RESTORE, FREEZE LOCK and SET: neither the feature nor the command.
  for (const uint8_t changes : {0xC0, 0xC1, 0xC3}) {
    EXPECT_FALSE(IsPermittedProgramWrite(0x1F1, changes)) << int{changes};
    EXPECT_FALSE(IsPermittedAtaCommand(0xB1, changes, 0x00, 0x00)) << int{changes};
  }
}

TEST(PortGuardDeathTest, AForbiddenWriteEndsTheRun) {
  Machine machine(DefaultMachine());
  InstalledMachine installed(machine);
  PortOutByte(0x1F7, 0xEC);  // IDENTIFY DEVICE: allowed
  EXPECT_DEATH(PortOutByte(0x1F7, 0x30), "forbidden port write by the program: 0x30 to port 0x1F7");
  EXPECT_DEATH(PortOutByte(0x1F0, 0x00), "forbidden port write.*port 0x1F0");
  EXPECT_DEATH(PortOutByte(0x177, 0xA0), "forbidden port write.*0xA0 to port 0x177");
  EXPECT_DEATH(PortOutByte(0x174, 0x14), "forbidden port write.*port 0x174");
  EXPECT_DEATH(PortOutByte(0x43, 0x36), "forbidden port write.*0x36 to port 0x043");
  EXPECT_DEATH(PortOutByte(0x1F1, 0xD8), "forbidden port write.*0xD8 to port 0x1F1");  // SMART ENABLE
  EXPECT_DEATH(PortOutByte(0x1F7, 0xB0), "forbidden port write.*0xB0 to port 0x1F7");
}

// The ISA positions beyond the legacy pair: nIEN stays set in every
// device-control value; the sector count and LBA low registers take the
// register test's two values and the SMART reads' 00h; features and the
// cylinder registers only the SMART reads' subcommands and key (the
// command itself is checked against them when it is written).
TEST(PortGuard, TertiaryAndQuaternaryChannels) {
  struct Permitted {
    uint16_t offset;  // from the command block; 0x200 + 6 for the control register
    std::vector<uint8_t> values;
  };
  // The register test's 55h and AAh; the SMART reads' subcommands, zero
  // sector count and number, and key, as on every channel.
  const Permitted permitted[] = {{0x206, {0x06, 0x02, 0x82}},         {1, {0xD0, 0xD1, 0xDA, 0xD5, 0xC2, 0x00}},
                                 {2, {0x55, 0x00, 0x01}},              {3, {0xAA, 0x00, 0x01, 0x06}},
                                 {4, {0x4F, 0x00}},                    {5, {0xC2, 0x00}},
                                 {6, {0xA0, 0xB0, 0xE0, 0xF0}},        {7, {0xEC, 0xA1, 0xF8, 0x27}}};
  for (uint16_t base : {0x1E8, 0x168}) {
    for (uint16_t offset : {0, 1, 2, 3, 4, 5, 6, 7, 0x206, 0x207}) {
      const uint16_t port = static_cast<uint16_t>(base + offset);
      for (unsigned v = 0; v < 256; ++v) {
        bool expected = false;
        for (const Permitted& p : permitted) {
          if (p.offset != offset) continue;
          for (uint8_t allowed : p.values) expected = expected || allowed == v;
        }
        EXPECT_EQ(IsPermittedProgramWrite(port, static_cast<uint8_t>(v)), expected)
            << "port " << port << " value " << v;
      }
    }
  }
}

// A native channel's ports are known from the machine installed, and only
// while its function decodes I/O.
TEST(PortGuard, NativeChannelsOfTheMachineInstalled) {
  EXPECT_FALSE(IsPermittedProgramWrite(0xC007, 0xEC)) << "no machine installed";
  for (bool io_enabled : {true, false}) {
    MachineConfig config = DefaultMachine();
    PciFunctionConfig f;
    f.class_code = 0x01;
    f.subclass = 0x01;
    f.prog_if = 0x81;
    f.io_enabled = io_enabled;
    f.channels = {PciChannelConfig{0xC000, 0xC402, std::nullopt, std::nullopt}};
    config.pci = std::vector<PciFunctionConfig>{f};
    Machine machine(config);
    InstalledMachine installed(machine);
    EXPECT_EQ(IsPermittedProgramWrite(0xC007, 0xEC), io_enabled);
    EXPECT_EQ(IsPermittedProgramWrite(0xC402, 0x06), io_enabled);
    EXPECT_FALSE(IsPermittedProgramWrite(0xC402, 0x04)) << "nIEN clear";
    EXPECT_FALSE(IsPermittedProgramWrite(0xC002, 0x55)) << "no register test on a PCI channel";
    EXPECT_FALSE(IsPermittedProgramWrite(0xC007, 0x30));
  }
}

// Configuration mechanism #1: whole dwords to the address register only.
TEST(PortGuard, PciConfigurationPorts) {
  for (uint32_t value : {0x80000000u, 0x8000F808u, 0u, 0xFFFFFFFFu}) {
    EXPECT_TRUE(IsPermittedProgramDwordWrite(0xCF8, value)) << value;
  }
  for (uint16_t port : {0xCF9, 0xCFA, 0xCFB, 0xCFC, 0xCFD, 0xCFE, 0xCFF, 0x1F0, 0x1F7}) {
    EXPECT_FALSE(IsPermittedProgramDwordWrite(port, 0x80000000u)) << port;
  }
  for (uint16_t port = 0xCF8; port <= 0xCFF; ++port) {
    for (unsigned v = 0; v < 256; ++v) EXPECT_FALSE(IsPermittedProgramWrite(port, static_cast<uint8_t>(v)));
  }
}

TEST(PortGuardDeathTest, AForbiddenConfigurationWriteEndsTheRun) {
  Machine machine(DefaultMachine());
  InstalledMachine installed(machine);
  PortOutDword(0xCF8, 0x80000000u);  // an address: allowed
  EXPECT_DEATH(PortOutDword(0xCFC, 0x1234), "forbidden port write.*dword 0x00001234 to port 0xCFC");
  EXPECT_DEATH(PortOutByte(0xCF9, 0x06), "forbidden port write.*0x06 to port 0xCF9");
  EXPECT_DEATH(PortOutByte(0x3EE, 0x04), "forbidden port write.*0x04 to port 0x3EE");
}

}  // namespace
