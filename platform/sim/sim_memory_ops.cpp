// The physical-memory operations of the program, and the system-call hook,
// on the simulated PC (platform/sim/sim_memory.h).
#include "hw/physical_memory.h"
#include "platform/sim/sim_memory.h"
#include "platform/sim/sim_platform.h"

void SimSystemCall() { SimulatedSystemCall(); }
MemoryAccess MemoryAccessBegin() { return SimulatedMemoryAccessBegin(); }
void MemoryAccessEnd() { SimulatedMemoryAccessEnd(); }
void MemoryBatchBegin() { SimulatedMemoryBatchBegin(); }
uint32_t PhysicalReadDword(uint32_t address) { return SimulatedPhysicalReadDword(address); }
void PhysicalWriteDword(uint32_t address, uint32_t value) { SimulatedPhysicalWriteDword(address, value); }
uint32_t PhysicalAddressOf(const void* buffer, uint16_t size) { return SimulatedPhysicalAddressOf(buffer, size); }
