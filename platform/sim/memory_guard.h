// The no-harm guarantee for physical memory, enforced on the simulated PC.
//
// The program writes physical memory only to borrow one AHCI port at a
// time: the registers of a port that had a device and was idle when the
// program started (CLB, CLBU, FB, FBU, IS, IE, SERR, CI, and CMD changing
// nothing but ST and FRE), and that port's bit in the HBA's IS. Each
// command it issues is IDENTIFY DEVICE, IDENTIFY PACKET DEVICE or a SMART
// read. Every PhysicalWriteDword passes through CheckProgramMemoryWrite; a
// forbidden write ends the process at once with a message saying why.
// Writes to an NVMe controller's registers and admin queues are judged by
// the NVMe guard (nvme_guard.h); the program's own buffers it may always
// write.
#pragma once
#include <cstdint>
#include <string>

#include "sim/machine/machine.h"

// Empty when the write is permitted, else why not.
std::string ForbiddenMemoryWrite(Machine& machine, uint32_t address, uint32_t value);

void CheckProgramMemoryWrite(Machine& machine, uint32_t address, uint32_t value);
