// The no-harm guarantee, enforced on the simulated PC.
//
// The program may program PIT channel 0 and latch it; on the IDE channels
// it knows (the four ISA positions, and the native channels of the
// installed machine's PCI IDE functions that decode I/O) reset the drives,
// select one and send IDENTIFY DEVICE or IDENTIFY PACKET DEVICE; on the
// tertiary and quaternary positions, where other ISA cards may sit, write
// the register test's 55h to the sector count and AAh to LBA low; and
// write whole dwords to the PCI address register 0CF8h. It sends no other
// command, writes no data, features or cylinder register, never writes
// the PCI data register 0CFCh, never writes a byte into 0CF8h-0CFFh and
// touches no other port. On the primary and secondary channels the device
// control values are those the program has always written (SRST set, then
// cleared, nIEN clear); on every other channel nIEN stays set in them.
//
// Every port write the program makes on the simulated PC passes through
// CheckProgramWrite or CheckProgramDwordWrite, so every test and fuzz run
// that executes program code is checked; a forbidden write ends the
// process at once with a message naming the port and the value.
#pragma once
#include <cstdint>

// Is this one of the byte writes the program is allowed to make?
bool IsPermittedProgramWrite(uint16_t port, uint8_t value);
// And this dword write?
bool IsPermittedProgramDwordWrite(uint16_t port, uint32_t value);

// Abort the process with a message when the write is not permitted.
void CheckProgramWrite(uint16_t port, uint8_t value);
void CheckProgramDwordWrite(uint16_t port, uint32_t value);
