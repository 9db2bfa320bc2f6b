// The program's physical-memory service on the simulated PC: the
// machine's memory map, its A20 gate and its processor mode. Writes pass
// the memory guard.
#include "platform/sim/sim_memory.h"

#include <cstdio>
#include <cstdlib>

#include "platform/sim/memory_guard.h"
#include "platform/sim/sim_platform.h"

namespace {

Machine& Current() {
  Machine* machine = CurrentMachine();
  if (machine == nullptr) {
    std::fputs("drvscope: memory access with no simulated machine installed\n", stderr);
    std::abort();
  }
  return *machine;
}

// The program turned A20 on for its run and must turn it off again.
bool a20_turned_on = false;
// The machine on which MemoryBatchBegin was called last, until the next
// system service: the real-mode program's segment limit reaches all of
// memory only then.
Machine* batch_machine = nullptr;

}  // namespace

void SimulatedSystemCall() {
  batch_machine = nullptr;
  Machine* machine = CurrentMachine();
  if (machine == nullptr) return;
  for (const auto& n : machine->nvme()) {
    // A controller that failed the program (a command never completed, a
    // completion nobody asked for) cannot be given back: the program may
    // then report it.
    if (n->Borrowed(machine->Now()) && !n->FailedTheBorrower(machine->Now())) {
      // Ctrl-Break would leave the controller's queue where the BIOS does
      // not expect it, or a command writing into memory DOS gives away.
      std::fputs("drvscope: DOS call while an NVMe admin queue is borrowed\n", stderr);
      std::abort();
    }
  }
  if (machine->ahci() == nullptr) return;
  if (machine->ahci()->AnyPortBorrowed(machine->Now())) {
    // Ctrl-Break would end the program right there, the port still
    // pointing into memory DOS is about to give away.
    std::fputs("drvscope: DOS call while an AHCI port is borrowed\n", stderr);
    std::abort();
  }
}

MemoryAccess SimulatedMemoryAccessBegin() {
  Machine& machine = Current();
  a20_turned_on = false;
  if (machine.virtual8086()) return kMemoryVirtual8086;
  if (!machine.memory().a20()) {
    machine.memory().SetA20(true);
    a20_turned_on = true;
  }
  return kMemoryReady;
}

void SimulatedMemoryAccessEnd() {
  if (a20_turned_on) Current().memory().SetA20(false);
  a20_turned_on = false;
}

void SimulatedMemoryBatchBegin() {
  if (Current().virtual8086()) {
    // The switch to protected mode faults under a memory manager.
    std::fputs("drvscope: flat real mode entered in virtual-8086 mode\n", stderr);
    std::abort();
  }
  batch_machine = &Current();
}

namespace {
void RequireBatch() {
  if (batch_machine == CurrentMachine()) return;
  std::fputs("drvscope: physical memory access outside a batch (no flat real mode)\n", stderr);
  std::abort();
}
}  // namespace

uint32_t SimulatedPhysicalReadDword(uint32_t address) {
  RequireBatch();
  return Current().ReadPhysical(address);
}

void SimulatedPhysicalWriteDword(uint32_t address, uint32_t value) {
  RequireBatch();
  CheckProgramMemoryWrite(Current(), address, value);
  Current().WritePhysical(address, value);
}

uint32_t SimulatedPhysicalAddressOf(const void* buffer, uint16_t size) {
  return Current().memory().ram().ProgramBuffer(buffer, size);
}
