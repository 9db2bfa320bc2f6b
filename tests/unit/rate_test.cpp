// The spindle speed from the elapsed time of 200 index pulses.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/elapsed_seconds.h"
#include "real48_reference.h"
#include "report/rate.h"

namespace {

namespace ref = real48_reference;

TEST(RotationRate, DivisionFirstThenTimesSixty) {
  // Times where the order of the operations shows in the last bit: 200 / s
  // rounded, then x 60 rounded, is not 12000 / s rounded once. The expected
  // bytes come from exact rational arithmetic rounded at each step (200 / 1.5
  // = 133.33... rounds down, and x 60 keeps the shortfall: 7999.99999999...,
  // where 12000 / 1.5 is exactly 8000).
  const struct {
    double seconds;
    const char* division_first;  // the rate as the program computes it
    const char* one_division;    // 12000 / seconds: the order it must not use
  } cases[] = {
      {1.5, "8D FF FF FF FF 79", "8D 00 00 00 00 7A"},
      {3.3333, "8C 1D 75 93 00 61", "8C 1E 75 93 00 61"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    const Real48 seconds = ref::FromDouble(c.seconds);
    EXPECT_EQ(ref::Hex(RotationRate(seconds)), c.division_first);
    EXPECT_EQ(ref::Hex(Real48Divide(Real48FromInt32(12000), seconds)), c.one_division);
  }
}

TEST(RateToRpm, TwoHundredPulsesInTwoPointTwoTwoTwoTwoSeconds) {
  EXPECT_EQ(RateToRpm(ref::FromDouble(2.2222)), 5400);
  // The same time as the timer delivers it, in both precisions: 2651488
  // periods are 2.22219974... s.
  EXPECT_EQ(RateToRpm(ElapsedPeriodsToSecondsExtended(2651488)), 5400);
  EXPECT_EQ(RateToRpm(ElapsedPeriodsToSecondsReal48(2651488)), 5400);
}

TEST(RateToRpm, Table) {
  const struct {
    double seconds;
    uint16_t rpm;
  } cases[] = {
      {12000.0 / 3600, 3600},  {12000.0 / 7200, 7200},
      {60.0, 200},             {12000.0, 1},
      {24000.0, 1},            // exactly 0.5 rpm rounds up to 1
      {24001.0, 0},            // below one half: no speed
      {12000.0 / 65535, 65535},
      {12000.0 / 65536, 0},    // 65536 is not wrapped to 0 ...
      {12000.0 / 65537, 0},    // ... nor 65537 to 1
      {12000.0 / 131072, 0},
      {838.09534452e-9, 0},    // one period: a rate far beyond 32 bits
      {0.0, 0},                // no time at all
      {-2.2222, 0},            // across the midnight reset of the BIOS count
      {-1799.0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RateToRpm(ref::FromDouble(c.seconds)), c.rpm) << c.seconds;
}

TEST(RateToRpm, ZeroPeriodsAndNegativeCountsGiveNoSpeed) {
  EXPECT_EQ(RateToRpm(ElapsedPeriodsToSecondsExtended(0)), 0);
  EXPECT_EQ(RateToRpm(ElapsedPeriodsToSecondsExtended(-10000)), 0);
  EXPECT_EQ(RateToRpm(ElapsedPeriodsToSecondsReal48(-2651488)), 0);
}

}  // namespace
