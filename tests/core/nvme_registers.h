// An NVMe controller as SeaBIOS leaves QEMU's, for tests of the program's
// conditions: a register file that answers reads only (a write is a test
// failure, and the memory guard stops the run before it anyway), and the
// BIOS's admin queue in the simulated PC's memory.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "hw/pci.h"
#include "sim/bus/memory_map.h"

namespace nvme_fixture {

inline constexpr uint32_t kBar = 0xFEBF0000;
inline constexpr uint32_t kAsq = 0x00200000, kAcq = 0x00201000;

// The registers as SeaBIOS leaves QEMU's controller.
struct Registers : MemoryDevice {
  std::map<uint32_t, uint32_t> values = {
      {0x00, 0x0F0107FF}, {0x04, 0x00401820}, {0x08, 0x00010400}, {0x0C, 0},
      {0x14, 0x00460001}, {0x1C, 0x00000001}, {0x24, 0x00FF003F},
      {0x28, kAsq},       {0x2C, 0},          {0x30, kAcq},       {0x34, 0},
  };
  uint32_t ReadRegister(uint32_t offset, SimTime) override {
    auto it = values.find(offset);
    return it == values.end() ? 0 : it->second;
  }
  void WriteRegister(uint32_t offset, uint32_t, SimTime) override {
    ADD_FAILURE() << "register " << offset << " written";
  }
};

// SeaBIOS's admin queue after its 259 commands: 64/256 entries, tail 3,
// head 3, phase 0 (entries 0-2 of the second pass carry 0, the rest 1).
inline void BiosQueue(DmaMemory& m) {
  for (uint32_t n = 0; n < 259; ++n) {
    const uint32_t slot = n % 64, entry = n % 256;
    m.DmaWriteDword(kAsq + 64 * slot, 0x06 | slot << 16);
    m.DmaWriteDword(kAcq + 16 * entry + 8, (n + 1) % 64);
    m.DmaWriteDword(kAcq + 16 * entry + 12, slot | (n < 256 ? 1u : 0u) << 16);
  }
}

inline PciFunction Function() {
  return PciFunction{0, 2, 0, 0x1B36, 0x0010, 0x01, 0x08, 0x02, 0x0107, {kBar | 4, 0, 0, 0, 0, 0}};
}

}  // namespace nvme_fixture
