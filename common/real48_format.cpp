// Fixed-point text of a 6-byte real. The value times 10^decimals is formed
// exactly in a wide integer, rounded once to a whole number, and written out
// digit by digit, so every printed digit is the true one.
#include "common/real48.h"
#include "common/real48_parts.h"

namespace {

// 16-bit limbs, least significant first: a limb with a 16-bit carry or
// remainder above it still fits 32 bits, so multiplying and dividing by a
// small number needs only 32-bit arithmetic. 256 bits hold the largest case:
// a 40-bit significand, times 10^30 (under 2^100), times 2^87.
constexpr uint8_t kLimbs = 16;
constexpr uint8_t kLimbBits = 16;
constexpr uint8_t kMaxDigits = 70;  // 2^127 x 10^30 has 69 digits
constexpr uint16_t kTen = 10;

struct WideNumber {
  uint16_t limb[kLimbs];
};

WideNumber FromU64(uint64_t value) {
  WideNumber n{};
  for (uint8_t i = 0; i < kLimbs && value != 0; ++i) {
    n.limb[i] = static_cast<uint16_t>(value);
    value >>= kLimbBits;
  }
  return n;
}

void MultiplySmall(WideNumber& n, uint16_t factor) {
  uint32_t carry = 0;
  for (uint8_t i = 0; i < kLimbs; ++i) {
    const uint32_t product = static_cast<uint32_t>(n.limb[i]) * factor + carry;
    n.limb[i] = static_cast<uint16_t>(product);
    carry = product >> kLimbBits;
  }
}

uint16_t DivideSmall(WideNumber& n, uint16_t divisor) {
  uint32_t remainder = 0;
  for (uint8_t i = kLimbs; i-- > 0;) {
    const uint32_t part = remainder << kLimbBits | n.limb[i];
    n.limb[i] = static_cast<uint16_t>(part / divisor);
    remainder = part % divisor;
  }
  return static_cast<uint16_t>(remainder);
}

bool BitAt(const WideNumber& n, uint16_t bit) {
  return (n.limb[bit / kLimbBits] >> (bit % kLimbBits) & 1) != 0;
}

// Shifts by one bit at a time: the counts are small and the code stays plain.
void ShiftLeft(WideNumber& n, uint16_t bits) {
  while (bits-- > 0) {
    uint16_t carry = 0;
    for (uint8_t i = 0; i < kLimbs; ++i) {
      const uint16_t next = static_cast<uint16_t>(n.limb[i] >> (kLimbBits - 1));
      n.limb[i] = static_cast<uint16_t>(n.limb[i] << 1 | carry);
      carry = next;
    }
  }
}

void ShiftRight(WideNumber& n, uint16_t bits) {
  while (bits-- > 0) {
    uint16_t carry = 0;
    for (uint8_t i = kLimbs; i-- > 0;) {
      const uint16_t next = static_cast<uint16_t>(n.limb[i] & 1);
      n.limb[i] = static_cast<uint16_t>(n.limb[i] >> 1 | carry << (kLimbBits - 1));
      carry = next;
    }
  }
}

void AddOne(WideNumber& n) {
  for (uint8_t i = 0; i < kLimbs; ++i)
    if (++n.limb[i] != 0) return;
}

bool IsZero(const WideNumber& n) {
  for (uint8_t i = 0; i < kLimbs; ++i)
    if (n.limb[i] != 0) return false;
  return true;
}

}  // namespace

uint8_t FormatReal48Fixed(const Real48& value, uint8_t decimals, char* out, uint8_t capacity) {
  if (decimals > kReal48MaxDecimals) return 0;
  const Real48Parts parts = Real48Split(value);
  // |value| x 10^decimals = significand x 10^decimals x 2^scale, rounded to
  // a whole number by its first bit below the point (halves away from 0).
  WideNumber scaled = FromU64(parts.significand);
  for (uint8_t i = 0; i < decimals; ++i) MultiplySmall(scaled, kTen);
  if (parts.scale >= 0) {
    ShiftLeft(scaled, static_cast<uint16_t>(parts.scale));
  } else {
    const uint16_t drop = static_cast<uint16_t>(-parts.scale);
    const bool half = drop <= kLimbs * kLimbBits && BitAt(scaled, static_cast<uint16_t>(drop - 1));
    ShiftRight(scaled, drop);
    if (half) AddOne(scaled);
  }
  // Digits, least significant first; at least one before the point.
  char digits[kMaxDigits];
  uint8_t count = 0;
  while (count < kMaxDigits && (count <= decimals || !IsZero(scaled)))
    digits[count++] = static_cast<char>('0' + DivideSmall(scaled, kTen));
  const uint8_t length =
      static_cast<uint8_t>((parts.negative ? 1 : 0) + count + (decimals > 0 ? 1 : 0));
  if (length > capacity) return 0;
  uint8_t at = 0;
  if (parts.negative) out[at++] = '-';
  while (count > 0) {
    if (count == decimals) out[at++] = '.';
    out[at++] = digits[--count];
  }
  return at;
}
