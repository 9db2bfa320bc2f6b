// The 6-byte real: 40 significant bits, integer arithmetic only (the
// real-mode build must never need a coprocessor or a floating-point library).
//
// Layout of the six bytes, lowest address first: the exponent byte (bias
// 129, 0 meaning the value zero), then 39 fraction bits below an implicit
// leading 1 (least significant byte first), the sign as the topmost bit of
// the last byte. A non-zero value is
//   (-1)^sign x 1.fraction x 2^(exponent - 129),
// so magnitudes run from 2^-128 to just under 2^127.
//
// Rounding: every operation that can lose bits rounds to the nearest 40-bit
// significand by adding the first dropped bit to the kept ones, so an exact
// tie goes away from zero. It is the rule of the reduction from 80 bits too,
// so the two precisions of the elapsed time round alike. Ties are rare here:
// a quotient never meets one (an exact quotient of two 40-bit significands
// has at most 40 bits; an inexact one has endless bits), nor does
// periods x 838.09534452 (both factors odd once their powers of two are
// out, so the product's dropped bits end in 1 and a tie would need exactly
// one dropped bit, a product of 41 bits, which no count gives). Only the
// rate's multiplication by 60 can meet one.
// Range: a result below 2^-128 becomes 0 (no denormals); a result of 2^127
// or more becomes the largest finite magnitude with its sign (saturation).
// Zero is never negative.
#pragma once
#include <stdint.h>

struct Real48 {
  uint8_t bytes[6];
};

inline constexpr uint8_t kReal48ExponentBias = 129;

Real48 Real48Zero();
// Exact for every 32-bit value (at most 32 significant bits).
Real48 Real48FromInt32(int32_t value);
// Products and quotients rounded to the nearest 40-bit significand. A
// division by zero saturates like an overflow (0 / 0 gives 0).
Real48 Real48Multiply(const Real48& a, const Real48& b);
Real48 Real48Divide(const Real48& a, const Real48& b);
// Nearest whole number, halves away from zero; a value beyond the 32-bit
// range gives INT32_MAX or INT32_MIN.
int32_t Real48Round(const Real48& value);
bool Real48IsZero(const Real48& value);
bool Real48IsNegative(const Real48& value);
// Fixed-point text with the given number of decimals (at most
// kReal48MaxDecimals), at least one digit before the point, the last decimal
// rounded half away from zero, a '-' before any negative value. No
// terminator is written. Returns the number of characters written to out,
// or 0 (nothing written) when the text would not fit capacity or decimals
// is too large.
inline constexpr uint8_t kReal48MaxDecimals = 30;
uint8_t FormatReal48Fixed(const Real48& value, uint8_t decimals, char* out, uint8_t capacity);
