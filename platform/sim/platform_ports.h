// The machine operations of the programs built for Linux: the simulated
// PC's, defined out of line in platform/sim/sim_platform.cpp, so that every
// access passes the port guard and advances the simulated clock. Nothing
// to add to their declarations here.
#pragma once
#include <stdint.h>

// The simulated PC's memory map is the low 4 GiB, as the DOS program sees
// memory.
using PhysicalAddress = uint32_t;
