// The program's texts are code page 437 bytes, as the DOS screen shows
// them; the firmware's console takes UCS-2. Each byte maps to the
// character the DOS screen draws for it, so that accents, the degree sign
// and the box characters show as they do there.
#pragma once
#include <stdint.h>

uint16_t Cp437ToUcs2(uint8_t c);
// The other way, for a command line typed on the firmware's console: the
// code page 437 byte of a character, or '?' for one it lacks.
uint8_t Ucs2ToCp437(uint16_t c);
