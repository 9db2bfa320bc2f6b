// Operating-system services the program uses besides the hardware: its
// command tail, standard output and the exit. Provided by each back end.
#pragma once
#include <stdint.h>

// Copies the command tail: byte 0 is DOS's length count, then the characters
// typed after the program name (without the closing carriage return).
void SystemReadCommandTail(uint8_t tail[256]);

// Is standard output a character device (console) rather than a file?
bool SystemStdoutIsDevice();

// Writes a block to standard output. Returns 0 and the count actually written
// in *written, or the operating system's error code of a failed write.
uint16_t SystemStdoutWrite(const uint8_t* data, uint16_t length, uint16_t* written);

// Writes one character to standard output, bypassing every buffer.
void SystemStdoutPutChar(uint8_t c);

// Arranges that Ctrl-C / Ctrl-Break ends the program at once with code 255.
void SystemInstallBreakHandler();

// Ends the program with an 8-bit exit code, the A20 gate put back as it
// was found if the program changed it. Never returns.
[[noreturn]] void SystemExit(uint8_t code);
