// Physical memory under UEFI: the firmware runs the program in long mode
// on page tables that map all of it one to one, device windows included,
// so a physical address is a pointer. Nothing to switch on or off: no A20
// gate, no virtual-8086 mode, no segment limit to renew.
#include "hw/physical_memory.h"

#include <stdint.h>

MemoryAccess MemoryAccessBegin() { return kMemoryReady; }
void MemoryAccessEnd() {}
void MemoryBatchBegin() {}

uint32_t PhysicalReadDword(PhysicalAddress address) {
  return *reinterpret_cast<volatile uint32_t*>(static_cast<uintptr_t>(address));
}

void PhysicalWriteDword(PhysicalAddress address, uint32_t value) {
  *reinterpret_cast<volatile uint32_t*>(static_cast<uintptr_t>(address)) = value;
}

// The image runs below 4 GiB (entry.cpp moves it there when the firmware
// loaded it higher), so its buffers suit a controller that takes 32-bit
// addresses only; the addresses are passed on whole all the same.
PhysicalAddress PhysicalAddressOf(const void* buffer, uint16_t) {
  return reinterpret_cast<uintptr_t>(buffer);
}
