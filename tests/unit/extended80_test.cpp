// The integer 80-bit extended type against the host's x87 long double.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "common/extended80.h"
#include "real48_reference.h"
#include "x87_reference.h"

namespace {

namespace ref = real48_reference;

bool Same(const Extended80& a, const Extended80& b) {
  return a.significand == b.significand && a.sign_exponent == b.sign_exponent;
}

::testing::AssertionResult SameBits(const Extended80& actual, const Extended80& expected) {
  if (Same(actual, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << std::hex << "got " << actual.sign_exponent << ":" << actual.significand << ", want "
         << expected.sign_exponent << ":" << expected.significand;
}

Extended80 Make(bool negative, int exponent, uint64_t significand) {
  return Extended80{significand, static_cast<uint16_t>(exponent | (negative ? 0x8000 : 0))};
}

#ifdef DRVSCOPE_HAVE_X87
namespace x87 = x87_reference;

class Extended80VsX87 : public ::testing::Test {
 protected:
  void SetUp() override { x87::UseExtendedPrecision(); }
  Extended80 Next() {
    uint64_t significand = rng_() | uint64_t{1} << 63;
    if (rng_() % 4 == 0) significand &= ~((uint64_t{1} << (rng_() % 63)) - 1);  // short tails
    return Make(rng_() % 2, 16383 - 200 + static_cast<int>(rng_() % 401), significand);
  }
  std::mt19937_64 rng_{838};
};

TEST_F(Extended80VsX87, FromInt32IsExact) {
  const int32_t values[] = {0, 1, -1, 1000000000, -10000, std::numeric_limits<int32_t>::max(),
                            std::numeric_limits<int32_t>::min(), 0x00010000, 12345};
  for (int32_t v : values) EXPECT_TRUE(SameBits(Extended80FromInt32(v), x87::Bits(v))) << v;
}

TEST_F(Extended80VsX87, MultiplyRoundsLikeTheCoprocessor) {
  for (int i = 0; i < 20000; ++i) {
    const Extended80 a = Next(), b = Next();
    const volatile long double product = x87::FromBits(a) * x87::FromBits(b);
    EXPECT_TRUE(SameBits(Extended80Multiply(a, b), x87::Bits(product)));
  }
}

TEST_F(Extended80VsX87, DivideRoundsLikeTheCoprocessor) {
  for (int i = 0; i < 20000; ++i) {
    const Extended80 a = Next(), b = Next();
    const volatile long double quotient = x87::FromBits(a) / x87::FromBits(b);
    EXPECT_TRUE(SameBits(Extended80Divide(a, b), x87::Bits(quotient)));
  }
}

TEST_F(Extended80VsX87, MultiplyTiesGoToEven) {
  // (2^32 + 1)(2^32 + 3) = 2^64 + 2^34 + 3 and (2^32 + 1)^2 = 2^64 + 2^33 + 1:
  // 65 bits ending in 1, exact ties; the first rounds up, the second down.
  const Extended80 a = x87::Bits(4294967297.0L), b = x87::Bits(4294967299.0L);
  EXPECT_TRUE(SameBits(Extended80Multiply(a, b), Make(false, 16383 + 64, (uint64_t{1} << 63) + (uint64_t{1} << 33) + 2)));
  EXPECT_TRUE(SameBits(Extended80Multiply(a, a), Make(false, 16383 + 64, (uint64_t{1} << 63) + (uint64_t{1} << 32))));
  const volatile long double up = 4294967297.0L * 4294967299.0L;
  EXPECT_TRUE(SameBits(Extended80Multiply(a, b), x87::Bits(up)));
}
#endif

TEST(Extended80, ZeroAndRange) {
  const Extended80 zero = Extended80FromInt32(0);
  EXPECT_TRUE(SameBits(zero, Make(false, 0, 0)));
  EXPECT_TRUE(SameBits(Extended80Multiply(zero, Extended80FromInt32(-7)), zero));
  EXPECT_TRUE(SameBits(Extended80Divide(zero, Extended80FromInt32(-7)), zero));
  const Extended80 largest = Make(true, 0x7FFE, ~uint64_t{0});
  EXPECT_TRUE(SameBits(Extended80Divide(Extended80FromInt32(-1), zero), largest));
  const Extended80 huge = Make(false, 0x7F00, uint64_t{1} << 63);
  EXPECT_TRUE(SameBits(Extended80Multiply(huge, huge), Make(false, 0x7FFE, ~uint64_t{0})));
  EXPECT_TRUE(SameBits(Extended80Multiply(huge, Make(true, 0x7F00, uint64_t{1} << 63)), largest));
  const Extended80 tiny = Make(false, 0x0100, uint64_t{1} << 63);
  EXPECT_TRUE(SameBits(Extended80Multiply(tiny, tiny), zero));
}

TEST(Extended80, ToReal48AddsTheFirstDroppedBit) {
  const uint64_t top40 = 0xD1861A1FE6ull;  // the kept 40 bits, an even last bit
  const struct {
    uint64_t low24;  // the 24 dropped bits
    uint64_t rounded40;
  } cases[] = {
      {0x000000, top40},      {0x7FFFFF, top40},      // below one half: kept
      {0x800000, top40 + 1},  {0xFFFFFF, top40 + 1},  // a tie and above: up
  };
  for (const auto& c : cases) {
    for (bool negative : {false, true}) {
      const Extended80 e = Make(negative, 16383 + 9, top40 << 24 | c.low24);
      EXPECT_EQ(ref::Hex(Extended80ToReal48(e)), ref::Hex(ref::Make(negative, 129 + 9, c.rounded40)))
          << std::hex << c.low24;
    }
  }
  // All ones round up into the next binade.
  EXPECT_EQ(ref::Hex(Extended80ToReal48(Make(false, 16383, ~uint64_t{0}))),
            ref::Hex(ref::Make(false, 130, uint64_t{1} << 39)));
  // Below 2^-128 the 6-byte real has no exponent: 0.
  EXPECT_EQ(ref::Hex(Extended80ToReal48(Make(true, 16383 - 129, uint64_t{1} << 63))),
            ref::Hex(Real48Zero()));
  EXPECT_EQ(ref::Hex(Extended80ToReal48(Make(false, 16383 - 128, uint64_t{1} << 63))),
            ref::Hex(ref::Make(false, 1, uint64_t{1} << 39)));
}

}  // namespace
