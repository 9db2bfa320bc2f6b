// The physical-memory service of hw/physical_memory.h on the simulated PC,
// under names of its own: sim_memory_ops.cpp gives them the program's
// names, and a back end that defines the program's operations itself (the
// program fuzz target) can still call them.
#pragma once
#include <stdint.h>

#include "hw/physical_memory.h"

// SimSystemCall: a system service ends the flat segment limit, and no AHCI
// port may be borrowed across it (aborts if one is).
void SimulatedSystemCall();
MemoryAccess SimulatedMemoryAccessBegin();
void SimulatedMemoryAccessEnd();
void SimulatedMemoryBatchBegin();
uint32_t SimulatedPhysicalReadDword(uint32_t address);
void SimulatedPhysicalWriteDword(uint32_t address, uint32_t value);
uint32_t SimulatedPhysicalAddressOf(const void* buffer, uint16_t size);
