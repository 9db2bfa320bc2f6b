// Decimal conversion of unsigned values up to 64 bits without any 64-bit
// division: the real-mode build has no runtime routine for one.
#pragma once
#include <stdint.h>

// Writes the digits of value, most significant first, into digits (room for
// 20) and returns their count (at least 1).
uint8_t FormatDecimalU64(uint64_t value, char digits[20]);
