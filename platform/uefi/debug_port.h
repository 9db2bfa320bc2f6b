// QEMU's and Bochs's debug console: port E9h, where a byte written comes
// out on the host, and a read answers E9h. A test runner adds a second one
// at EAh for what is not the program's output (the exit code, the disks
// read after the run). Nothing is written to either unless both answer
// E9h: on a PC the ports belong to no device, and nothing is written to a
// port whose owner is unknown.
#pragma once
#include <stdint.h>

// Reads both ports once, at start.
void DebugPortsDetect();
bool DebugPortsPresent();
void DebugOutput(uint8_t c);         // what the console is given, at E9h
void DebugControl(const char* line);  // one line of the control stream, at EAh
void DebugControlNumber(const char* label, uint32_t value);  // "label value"
void DebugControlHex(const char* label, uint64_t value);     // "label 16 hex digits"
