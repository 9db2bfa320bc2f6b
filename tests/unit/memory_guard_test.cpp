// The memory guard (platform/sim/memory_guard.h): which physical-memory
// writes the program may make on a simulated AHCI controller, and that a
// forbidden one ends the run.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hw/physical_memory.h"
#include "platform/sim/memory_guard.h"
#include "platform/sim/sim_platform.h"
#include "sim/machine/machine.h"

namespace {

constexpr uint32_t kAbar = 0xFEBFF000;
constexpr uint32_t kPort0 = kAbar + 0x100;
constexpr uint32_t kPort1 = kAbar + 0x180;
constexpr uint32_t kPort2 = kAbar + 0x200;
constexpr uint32_t kTable = 0x20000;  // where the test puts a command table

// Port 0 a disk, port 1 empty, port 2 a disk the BIOS is using, port 3 a
// disk.
MachineConfig Hba() {
  MachineConfig m = DefaultMachine();
  m.ahci = AhciConfig{};
  AhciPortConfig busy{.drive = ExampleDrive()};
  busy.busy_with_bios = true;
  m.ahci->ports = {AhciPortConfig{.drive = ExampleDrive()}, std::nullopt, busy,
                   AhciPortConfig{.drive = ExampleDrive()}};
  return m;
}

// Port 0 stopped and pointed at a command list whose slot 0 holds a
// Register H2D FIS with this command, features and LBA mid/high: the state
// the program is in just before it sets PxCI.
void Borrow(Machine& m, uint8_t command, uint8_t features, uint8_t mid, uint8_t high) {
  AhciHba& hba = *m.ahci();
  hba.WriteRegister(0x118, 0, m.Now());  // ST and FRE off
  m.Idle(Milliseconds(1));
  hba.WriteRegister(0x100, 0x30000, m.Now());  // CLB
  m.memory().ram().DmaWriteDword(0x30008, kTable);
  const uint8_t fis[16] = {0x27, 0x80, command, features, 0, mid, high, 0xA0};
  m.memory().ram().DmaWrite(kTable, fis, sizeof fis);
}

struct Write {
  const char* name;
  std::function<void(Machine&)> before;  // the state the write comes in
  uint32_t address, value;
  const char* refused;  // a part of the reason; nullptr: permitted
};

void Nothing(Machine&) {}

class MemoryGuard : public testing::TestWithParam<Write> {};

TEST_P(MemoryGuard, PermitsOrRefuses) {
  const Write& w = GetParam();
  Machine machine(Hba());
  w.before(machine);
  const std::string why = ForbiddenMemoryWrite(machine, w.address, w.value);
  if (w.refused == nullptr) {
    EXPECT_EQ(why, "");
  } else {
    EXPECT_NE(why.find(w.refused), std::string::npos) << why;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryGuard,
    testing::Values(
        Write{"port_list_address", Nothing, kPort0 + 0x00, 0x30000, nullptr},
        Write{"stop_the_engine", Nothing, kPort0 + 0x18, 0x0000C010, nullptr},
        Write{"spin_up_bit", Nothing, kPort0 + 0x18, 0x0000C013, "other than ST and FRE"},
        Write{"comreset", Nothing, kPort0 + 0x2C, 0x1, "never writes"},
        Write{"hba_reset", Nothing, kAbar + 0x04, 0x80000001, "other than IS"},
        Write{"bios_handoff", Nothing, kAbar + 0x28, 0x2, "other than IS"},
        Write{"outside_the_hba", Nothing, 0x000B8000, 0x0741, "outside"},
        Write{"empty_port", Nothing, kPort1 + 0x00, 0x30000, "no device"},
        Write{"port_of_the_bios", Nothing, kPort2 + 0x18, 0, "in use by the BIOS"},
        Write{"identify", [](Machine& m) { Borrow(m, 0xEC, 0, 0, 0); }, kPort0 + 0x38, 1,
              nullptr},
        Write{"identify_packet", [](Machine& m) { Borrow(m, 0xA1, 0, 0, 0); }, kPort0 + 0x38, 1,
              nullptr},
        Write{"smart_read_data", [](Machine& m) { Borrow(m, 0xB0, 0xD0, 0x4F, 0xC2); },
              kPort0 + 0x38, 1, nullptr},
        Write{"smart_enable", [](Machine& m) { Borrow(m, 0xB0, 0xD8, 0x4F, 0xC2); },
              kPort0 + 0x38, 1, "command B0h, features D8h"},
        Write{"smart_without_key", [](Machine& m) { Borrow(m, 0xB0, 0xD0, 0, 0); },
              kPort0 + 0x38, 1, "command B0h"},
        Write{"read_dma", [](Machine& m) { Borrow(m, 0xC8, 0, 0, 0); }, kPort0 + 0x38, 1,
              "command C8h"},
        Write{"another_slot", [](Machine& m) { Borrow(m, 0xEC, 0, 0, 0); }, kPort0 + 0x38, 2,
              "slot 0"},
        Write{"second_port_while_one_is_borrowed", [](Machine& m) { Borrow(m, 0xEC, 0, 0, 0); },
              kAbar + 0x298, 0x0000C010, "one port at a time"},
        Write{"is_bit_of_the_borrowed_port", [](Machine& m) { Borrow(m, 0xEC, 0, 0, 0); },
              kAbar + 0x08, 1, nullptr},
        Write{"is_bit_of_another_port", [](Machine& m) { Borrow(m, 0xEC, 0, 0, 0); },
              kAbar + 0x08, 8, "IS bits"}),
    [](const testing::TestParamInfo<Write>& info) { return std::string(info.param.name); });

TEST(MemoryGuardDeath, AForbiddenWriteEndsTheRun) {
  Machine machine(Hba());
  InstalledMachine installed(machine);
  MemoryBatchBegin();
  EXPECT_DEATH(PhysicalWriteDword(kAbar + 0x04, 1),
               "forbidden memory write by the program: 00000001h to FEBFF004h");
}

}  // namespace
