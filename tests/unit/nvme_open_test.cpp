// The conditions an NVMe controller must meet before the program writes
// anything to it (hw/nvme.h): a register file that answers reads only, the
// admin queues in the simulated PC's memory. A write anywhere would stop
// the run at once (the memory guard knows no NVMe register the program may
// write), so every refusal below is also a proof that nothing was written.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "core/nvme_registers.h"
#include "hw/nvme.h"
#include "platform/sim/sim_platform.h"
#include "sim/machine/machine.h"
#include "sim/config/machine_config.h"

namespace {

using namespace nvme_fixture;

struct Case {
  const char* what;
  std::function<void(Registers&, PciFunction&, DmaMemory&)> change;
  NvmeRefusal refusal;
};

TEST(NvmeOpen, EachConditionRefusedBeforeAnyWrite) {
  const Case cases[] = {
      {"as SeaBIOS leaves it", [](Registers&, PciFunction&, DmaMemory&) {}, kNvmeUsable},
      {"an I/O BAR", [](Registers&, PciFunction& f, DmaMemory&) { f.bars[0] = 0xC001; }, kNvmeNoMemoryBar},
      {"no BAR", [](Registers&, PciFunction& f, DmaMemory&) { f.bars[0] = 0; }, kNvmeNoMemoryBar},
      {"a 64-bit BAR above 4 GiB", [](Registers&, PciFunction& f, DmaMemory&) { f.bars[1] = 1; },
       kNvmeNoMemoryBar},
      {"memory space off", [](Registers&, PciFunction& f, DmaMemory&) { f.command = 0x0105; },
       kNvmeMemoryDisabled},
      {"not enabled", [](Registers& r, PciFunction&, DmaMemory&) { r.values[0x14] = 0x00460000; },
       kNvmeNotStarted},
      {"not ready", [](Registers& r, PciFunction&, DmaMemory&) { r.values[0x1C] = 0; }, kNvmeNotStarted},
      {"left off by the BIOS, bus mastering off too",
       [](Registers& r, PciFunction& f, DmaMemory&) {
         r.values[0x14] = r.values[0x1C] = r.values[0x24] = r.values[0x28] = r.values[0x30] = 0;
         f.command = 0x0103;
       },
       kNvmeNotStarted},
      {"fatal status", [](Registers& r, PciFunction&, DmaMemory&) { r.values[0x1C] = 3; }, kNvmeFatal},
      {"shutdown complete", [](Registers& r, PciFunction&, DmaMemory&) { r.values[0x1C] = 0x9; },
       kNvmeShutDown},
      {"shutdown asked for", [](Registers& r, PciFunction&, DmaMemory&) { r.values[0x14] |= 1u << 14; },
       kNvmeShutDown},
      {"bus mastering off", [](Registers&, PciFunction& f, DmaMemory&) { f.command = 0x0103; },
       kNvmeBusMasterOff},
      {"no NVM command set", [](Registers& r, PciFunction&, DmaMemory&) { r.values[0x04] &= ~0x20u; },
       kNvmeNoNvmSet},
      {"another command set selected",
       [](Registers& r, PciFunction&, DmaMemory&) { r.values[0x14] |= 1u << 4; }, kNvmeNoNvmSet},
      {"admin SQ above 4 GiB", [](Registers& r, PciFunction&, DmaMemory&) { r.values[0x2C] = 1; },
       kNvmeQueueLayout},
      {"admin CQ not page-aligned", [](Registers& r, PciFunction&, DmaMemory&) { r.values[0x30] += 0x200; },
       kNvmeQueueLayout},
      {"a queue of one entry", [](Registers& r, PciFunction&, DmaMemory&) { r.values[0x24] = 0x00FF0000; },
       kNvmeQueueLayout},
      {"lcm(4095, 8192) commands to come round",
       [](Registers& r, PciFunction&, DmaMemory&) { r.values[0x24] = 0x0FFF0FFE; }, kNvmeCircleTooLong},
      // The CQ head doorbell at 1000h + 4000h: past the registers.
      {"doorbells 16 KiB apart", [](Registers& r, PciFunction&, DmaMemory&) { r.values[0x04] |= 12; },
       kNvmeDoorbellStride},
      {"doorbells 2 KiB apart, within the registers", [](Registers& r, PciFunction&, DmaMemory&) { r.values[0x04] |= 9; },
       kNvmeUsable},
      {"phase tags changing twice",
       [](Registers&, PciFunction&, DmaMemory& m) { m.DmaWriteDword(kAcq + 16 * 100 + 12, 100 % 64); },
       kNvmeQueueUnclear},
      {"an asynchronous event request outstanding",
       [](Registers&, PciFunction&, DmaMemory& m) { m.DmaWriteDword(kAsq + 64 * 10, 0x0C | 10u << 16); },
       kNvmeEventPending},
  };
  for (const bool a20 : {true, false})
  for (const Case& c : cases) {
    MachineConfig config = DefaultMachine();
    config.a20 = a20;
    Machine machine(config);
    InstalledMachine installed(machine);
    Registers registers;
    machine.memory().MapDevice(kBar, 0x2000, &registers);
    BiosQueue(machine.memory().ram());
    PciFunction f = Function();
    c.change(registers, f, machine.memory().ram());
    NvmeController controller;
    const NvmeRefusal refusal = NvmeOpen(f, controller);
    EXPECT_EQ(refusal, c.refusal) << c.what << (a20 ? "" : ", A20 off");
    if (refusal >= kNvmeNotStarted || refusal == kNvmeUsable) {
      EXPECT_EQ(controller.version, 0x00010400u) << c.what << ": the version stays shown";
    }
    if (refusal == kNvmeUsable) NvmeClose();
    // The A20 gate as found: turned on for the registers, off again.
    EXPECT_EQ(machine.memory().a20(), a20) << c.what;
    if (refusal == kNvmeUsable) {
      EXPECT_EQ(controller.found.tail, 3) << c.what;
      EXPECT_EQ(controller.found.head, 3) << c.what;
      EXPECT_EQ(controller.found.phase, 0) << c.what;
      EXPECT_EQ(controller.circle, 512u) << c.what;
      EXPECT_EQ(controller.doorbell_stride, 4u << (registers.values[0x04] & 0xF)) << c.what;
    }
  }
}

TEST(NvmeOpen, UnderAMemoryManagerNothingIsRead) {
  MachineConfig config = DefaultMachine();
  config.v86 = true;
  Machine machine(config);
  InstalledMachine installed(machine);
  Registers registers;
  machine.memory().MapDevice(kBar, 0x2000, &registers);
  NvmeController controller;
  EXPECT_EQ(NvmeOpen(Function(), controller), kNvmeVirtual8086);
  EXPECT_EQ(controller.version, 0u);
  EXPECT_EQ(machine.PhysicalAccesses(), 0u);
}

}  // namespace
