// A small 80-bit extended-precision real in integer code, for the English
// build's elapsed-time arithmetic.
//
// The layout is the coprocessor's own: a 64-bit significand with an
// explicit integer bit (bit 63, set in every non-zero value), then a 16-bit
// word holding the sign on top and a 15-bit exponent biased by 16383:
//   (-1)^sign x significand x 2^(exponent - 16383 - 63).
// Zero has exponent and significand 0. Products and quotients are rounded
// to the nearest 64-bit significand, a tie going to the even one, as the
// coprocessor does at 64-bit precision. There are no denormals, infinities
// or NaNs: a result below the exponent range becomes 0, one above it the
// largest finite magnitude (the elapsed-time arithmetic stays far inside).
#pragma once
#include <stdint.h>

#include "common/real48.h"

struct Extended80 {
  uint64_t significand;
  uint16_t sign_exponent;
};

inline constexpr uint16_t kExtendedExponentBias = 16383;
inline constexpr uint16_t kExtendedSignBit = 0x8000;

// Exact for every 32-bit value.
Extended80 Extended80FromInt32(int32_t value);
Extended80 Extended80Multiply(const Extended80& a, const Extended80& b);
// A division by zero saturates like an overflow (0 / 0 gives 0).
Extended80 Extended80Divide(const Extended80& a, const Extended80& b);
// To 40 bits by adding the first dropped bit (nearest, ties away from zero);
// too small for the 6-byte real's exponent gives 0, too large saturates.
Real48 Extended80ToReal48(const Extended80& value);
