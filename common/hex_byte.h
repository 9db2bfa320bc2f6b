#pragma once
#include <stdint.h>

// One hexadecimal digit, uppercase, of the low nibble of value. Worked out
// rather than looked up: the one routine every hexadecimal figure of the
// program goes through, with no table beside it.
inline char HexDigit(uint8_t value) {
  const uint8_t nibble = static_cast<uint8_t>(value & 0x0F);
  return static_cast<char>(nibble < 10 ? '0' + nibble : 'A' - 10 + nibble);
}

// A byte as two uppercase hexadecimal digits, high nibble first.
inline void HexByte(uint8_t value, char out[2]) {
  out[0] = HexDigit(static_cast<uint8_t>(value >> 4));
  out[1] = HexDigit(value);
}
