// Physical memory beside the I/O ports: the registers of a controller that
// is memory-mapped (an AHCI HBA's, often above 1 MiB) and the structures
// such a controller reads and writes by bus-master DMA, which lie in the
// program's own memory. Each back end provides these: the real-mode DOS
// program through flat real mode, the simulated PC through its memory map.
#pragma once
#include <stdint.h>

#include "hw/platform.h"  // PhysicalAddress: 32 bits on DOS, 64 under UEFI

// Whether addresses above 4 GiB can be reached at all (a 64-bit BAR placed
// there, queues the firmware put there).
inline constexpr bool kAddressesAbove4GiB = sizeof(PhysicalAddress) > 4;
// A 64-bit register's halves as an address and back; where addresses are
// 32-bit the upper half is dropped (and is always 0 the other way).
constexpr PhysicalAddress JoinAddress(uint32_t low, uint32_t high) {
  return static_cast<PhysicalAddress>(low | static_cast<uint64_t>(high) << 32);
}
constexpr uint32_t HighDword(PhysicalAddress address) {
  return static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32);
}

// Whether all of physical memory can be reached, decided before anything
// is written there.
enum MemoryAccess : uint8_t {
  kMemoryReady,        // it can: A20 was on, or has been turned on for the run
  kMemoryVirtual8086,  // a memory manager runs DOS in virtual-8086 mode: the
                       // mode switch would fault, and the program's memory
                       // need not even lie at segment x 16 + offset
  kMemoryA20Stuck,     // the A20 gate is off and would not turn on: every
                       // address with bit 20 set would reach the one below
};

// Checks the processor mode and the A20 gate, and turns A20 on when it is
// off. A result other than kMemoryReady changes nothing.
MemoryAccess MemoryAccessBegin();
// Turns A20 off again when MemoryAccessBegin turned it on.
void MemoryAccessEnd();

// Makes the accesses that follow reach all of memory. The real-mode
// program enters flat real mode again here: a BIOS call or a memory
// manager's handler may have put the segment limit back to 64 KiB since
// the last batch.
void MemoryBatchBegin();

// One aligned 32-bit access: a controller's registers take no other width
// (a 16-bit write corrupts the other half of an AHCI register).
uint32_t PhysicalReadDword(PhysicalAddress address);
void PhysicalWriteDword(PhysicalAddress address, uint32_t value);

// Where `size` bytes of the program's own memory at `buffer` lie in
// physical memory, for a controller to reach by DMA. The caller aligns
// what it needs from there: the address depends on where DOS loaded the
// program.
PhysicalAddress PhysicalAddressOf(const void* buffer, uint16_t size);

// One access in flat real mode entered again just before it, with
// interrupts off only around the two: a BIOS whose timer handler loads 64
// KiB segment limits again (USB legacy support does) cannot come between.
// Every read of a polling loop goes through here.
uint32_t PhysicalReadFresh(PhysicalAddress address);
void PhysicalWriteFresh(PhysicalAddress address, uint32_t value);
