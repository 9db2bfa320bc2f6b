// The edge-to-edge speed in hundredths of an rpm, against the exact
// quotient worked out with the host's 128-bit integers.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "report/speed_hundredths.h"

namespace {

using u128 = unsigned __int128;

// 200 revolutions x 60 x 100 over periods x 838.09534452 ns, rounded to
// nearest: 12 x 10^22 / (periods x 83809534452), in the test's own terms.
uint64_t Reference(int32_t periods) {
  const u128 dividend = static_cast<u128>(12) * 100'000'000'000ull * 100'000'000'000ull;
  const u128 divisor = static_cast<u128>(periods) * 83'809'534'452ull;
  return static_cast<uint64_t>((2 * dividend + divisor) / (2 * divisor));
}

TEST(SpeedHundredths, TimeThatDidNotAdvanceGivesNoSpeed) {
  for (int32_t periods : {0, -1, -65536, INT32_MIN}) {
    EXPECT_EQ(SpeedHundredthsOver200(periods), 0u) << periods;
  }
}

TEST(SpeedHundredths, KnownSpeeds) {
  const struct {
    int32_t periods;
    uint64_t hundredths;
  } cases[] = {
      {2'651'514, 540'000},    // 200 revolutions at 5400 rpm: 2.2222 s
      {3'977'272, 360'000},    // 3600 rpm: 3.3333 s
      {954'545, 1'500'001},    // 15000 rpm: 0.8 s, to a period: 15000.0079
      {1'985'225, 721'237},    // 7212.37 rpm: 1.66380815 s
      {1, 1'431'818'000'000},  // one period: the largest rate there is
      {INT32_MAX, 667},        // 1800 s: 6.67 rpm
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpeedHundredthsOver200(c.periods), c.hundredths) << c.periods;
    EXPECT_EQ(SpeedHundredthsOver200(c.periods), Reference(c.periods)) << c.periods;
  }
}

TEST(SpeedHundredths, MatchesTheExactQuotientEverywhere) {
  std::mt19937 random(10);
  for (int i = 0; i < 50000; ++i) {
    const int32_t periods = static_cast<int32_t>(random() >> (random() % 31)) | 1;
    ASSERT_EQ(SpeedHundredthsOver200(periods), Reference(periods)) << periods;
  }
  // Around 5400 rpm, where the figure changes every few periods.
  for (int32_t periods = 2'651'000; periods < 2'652'000; ++periods) {
    ASSERT_EQ(SpeedHundredthsOver200(periods), Reference(periods)) << periods;
  }
}

}  // namespace
