// Fixed-point text of the 6-byte real, checked against the C library's exact
// decimal expansion rounded half away from zero by the test itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "common/real48.h"
#include "real48_reference.h"

namespace {

namespace ref = real48_reference;

std::string Format(const Real48& value, int decimals, int capacity = 100) {
  char out[100];
  const uint8_t n = FormatReal48Fixed(value, static_cast<uint8_t>(decimals), out,
                                      static_cast<uint8_t>(capacity));
  return std::string(out, n);
}

// printf writes a binary fraction's decimal expansion exactly when given
// enough places; the rounding to `decimals` is done here on the digits.
std::string Expected(double value, int decimals) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.200f", std::fabs(value));
  std::string exact = buffer;
  const size_t point = exact.find('.');
  std::string kept = exact.substr(0, point) + exact.substr(point + 1, decimals);
  if (exact[point + 1 + decimals] >= '5') {  // at least one half: away from zero
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    if (i < 0) kept.insert(kept.begin(), '1');
    else ++kept[i];
  }
  std::string text = kept.substr(0, kept.size() - decimals);
  if (decimals > 0) {
    text += '.';
    text += kept.substr(kept.size() - decimals);
  }
  if (value < 0) text.insert(text.begin(), '-');
  return text;
}

TEST(FormatReal48Fixed, Table) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0.5, 1, "0.5"},      // the printed tolerance
      {0.0, 1, "0.0"},      {0.0, 0, "0"},         {5400, 0, "5400"},
      {5400, 2, "5400.00"}, {0.25, 1, "0.3"},      {-0.25, 1, "-0.3"},
      {2.5, 0, "3"},        {-2.5, 0, "-3"},       {0.125, 2, "0.13"},
      {9.96875, 1, "10.0"}, {-0.03125, 1, "-0.0"}, {0.0625, 4, "0.0625"},
      {1e9, 3, "1000000000.000"},
      {std::ldexp(1.0, -128), 3, "0.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(ref::FromDouble(c.value), c.decimals), c.text) << c.value;
}

TEST(FormatReal48Fixed, ElapsedTimeOfMinusTenThousandPeriods) {
  // -0.0083809534452 to 40 bits, to six and to the most decimals.
  const Real48 v = ref::FromDouble(-0.0083809534452);
  EXPECT_EQ(Format(v, 6), "-0.008381");
  EXPECT_EQ(Format(v, 30), Expected(ref::ToDouble(v), 30));
}

TEST(FormatReal48Fixed, AgreesWithExactExpansionOnRandomValues) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 5000; ++i) {
    const uint64_t significand = (rng() & ((uint64_t{1} << 39) - 1)) | uint64_t{1} << 39;
    const int exponent = 1 + static_cast<int>(rng() % 255);
    const Real48 v = ref::Make(rng() % 2, exponent, significand);
    const int decimals = static_cast<int>(rng() % (kReal48MaxDecimals + 1));
    EXPECT_EQ(Format(v, decimals), Expected(ref::ToDouble(v), decimals))
        << ref::Hex(v) << " decimals " << decimals;
  }
}

TEST(FormatReal48Fixed, RefusesWhatDoesNotFit) {
  const Real48 v = ref::FromDouble(-12.5);
  EXPECT_EQ(Format(v, 1, 5), "-12.5");
  EXPECT_EQ(Format(v, 1, 4), "");
  EXPECT_EQ(Format(v, kReal48MaxDecimals + 1), "");
  // The largest magnitude: 39 integer digits and the most decimals still fit.
  const Real48 largest = ref::Make(false, 255, ~uint64_t{0});
  EXPECT_EQ(Format(largest, kReal48MaxDecimals), Expected(ref::ToDouble(largest), kReal48MaxDecimals));
}

}  // namespace
