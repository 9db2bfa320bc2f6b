#include <gtest/gtest.h>

#include <string>

#include "common/decimal.h"

namespace {

std::string Decimal(uint64_t v) {
  char digits[20];
  return std::string(digits, FormatDecimalU64(v, digits));
}

TEST(FormatDecimalU64, EdgesOfTheRange) {
  EXPECT_EQ(Decimal(0), "0");
  EXPECT_EQ(Decimal(9), "9");
  EXPECT_EQ(Decimal(10), "10");
  EXPECT_EQ(Decimal(4294967295ull), "4294967295");
  EXPECT_EQ(Decimal(4294967296ull), "4294967296");
  EXPECT_EQ(Decimal(65535ull * 65535 * 65535 * 65535), "18445618199572250625");
  EXPECT_EQ(Decimal(18446744073709551615ull), "18446744073709551615");
  EXPECT_EQ(Decimal(10000000000000000000ull), "10000000000000000000");
}

TEST(FormatDecimalU64, AgreesWithTheLibraryOnManyValues) {
  uint64_t v = 1;
  for (int i = 0; i < 2000; ++i) {
    v = v * 6364136223846793005ull + 1442695040888963407ull;
    const uint64_t sample = v >> (i % 64);
    EXPECT_EQ(Decimal(sample), std::to_string(sample));
  }
}

}  // namespace
