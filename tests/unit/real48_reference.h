// Test-side reference for the 6-byte real: packing written independently of
// the program's code, exact rational rounding on unsigned __int128, and
// conversion to double (exact: 40 bits fit in 53).
#pragma once
#include <cmath>
#include <cstdint>
#include <string>

#include "common/real48.h"

namespace real48_reference {

using u128 = unsigned __int128;

inline Real48 Make(bool negative, int biased_exponent, uint64_t significand40) {
  Real48 r{};
  r.bytes[0] = static_cast<uint8_t>(biased_exponent);
  const uint64_t fraction = significand40 & ((uint64_t{1} << 39) - 1);
  for (int i = 0; i < 5; ++i) r.bytes[1 + i] = static_cast<uint8_t>(fraction >> (8 * i));
  if (negative) r.bytes[5] |= 0x80;
  return r;
}

inline double ToDouble(const Real48& r) {
  if (r.bytes[0] == 0) return 0.0;
  uint64_t fraction = 0;
  for (int i = 4; i >= 0; --i) fraction = fraction << 8 | r.bytes[1 + i];
  fraction &= (uint64_t{1} << 39) - 1;
  const double magnitude = std::ldexp(static_cast<double>(fraction | uint64_t{1} << 39),
                                      r.bytes[0] - 129 - 39);
  return (r.bytes[5] & 0x80) ? -magnitude : magnitude;
}

// A double as a Real48 (the test's own packing): exact when the value has
// at most 40 significant bits, otherwise truncated to 40.
inline Real48 FromDouble(double value) {
  if (value == 0) return Make(false, 0, 0);
  int exponent = 0;
  const double m = std::frexp(std::fabs(value), &exponent);  // m in [0.5, 1)
  const uint64_t significand = static_cast<uint64_t>(std::ldexp(m, 40));
  return Make(value < 0, exponent + 128, significand);
}

inline int BitLength(u128 v) {
  int n = 0;
  while (v) {
    v >>= 1;
    ++n;
  }
  return n;
}

// The Real48 nearest to (-1)^negative x num / den x 2^scale, a tie going
// away from zero, from exact integer arithmetic: 41 quotient bits, then the
// 41st added to the 40 above it. num and den must leave room for the shift.
inline Real48 Round(bool negative, u128 num, u128 den, int scale) {
  if (num == 0) return Make(false, 0, 0);
  int shift = 41 - (BitLength(num) - BitLength(den));  // quotient of 41 or 42 bits
  u128 q = shift >= 0 ? (num << shift) / den : num / (den << -shift);
  while (BitLength(q) > 41) {  // keep exactly 41 bits (the dropped ones are
    q >>= 1;                   // below the first dropped bit: no effect)
    --shift;
  }
  uint64_t significand = static_cast<uint64_t>((q + 1) >> 1);
  int value_scale = scale - shift + 1;  // value = significand x 2^value_scale
  if (significand >> 40) {
    significand >>= 1;
    ++value_scale;
  }
  const int biased = value_scale + 39 + 129;
  if (biased < 1) return Make(false, 0, 0);
  return Make(negative, biased, significand);
}

inline std::string Hex(const Real48& r) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (int i = 0; i < 6; ++i) {
    if (i) s += ' ';
    s += kDigits[r.bytes[i] >> 4];
    s += kDigits[r.bytes[i] & 15];
  }
  return s;
}

}  // namespace real48_reference
