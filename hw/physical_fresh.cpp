#include "hw/physical_memory.h"
#include "hw/platform.h"

uint32_t PhysicalReadFresh(PhysicalAddress address) {
  const uint16_t flags = InterruptsDisable();
  MemoryBatchBegin();
  const uint32_t value = PhysicalReadDword(address);
  InterruptsRestore(flags);
  return value;
}

void PhysicalWriteFresh(PhysicalAddress address, uint32_t value) {
  const uint16_t flags = InterruptsDisable();
  MemoryBatchBegin();
  PhysicalWriteDword(address, value);
  InterruptsRestore(flags);
}
