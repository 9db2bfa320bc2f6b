// The character the identify-block listing shows for a byte: the byte
// itself from 20h to A0h, a dot for the control codes below and for A1h-FFh.
// 7Fh and 80h-A0h go out as they are and the console draws their glyphs.
// The listing prints it, and the simulated PC's identify-file reader checks
// a saved listing's characters against it.
#pragma once
#include <stdint.h>

constexpr uint8_t ListingChar(uint8_t b) { return (b < 0x20 || b > 0xA0) ? '.' : b; }
