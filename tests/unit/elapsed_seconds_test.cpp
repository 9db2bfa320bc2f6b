// Elapsed PIT periods to seconds in both precisions, bit for bit: the
// extended path against the host's x87, the 6-byte path against exact
// rational arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "common/elapsed_seconds.h"
#include "real48_reference.h"
#include "x87_reference.h"

namespace {

namespace ref = real48_reference;

constexpr uint64_t kPeriod40 = 0xD1861A1FE7ull;  // x 2^-30
constexpr int kPeriodScale40 = -30;

// Edge counts, then random ones of every magnitude.
std::vector<int32_t> ElapsedCounts() {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  std::vector<int32_t> counts = {0,       1,        -1,       2,       -10000, 10000,
                                 kMax,    -kMax,    kMin,     kMax - 1, kMin + 1,
                                 1193182, 1193181,  1193183,  -1193182,         // about 1 s
                                 2651491, 2651492,  2651490,  -2651491,         // about 2.2222 s
                                 65536,   65535,    13107200, 0x12345678};
  for (int bit = 0; bit < 31; ++bit) {
    counts.push_back(int32_t{1} << bit);
    counts.push_back(-(int32_t{1} << bit));
    counts.push_back((int32_t{1} << bit) + 1);
    counts.push_back((int32_t{1} << bit) - 1);
  }
  std::mt19937 rng(1193182);
  for (int i = 0; i < 20000; ++i) {
    const uint32_t r = static_cast<uint32_t>(rng());
    counts.push_back(static_cast<int32_t>(r >> (rng() % 32)) * ((rng() & 1) ? -1 : 1));
  }
  return counts;
}

TEST(PitPeriod, ConstantsAreTheNearestValues) {
  EXPECT_EQ(ref::Hex(PitPeriodNsReal48()), ref::Hex(ref::Make(false, 129 + 9, kPeriod40)));
  // Nearest to 838.09534452 = 83809534452 / 10^8, from exact arithmetic:
  // in 40 bits, and in 64 bits.
  EXPECT_EQ(ref::Hex(PitPeriodNsReal48()),
            ref::Hex(ref::Round(false, 83809534452ull, 100000000, 0)));
  const Extended80 e = PitPeriodNsExtended();
  EXPECT_EQ(e.sign_exponent, 16383 + 9);
  const ref::u128 exact_num = static_cast<ref::u128>(83809534452ull) << 54;  // x 2^54 / 10^8
  const ref::u128 floor64 = exact_num / 100000000;
  const ref::u128 remainder = exact_num % 100000000;
  EXPECT_EQ(e.significand, static_cast<uint64_t>(floor64 + (2 * remainder > 100000000 ? 1 : 0)));
  EXPECT_EQ(e.significand, 0xD1861A1FE6D02E2Bull);
}

#ifdef DRVSCOPE_HAVE_X87
namespace x87 = x87_reference;

// The x87 value reduced to the 6-byte real by the test's own rule: the 40
// top bits plus the first dropped one.
Real48 ReduceToReal48(long double value) {
  const Extended80 e = x87::Bits(value);
  if (e.significand == 0) return ref::Make(false, 0, 0);
  uint64_t top = (e.significand >> 24) + (e.significand >> 23 & 1);
  int exponent = (e.sign_exponent & 0x7FFF) - 16383 + 129;
  if (top >> 40) {
    top >>= 1;
    ++exponent;
  }
  return ref::Make((e.sign_exponent & 0x8000) != 0, exponent, top);
}

TEST(ElapsedSecondsExtended, MultiplierLiteralIsTheExactValue) {
  x87::UseExtendedPrecision();
  const Extended80 literal = x87::Bits(838.09534452L);
  EXPECT_EQ(literal.significand, PitPeriodNsExtended().significand);
  EXPECT_EQ(literal.sign_exponent, PitPeriodNsExtended().sign_exponent);
}

TEST(ElapsedSecondsExtended, MatchesTheCoprocessorBitForBit) {
  x87::UseExtendedPrecision();
  for (int32_t n : ElapsedCounts()) {
    volatile long double product = static_cast<long double>(n) * 838.09534452L;
    volatile long double seconds = product / 1e9L;
    ASSERT_EQ(ref::Hex(ElapsedPeriodsToSecondsExtended(n)), ref::Hex(ReduceToReal48(seconds))) << n;
  }
}
#endif

// The 6-byte path rounded exactly: n x period to 40 bits, then / 10^9.
Real48 ExactReal48Seconds(int32_t n) {
  const bool negative = n < 0;
  const uint64_t magnitude = negative ? 0ull - static_cast<int64_t>(n) : static_cast<uint64_t>(n);
  const Real48 product =
      ref::Round(negative, static_cast<ref::u128>(magnitude) * kPeriod40, 1, kPeriodScale40);
  if (product.bytes[0] == 0) return product;
  uint64_t fraction = 0;
  for (int i = 4; i >= 0; --i) fraction = fraction << 8 | product.bytes[1 + i];
  const uint64_t significand = (fraction & ((uint64_t{1} << 39) - 1)) | uint64_t{1} << 39;
  return ref::Round(negative, significand, 1000000000, product.bytes[0] - 168);
}

TEST(ElapsedSecondsReal48, MatchesExactRoundingBitForBit) {
  for (int32_t n : ElapsedCounts())
    ASSERT_EQ(ref::Hex(ElapsedPeriodsToSecondsReal48(n)), ref::Hex(ExactReal48Seconds(n))) << n;
}

TEST(ElapsedSeconds, ZeroPeriodsIsZeroInBothPrecisions) {
  EXPECT_TRUE(Real48IsZero(ElapsedPeriodsToSecondsExtended(0)));
  EXPECT_TRUE(Real48IsZero(ElapsedPeriodsToSecondsReal48(0)));
  EXPECT_FALSE(Real48IsNegative(ElapsedPeriodsToSecondsReal48(0)));
}

TEST(ElapsedSeconds, MinusTenThousandPeriods) {
  // -0.0083809534452 rounded to 40 bits, from exact arithmetic.
  const Real48 expected = ref::Round(true, 83809534452ull, 10000000000000ull, 0);
  EXPECT_EQ(ref::Hex(ElapsedPeriodsToSecondsExtended(-10000)), ref::Hex(expected));
  EXPECT_NEAR(ref::ToDouble(expected), -0.0083809534452, 1e-14);
  EXPECT_EQ(ref::Hex(expected), "7A 36 3D 44 50 89");
  // The 6-byte path carries the multiplier's own rounding error of about
  // 2e-13 relative; here it still lands on the same 40 bits or the next.
  const double french = ref::ToDouble(ElapsedPeriodsToSecondsReal48(-10000));
  EXPECT_NEAR(french, -0.0083809534452, 1e-14);
}

TEST(ElapsedSeconds, LargestCounts) {
  // 2^31 - 1 periods is just under 1800 s; -2^31 is exactly its negative
  // plus one period.
  const double largest = ref::ToDouble(ElapsedPeriodsToSecondsExtended(std::numeric_limits<int32_t>::max()));
  const double smallest = ref::ToDouble(ElapsedPeriodsToSecondsExtended(std::numeric_limits<int32_t>::min()));
  EXPECT_NEAR(largest, 2147483647.0 * 838.09534452e-9, 1e-9);
  EXPECT_NEAR(smallest, -2147483648.0 * 838.09534452e-9, 1e-9);
  EXPECT_NEAR(ref::ToDouble(ElapsedPeriodsToSecondsReal48(std::numeric_limits<int32_t>::min())),
              smallest, 1e-9);
}

TEST(ElapsedSeconds, BuildPicksItsPrecision) {
  // These tests link the English core: extended precision.
  for (int32_t n : {1, -10000, 2651491, 0x7FFFFFFF})
    EXPECT_EQ(ref::Hex(ElapsedPeriodsToSeconds(n)), ref::Hex(ElapsedPeriodsToSecondsExtended(n)));
}

}  // namespace
