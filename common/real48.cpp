#include "common/real48.h"

#include "common/real48_parts.h"
#include "common/wide_arith.h"

namespace {

constexpr uint8_t kSignificandBits = 40;
constexpr uint8_t kFractionBits = kSignificandBits - 1;  // below the implicit 1
constexpr uint64_t kImplicitOne = uint64_t{1} << kFractionBits;
constexpr uint64_t kFractionMask = kImplicitOne - 1;
constexpr uint8_t kSignBit = 0x80;
constexpr int32_t kMaxExponent = 255;
constexpr uint8_t kExponentByte = 0;
constexpr uint8_t kFractionBytes = 5;  // bytes 1..5; the sign shares byte 5
// A 40-bit significand m with exponent byte e stands for m x 2^(e - 168).
constexpr int32_t kScaleOffset = kReal48ExponentBias + kFractionBits;

Real48 Pack(bool negative, uint8_t exponent, uint64_t significand) {
  Real48 r;
  r.bytes[kExponentByte] = exponent;
  uint64_t fraction = significand & kFractionMask;
  for (uint8_t i = 1; i <= kFractionBytes; ++i) {
    r.bytes[i] = static_cast<uint8_t>(fraction);
    fraction >>= 8;
  }
  if (negative) r.bytes[kFractionBytes] |= kSignBit;
  return r;
}

Real48 LargestMagnitude(bool negative) {
  return Pack(negative, kMaxExponent, ~uint64_t{0});
}

}  // namespace

Real48Parts Real48Split(const Real48& value) {
  Real48Parts parts{false, 0, 0};
  if (value.bytes[kExponentByte] == 0) return parts;
  uint64_t fraction = 0;
  for (uint8_t i = kFractionBytes; i >= 1; --i) fraction = fraction << 8 | value.bytes[i];
  parts.negative = (value.bytes[kFractionBytes] & kSignBit) != 0;
  parts.significand = (fraction & kFractionMask) | kImplicitOne;
  parts.scale = static_cast<int32_t>(value.bytes[kExponentByte]) - kScaleOffset;
  return parts;
}

Real48 Real48FromScaled(bool negative, int32_t scale, uint64_t significand) {
  if (significand == 0) return Real48Zero();
  const uint8_t top = TopBitIndex(significand);
  if (top > kFractionBits) {
    const uint8_t drop = static_cast<uint8_t>(top - kFractionBits);
    const uint64_t first_dropped = significand >> (drop - 1) & 1;
    significand = (significand >> drop) + first_dropped;
    scale += drop;
    if (significand >> kSignificandBits) {  // rounded up to 2^40
      significand >>= 1;
      ++scale;
    }
  } else {
    const uint8_t lift = static_cast<uint8_t>(kFractionBits - top);
    significand <<= lift;
    scale -= lift;
  }
  const int32_t exponent = scale + kScaleOffset;
  if (exponent < 1) return Real48Zero();
  if (exponent > kMaxExponent) return LargestMagnitude(negative);
  return Pack(negative, static_cast<uint8_t>(exponent), significand);
}

Real48 Real48Zero() { return Real48{{0, 0, 0, 0, 0, 0}}; }

Real48 Real48FromInt32(int32_t value) {
  const bool negative = value < 0;
  // Negated in unsigned arithmetic, so that INT32_MIN has its magnitude.
  const uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  return Real48FromScaled(negative, 0, magnitude);
}

Real48 Real48Multiply(const Real48& a, const Real48& b) {
  const Real48Parts x = Real48Split(a), y = Real48Split(b);
  if (x.significand == 0 || y.significand == 0) return Real48Zero();
  // 40 x 40 bits: a 79- or 80-bit product. Only the bits down to the first
  // dropped one decide the rounding, so the lowest 16 can go.
  constexpr uint8_t kLowBitsDropped = 16;
  const U128 product = MultiplyWide(x.significand, y.significand);
  const uint64_t top = product.high << (64 - kLowBitsDropped) | product.low >> kLowBitsDropped;
  return Real48FromScaled(x.negative != y.negative, x.scale + y.scale + kLowBitsDropped, top);
}

Real48 Real48Divide(const Real48& a, const Real48& b) {
  const Real48Parts x = Real48Split(a), y = Real48Split(b);
  const bool negative = x.negative != y.negative;
  if (x.significand == 0) return Real48Zero();
  if (y.significand == 0) return LargestMagnitude(negative);
  // Long division, one quotient bit per step. Both significands have 40
  // bits, so their quotient lies between 1/2 and 2; 42 steps give a
  // quotient of 41 or 42 bits, at least one bit below the 40 kept, which is
  // all that rounding by the first dropped bit needs to see.
  constexpr uint8_t kQuotientSteps = kSignificandBits + 2;
  uint64_t remainder = x.significand;
  uint64_t quotient = 0;
  for (uint8_t step = 0; step < kQuotientSteps; ++step) {
    quotient <<= 1;
    if (remainder >= y.significand) {
      remainder -= y.significand;
      quotient |= 1;
    }
    remainder <<= 1;
  }
  const int32_t scale = x.scale - y.scale - (kQuotientSteps - 1);
  return Real48FromScaled(negative, scale, quotient);
}

int32_t Real48Round(const Real48& value) {
  const Real48Parts parts = Real48Split(value);
  if (parts.significand == 0) return 0;
  const int32_t saturated = parts.negative ? INT32_MIN : INT32_MAX;
  if (parts.scale >= 0) return saturated;  // at least 2^39
  if (parts.scale < -static_cast<int32_t>(kSignificandBits)) return 0;  // below one half
  const uint8_t drop = static_cast<uint8_t>(-parts.scale);
  const uint64_t magnitude = (parts.significand >> drop) + (parts.significand >> (drop - 1) & 1);
  // Largest magnitudes: 2^31 - 1 for a positive value, 2^31 for a negative.
  const uint64_t limit = (uint64_t{1} << 31) - (parts.negative ? 0 : 1);
  if (magnitude > limit) return saturated;
  const uint32_t low = static_cast<uint32_t>(magnitude);
  return static_cast<int32_t>(parts.negative ? 0u - low : low);
}

bool Real48IsZero(const Real48& value) { return value.bytes[kExponentByte] == 0; }

bool Real48IsNegative(const Real48& value) {
  return !Real48IsZero(value) && (value.bytes[kFractionBytes] & kSignBit) != 0;
}
