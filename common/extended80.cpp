#include "common/extended80.h"

#include "common/real48_parts.h"
#include "common/wide_arith.h"

namespace {

constexpr uint16_t kExponentMask = 0x7FFF;
constexpr int32_t kMaxExponent = kExponentMask - 1;  // all ones is kept for infinities
constexpr uint8_t kSignificandTopBit = 63;
constexpr uint64_t kIntegerBit = uint64_t{1} << kSignificandTopBit;

struct Parts {
  bool negative;
  int32_t exponent;  // biased
  uint64_t significand;
};

Parts Split(const Extended80& value) {
  return Parts{(value.sign_exponent & kExtendedSignBit) != 0, value.sign_exponent & kExponentMask,
               value.significand};
}

bool IsZero(const Parts& p) { return p.significand == 0; }

Extended80 Zero() { return Extended80{0, 0}; }

Extended80 Largest(bool negative) {
  return Extended80{~uint64_t{0},
                    static_cast<uint16_t>(kMaxExponent | (negative ? kExtendedSignBit : 0))};
}

// Rounds a significand with bit 63 set and the round and sticky bits below
// it to nearest-even, then checks the exponent range.
Extended80 RoundAndPack(bool negative, int32_t exponent, uint64_t significand, bool round,
                        bool sticky) {
  if (round && (sticky || (significand & 1) != 0)) {
    if (++significand == 0) {  // carried out of bit 63
      significand = kIntegerBit;
      ++exponent;
    }
  }
  if (exponent < 1) return Zero();
  if (exponent > kMaxExponent) return Largest(negative);
  return Extended80{significand,
                    static_cast<uint16_t>(exponent | (negative ? kExtendedSignBit : 0))};
}

}  // namespace

Extended80 Extended80FromInt32(int32_t value) {
  if (value == 0) return Zero();
  const bool negative = value < 0;
  const uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  const uint8_t top = TopBitIndex(magnitude);
  return RoundAndPack(negative, kExtendedExponentBias + top,
                      static_cast<uint64_t>(magnitude) << (kSignificandTopBit - top), false, false);
}

Extended80 Extended80Multiply(const Extended80& a, const Extended80& b) {
  const Parts x = Split(a), y = Split(b);
  const bool negative = x.negative != y.negative;
  if (IsZero(x) || IsZero(y)) return Zero();
  // Two significands in [2^63, 2^64): a product in [2^126, 2^128).
  U128 product = MultiplyWide(x.significand, y.significand);
  int32_t exponent = x.exponent + y.exponent - kExtendedExponentBias + 1;
  if ((product.high & kIntegerBit) == 0) {
    product.high = product.high << 1 | product.low >> kSignificandTopBit;
    product.low <<= 1;
    --exponent;
  }
  const bool round = (product.low & kIntegerBit) != 0;
  const bool sticky = (product.low << 1) != 0;
  return RoundAndPack(negative, exponent, product.high, round, sticky);
}

Extended80 Extended80Divide(const Extended80& a, const Extended80& b) {
  const Parts x = Split(a), y = Split(b);
  const bool negative = x.negative != y.negative;
  if (IsZero(x)) return Zero();
  if (IsZero(y)) return Largest(negative);
  int32_t exponent = x.exponent - y.exponent + kExtendedExponentBias;
  // Long division, one quotient bit per step, with a 65-bit remainder (the
  // carry above it kept apart) that always stays below twice the divisor.
  // A dividend below the divisor is doubled first, so the first quotient
  // bit is 1 and 64 steps give the whole significand.
  uint64_t remainder = x.significand;
  bool carry = false;
  if (x.significand < y.significand) {
    carry = (remainder & kIntegerBit) != 0;
    remainder <<= 1;
    --exponent;
  }
  uint64_t quotient = 0;
  for (uint8_t step = 0; step <= kSignificandTopBit; ++step) {
    quotient <<= 1;
    if (carry || remainder >= y.significand) {
      remainder -= y.significand;  // wraps correctly when the carry is set
      quotient |= 1;
    }
    carry = (remainder & kIntegerBit) != 0;
    remainder <<= 1;
  }
  // One more step gives the round bit; what is left, the sticky bit.
  const bool round = carry || remainder >= y.significand;
  if (round) remainder -= y.significand;
  const bool sticky = remainder != 0;
  return RoundAndPack(negative, exponent, quotient, round, sticky);
}

Real48 Extended80ToReal48(const Extended80& value) {
  const Parts p = Split(value);
  if (IsZero(p)) return Real48Zero();
  return Real48FromScaled(p.negative, p.exponent - kExtendedExponentBias - kSignificandTopBit,
                          p.significand);
}
