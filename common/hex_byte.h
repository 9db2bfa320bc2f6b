#pragma once
#include <stdint.h>

// A byte as two uppercase hexadecimal digits, high nibble first.
inline void HexByte(uint8_t value, char out[2]) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out[0] = kDigits[value >> 4];
  out[1] = kDigits[value & 0x0F];
}
