#include "common/decimal.h"

namespace {
// Powers of ten from 10^19 down to 10^0: a digit is found by repeated
// subtraction, so only 64-bit compares and subtractions are needed.
constexpr uint64_t kPowersOfTen[20] = {
    10000000000000000000ull, 1000000000000000000ull, 100000000000000000ull,
    10000000000000000ull,    1000000000000000ull,    100000000000000ull,
    10000000000000ull,       1000000000000ull,       100000000000ull,
    10000000000ull,          1000000000ull,          100000000ull,
    10000000ull,             1000000ull,             100000ull,
    10000ull,                1000ull,                100ull,
    10ull,                   1ull};
}  // namespace

uint8_t FormatDecimalU64(uint64_t value, char digits[20]) {
  uint8_t count = 0;
  for (uint8_t i = 0; i < 20; ++i) {
    char digit = '0';
    while (value >= kPowersOfTen[i]) {
      value -= kPowersOfTen[i];
      ++digit;
    }
    if (digit != '0' || count != 0 || i == 19) digits[count++] = digit;
  }
  return count;
}
