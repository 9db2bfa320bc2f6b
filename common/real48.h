// The 6-byte real: 40 significant bits, integer arithmetic only (the
// real-mode build must never need a coprocessor or a floating-point library).
//
// Layout of the six bytes, lowest address first: the exponent byte (bias
// 129, 0 meaning the value zero), then 39 fraction bits below an implicit
// leading 1 (least significant byte first), the sign as the topmost bit of
// the last byte.
#pragma once
#include <stdint.h>

struct Real48 {
  uint8_t bytes[6];
};

Real48 Real48Zero();
// Exact for every 32-bit value (at most 32 significant bits).
Real48 Real48FromInt32(int32_t value);
// Products and quotients rounded to the nearest 40-bit significand.
Real48 Real48Multiply(const Real48& a, const Real48& b);
Real48 Real48Divide(const Real48& a, const Real48& b);
// Nearest whole number, halves away from zero; the value must fit 32 bits.
int32_t Real48Round(const Real48& value);
bool Real48IsZero(const Real48& value);
bool Real48IsNegative(const Real48& value);
// Fixed-point text with the given number of decimals and at least one digit
// before the point. Returns the number of characters written to out.
uint8_t FormatReal48Fixed(const Real48& value, uint8_t decimals, char* out, uint8_t capacity);
