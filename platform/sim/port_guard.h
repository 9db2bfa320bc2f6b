// The no-harm guarantee, enforced on the simulated PC.
//
// The program may program PIT channel 0 and latch it, and on either IDE
// channel reset the drives, select one and send IDENTIFY DEVICE or
// IDENTIFY PACKET DEVICE. It sends no other command, writes no data,
// sector or cylinder register and touches no other port. Every port write
// the program makes on the simulated PC passes through CheckProgramWrite,
// so every test and fuzz run that executes program code is checked; a
// forbidden write ends the process at once with a message naming the port
// and the value.
#pragma once
#include <cstdint>

// Is this one of the writes the program is allowed to make?
bool IsPermittedProgramWrite(uint16_t port, uint8_t value);

// Aborts the process with a message when the write is not permitted.
void CheckProgramWrite(uint16_t port, uint8_t value);
