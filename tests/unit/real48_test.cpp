// The 6-byte real's operations against exact integer references.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "common/real48.h"
#include "real48_reference.h"

namespace {

namespace ref = real48_reference;

void ExpectSame(const Real48& actual, const Real48& expected) {
  EXPECT_EQ(ref::Hex(actual), ref::Hex(expected)) << ref::ToDouble(actual) << " vs "
                                                  << ref::ToDouble(expected);
}

TEST(Real48, ByteLayout) {
  // 1.0: exponent byte 129, no fraction; the sign is the top bit of byte 5.
  ExpectSame(Real48FromInt32(1), ref::Make(false, 129, 0));
  EXPECT_EQ(ref::Hex(Real48FromInt32(1)), "81 00 00 00 00 00");
  EXPECT_EQ(ref::Hex(Real48FromInt32(-1)), "81 00 00 00 00 80");
  EXPECT_EQ(ref::Hex(Real48FromInt32(3)), "82 00 00 00 00 40");
  EXPECT_EQ(ref::Hex(Real48FromInt32(200)), "88 00 00 00 00 48");
  EXPECT_EQ(ref::Hex(Real48Zero()), "00 00 00 00 00 00");
}

TEST(Real48, FromInt32IsExact) {
  const int32_t values[] = {0, 1, -1, 2, 60, 200, -10000, 1000000000, 0x7FFFFFFF,
                            std::numeric_limits<int32_t>::min(), 0x40000000, -0x40000001, 12345678};
  for (int32_t v : values) {
    const Real48 r = Real48FromInt32(v);
    EXPECT_EQ(ref::ToDouble(r), static_cast<double>(v)) << v;
    EXPECT_EQ(Real48IsZero(r), v == 0) << v;
    EXPECT_EQ(Real48IsNegative(r), v < 0) << v;
  }
}

// Random operands over a wide exponent range, each result compared bit for
// bit with the exactly rounded one.
class Real48Random : public ::testing::Test {
 protected:
  Real48 Next(uint64_t* significand, int* exponent, bool* negative) {
    *significand = (rng_() & ((uint64_t{1} << 39) - 1)) | uint64_t{1} << 39;
    // Now and then a significand with a short tail, where ties can occur.
    if (rng_() % 4 == 0) *significand &= ~((uint64_t{1} << (rng_() % 39)) - 1);
    *exponent = 129 + static_cast<int>(rng_() % 101) - 50;
    *negative = rng_() % 2;
    return ref::Make(*negative, *exponent, *significand);
  }
  std::mt19937_64 rng_{20261222};
};

TEST_F(Real48Random, MultiplyIsCorrectlyRounded) {
  for (int i = 0; i < 20000; ++i) {
    uint64_t sa, sb;
    int ea, eb;
    bool na, nb;
    const Real48 a = Next(&sa, &ea, &na), b = Next(&sb, &eb, &nb);
    const Real48 expected = ref::Round(na != nb, static_cast<ref::u128>(sa) * sb, 1,
                                       (ea - 168) + (eb - 168));
    ExpectSame(Real48Multiply(a, b), expected);
  }
}

TEST_F(Real48Random, DivideIsCorrectlyRounded) {
  for (int i = 0; i < 20000; ++i) {
    uint64_t sa, sb;
    int ea, eb;
    bool na, nb;
    const Real48 a = Next(&sa, &ea, &na), b = Next(&sb, &eb, &nb);
    const Real48 expected = ref::Round(na != nb, sa, sb, (ea - 168) - (eb - 168));
    ExpectSame(Real48Divide(a, b), expected);
  }
}

TEST(Real48, MultiplyTiesGoAwayFromZero) {
  // (2^31 - 1) x 513 = 2^40 + 2^31 - 513: 41 bits ending in 1, an exact tie
  // between two 40-bit neighbours. Both signs round to the larger magnitude.
  const Real48 a = Real48FromInt32(0x7FFFFFFF), b = Real48FromInt32(513);
  const double exact = 2147483647.0 * 513;
  EXPECT_EQ(ref::ToDouble(Real48Multiply(a, b)), exact + 1);
  EXPECT_EQ(ref::ToDouble(Real48Multiply(Real48FromInt32(-0x7FFFFFFF), b)), -(exact + 1));
  // Just below the tie (the first dropped bit clear), the product truncates.
  const double lower = 2147483647.0 * 511;  // 2^40 - 2^31 - 511: 40 bits, exact
  EXPECT_EQ(ref::ToDouble(Real48Multiply(a, Real48FromInt32(511))), lower);
}

TEST(Real48, ExponentRange) {
  const Real48 tiny = ref::Make(false, 1, uint64_t{1} << 39);  // 2^-128, the smallest
  const Real48 half = ref::FromDouble(0.5);
  EXPECT_TRUE(Real48IsZero(Real48Multiply(tiny, half)));       // underflow gives 0
  EXPECT_FALSE(Real48IsNegative(Real48Multiply(tiny, ref::FromDouble(-0.5))));
  EXPECT_EQ(ref::ToDouble(Real48Multiply(tiny, Real48FromInt32(1))), std::ldexp(1.0, -128));
  // Overflow saturates to the largest magnitude, keeping the sign.
  const Real48 largest = ref::Make(false, 255, ~uint64_t{0});
  const Real48 big = ref::Make(false, 250, uint64_t{1} << 39);
  ExpectSame(Real48Multiply(big, big), largest);
  ExpectSame(Real48Multiply(big, ref::FromDouble(-1e30)), ref::Make(true, 255, ~uint64_t{0}));
  ExpectSame(Real48Divide(big, tiny), largest);
  // Division by zero saturates the same way; zero divided by anything is 0.
  ExpectSame(Real48Divide(Real48FromInt32(-200), Real48Zero()), ref::Make(true, 255, ~uint64_t{0}));
  ExpectSame(Real48Divide(Real48Zero(), Real48Zero()), Real48Zero());
  ExpectSame(Real48Multiply(Real48FromInt32(-5), Real48Zero()), Real48Zero());
}

TEST(Real48Round, HalvesGoAwayFromZero) {
  const struct {
    double value;
    int32_t rounded;
  } cases[] = {
      {0.0, 0},
      {0.25, 0},
      {0.4999999999, 0},
      {0.5, 1},
      {-0.5, -1},
      {1.5, 2},
      {2.5, 3},
      {-2.5, -3},
      {5399.5, 5400},
      {-5399.5, -5400},
      {5399.4999847412109375, 5399},
      {5400.25, 5400},
      {-0.0083809534452, 0},
      {std::ldexp(1.0, -128), 0},
      {2147483647.0, 2147483647},
      {2147483647.25, 2147483647},
      {-2147483648.0, std::numeric_limits<int32_t>::min()},
      {-2147483648.25, std::numeric_limits<int32_t>::min()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Real48Round(ref::FromDouble(c.value)), c.rounded) << c.value;
  }
}

TEST(Real48Round, SaturatesOutsideThirtyTwoBits) {
  const double cases[] = {2147483647.5, 2147483648.0, 1e12, std::ldexp(1.0, 126)};
  for (double v : cases) {
    EXPECT_EQ(Real48Round(ref::FromDouble(v)), std::numeric_limits<int32_t>::max()) << v;
    EXPECT_EQ(Real48Round(ref::FromDouble(-v - 1)), std::numeric_limits<int32_t>::min()) << v;
  }
}

}  // namespace
