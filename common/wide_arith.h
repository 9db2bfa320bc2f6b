// Helpers for arithmetic wider than the processor's registers. The real-mode
// build has 64-bit add, subtract, shift and multiply inline, but no 128-bit
// type and no runtime routines, so everything here is spelled out.
#pragma once
#include <stdint.h>

// A 128-bit unsigned value as two halves.
struct U128 {
  uint64_t high;
  uint64_t low;
};

// Index of the highest set bit (0 for the lowest); value must not be 0.
// A plain loop: the compiler's builtin may call a runtime routine.
inline uint8_t TopBitIndex(uint64_t value) {
  uint8_t index = 0;
  if (value >> 32) {
    value >>= 32;
    index = 32;
  }
  while (value >>= 1) ++index;
  return index;
}

// The full product of two 64-bit values from four 32 x 32 -> 64 products.
inline U128 MultiplyWide(uint64_t a, uint64_t b) {
  const uint64_t a_low = static_cast<uint32_t>(a), a_high = a >> 32;
  const uint64_t b_low = static_cast<uint32_t>(b), b_high = b >> 32;
  const uint64_t low_low = a_low * b_low;
  const uint64_t low_high = a_low * b_high;
  const uint64_t high_low = a_high * b_low;
  const uint64_t high_high = a_high * b_high;
  // The middle column: at most three 32-bit quantities, so it cannot overflow.
  const uint64_t middle = (low_low >> 32) + static_cast<uint32_t>(low_high) +
                          static_cast<uint32_t>(high_low);
  U128 product;
  product.low = (middle << 32) | static_cast<uint32_t>(low_low);
  product.high = high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32);
  return product;
}

// The quotient and remainder of a 128-bit value by a 64-bit divisor, by
// shifts and subtractions (the real-mode build has no division routine
// wider than 32 bits). The quotient must fit 64 bits: dividend.high must be
// below the divisor, which must not be 0.
struct WideQuotient {
  uint64_t quotient;
  uint64_t remainder;
};
inline WideQuotient DivideWide(U128 dividend, uint64_t divisor) {
  uint64_t remainder = dividend.high;  // below the divisor already
  uint64_t quotient = 0;
  for (uint8_t bit = 64; bit-- > 0;) {
    // The remainder doubled may need a 65th bit: its top bit is kept apart.
    const bool carry = (remainder >> 63) != 0;
    remainder = remainder << 1 | ((dividend.low >> bit) & 1);
    quotient <<= 1;
    if (carry || remainder >= divisor) {
      remainder -= divisor;  // modulo 2^64, right also when carry is set
      quotient |= 1;
    }
  }
  return WideQuotient{quotient, remainder};
}
