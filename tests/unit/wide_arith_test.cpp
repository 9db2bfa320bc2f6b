// The 128-bit helpers against the host compiler's own 128-bit integers.
#include <gtest/gtest.h>

#include <random>

#include "common/wide_arith.h"

namespace {

using u128 = unsigned __int128;

u128 Join(U128 v) { return static_cast<u128>(v.high) << 64 | v.low; }

void ExpectDivision(u128 dividend, uint64_t divisor) {
  const U128 split{static_cast<uint64_t>(dividend >> 64), static_cast<uint64_t>(dividend)};
  const WideQuotient q = DivideWide(split, divisor);
  EXPECT_EQ(q.quotient, static_cast<uint64_t>(dividend / divisor));
  EXPECT_EQ(q.remainder, static_cast<uint64_t>(dividend % divisor));
}

TEST(WideArith, DivisionAtItsEdges) {
  const uint64_t kTop = ~0ull;
  ExpectDivision(0, 1);
  ExpectDivision(kTop, 1);
  ExpectDivision(static_cast<u128>(kTop - 1) << 64 | kTop, kTop);  // largest quotient
  ExpectDivision(static_cast<u128>(1) << 64, kTop);
  // Remainders with the top bit set: the doubled remainder needs 65 bits.
  ExpectDivision(static_cast<u128>(0x8000000000000000ull) << 64, 0x8000000000000001ull);
  ExpectDivision(static_cast<u128>(kTop - 2) << 64 | 12345, kTop - 1);
  // The speed's own case: 10^22 over the period factor times a count.
  const U128 ten_to_22 = MultiplyWide(100000000000ull, 100000000000ull);
  ExpectDivision(Join(ten_to_22), 6984127871ull * 2147483647ull);
  ExpectDivision(Join(ten_to_22), 6984127871ull);
}

TEST(WideArith, DivisionMatchesOnRandomValues) {
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 20000; ++i) {
    uint64_t divisor = random() >> (random() % 64);
    if (divisor == 0) divisor = 1;
    const uint64_t high = divisor == 1 ? 0 : random() % divisor;
    ExpectDivision(static_cast<u128>(high) << 64 | random(), divisor);
  }
}

TEST(WideArith, ProductMatchesOnRandomValues) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t a = random(), b = random() >> (random() % 64);
    EXPECT_EQ(Join(MultiplyWide(a, b)), static_cast<u128>(a) * b);
  }
}

}  // namespace
