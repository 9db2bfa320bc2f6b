// The 6-byte real taken apart, for the arithmetic that builds one from a
// wider intermediate (the 6-byte real's own operations and the reduction
// from 80-bit extended precision).
#pragma once
#include <stdint.h>

#include "common/real48.h"

// value = (-1)^negative x significand x 2^scale. A non-zero significand of a
// split Real48 has exactly 40 bits (bit 39 is the implicit leading 1).
struct Real48Parts {
  bool negative;
  int32_t scale;
  uint64_t significand;
};

Real48Parts Real48Split(const Real48& value);

// The Real48 nearest to (-1)^negative x significand x 2^scale, for a
// significand of any width up to 64 bits: the first bit dropped below the 40
// kept is added to them (nearest, a tie going away from zero). A magnitude
// below the smallest exponent becomes 0; one above the largest becomes the
// largest finite magnitude, with its sign.
Real48 Real48FromScaled(bool negative, int32_t scale, uint64_t significand);
