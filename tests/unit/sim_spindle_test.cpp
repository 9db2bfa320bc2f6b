// The index pulse of the simulated drives: one per revolution of exactly
// 60/rpm s, of the configured width, from the configured phase.
#include <gtest/gtest.h>

#include <vector>

#include "sim/ide/spindle.h"

namespace {

DriveConfig Turning(double rpm, uint32_t phase_ppm = 0) {
  DriveConfig d;
  d.rpm = rpm;
  d.index_phase_ppm = phase_ppm;
  return d;
}

// Rising and falling edges of the index bit sampled every `step` over `span`.
struct Edges {
  std::vector<SimTime> rising, falling;
};
Edges Sample(Spindle& s, SimTime span, SimTime step) {
  Edges e;
  bool last = s.IndexAt(0);
  for (SimTime t = step; t <= span; t += step) {
    const bool now = s.IndexAt(t);
    if (now && !last) e.rising.push_back(t);
    if (!now && last) e.falling.push_back(t);
    last = now;
  }
  return e;
}

TEST(SimSpindle, OnePulseARevolutionOfOnePercent) {
  Spindle s(Turning(5400, 500'000));  // half a revolution to go at time 0
  const Edges e = Sample(s, Milliseconds(100), Microseconds(1));
  // 60/5400 s = 11.111 ms: from 5.556 ms on, nine pulses in 100 ms.
  ASSERT_EQ(e.rising.size(), 9u);
  ASSERT_EQ(e.falling.size(), 9u);
  for (size_t i = 0; i < e.rising.size(); ++i) {
    const double start_ms = static_cast<double>(e.rising[i]) / kSimMillisecond;
    EXPECT_NEAR(start_ms, 5.5556 + 11.1111 * static_cast<double>(i), 0.002);
    // 1 % of 11.111 ms = 111.1 us, to the 1 us sampling step.
    const double width_us = static_cast<double>(e.falling[i] - e.rising[i]) / kSimMicrosecond;
    EXPECT_NEAR(width_us, 111.1, 1.0);
  }
}

TEST(SimSpindle, RevolutionsStayExactOverAMinute) {
  Spindle s(Turning(5400));
  // 5400 revolutions later the pulse starts at exactly 60 s, not a unit off.
  const SimTime minute = 60 * kSimUnitsPerSecond;
  EXPECT_EQ(s.NextPulseStart(minute - Microseconds(10)), minute);
  EXPECT_TRUE(s.IndexAt(minute));
  EXPECT_FALSE(s.IndexAt(minute - 1));
  // A revolution of 7200 rpm: 8.333... ms, whose start times round up.
  Spindle fast(Turning(7200));
  EXPECT_EQ(fast.NextPulseStart(1), 833'333'333'333'334ull);
  EXPECT_EQ(fast.NextPulseStart(0), 0u);
}

TEST(SimSpindle, SpeedWithADecimalFraction) {
  // 7212.37 rpm: a revolution of 60 / 7212.37 s = 8.3190407591... ms. The
  // speed is exact in millionths of an rpm, so pulse n starts at
  // ceil(n x 60 x 10^23 / 7212370000) units, with no error carried along.
  Spindle s(Turning(7212.37));
  EXPECT_EQ(s.RevolutionTime(), 831'904'075'914'019ull);
  const SimTime pulse_7212 = 5'999'692'195'491'911'813ull;  // 59.9969 s
  EXPECT_EQ(s.NextPulseStart(pulse_7212 - Microseconds(100)), pulse_7212);
  EXPECT_FALSE(s.IndexAt(pulse_7212 - 1));
  EXPECT_TRUE(s.IndexAt(pulse_7212));
}

TEST(SimSpindle, FixedPulseWidth) {
  DriveConfig d = Turning(3600);
  d.index_width_time = Microseconds(250);
  Spindle s(d);
  EXPECT_TRUE(s.IndexAt(Microseconds(250) - 1));
  EXPECT_FALSE(s.IndexAt(Microseconds(250)));
  const SimTime second = s.NextPulseStart(1);
  EXPECT_EQ(second, 1'666'666'666'666'667ull);  // 16.667 ms
  EXPECT_TRUE(s.IndexAt(second + Microseconds(249)));
  EXPECT_FALSE(s.IndexAt(second + Microseconds(251)));
}

TEST(SimSpindle, PhaseInsideThePulseAtTimeZero) {
  // Already 0.5 % into the revolution: the pulse ends 0.5 % later.
  Spindle s(Turning(6000, 5'000));  // 10 ms revolution
  EXPECT_TRUE(s.IndexAt(0));
  EXPECT_TRUE(s.IndexAt(Microseconds(50) - 1));
  EXPECT_FALSE(s.IndexAt(Microseconds(50)));
  EXPECT_EQ(s.NextPulseStart(0), Milliseconds(10) - Microseconds(50));
}

TEST(SimSpindle, StoppedSpindleGivesNoPulse) {
  Spindle s(Turning(0));
  const Edges e = Sample(s, Milliseconds(200), Microseconds(5));
  EXPECT_TRUE(e.rising.empty());
  EXPECT_FALSE(s.IndexAt(0));
  EXPECT_EQ(s.NextPulseStart(0), kSimNever);
}

TEST(SimSpindle, SpinningDownEndsThePulses) {
  DriveConfig d = Turning(6000);  // a revolution every 10 ms, pulse at its start
  d.spindle_stops_at = Milliseconds(35);
  Spindle s(d);
  const Edges e = Sample(s, Milliseconds(100), Microseconds(10));
  EXPECT_EQ(e.rising.size(), 3u);  // at 10, 20 and 30 ms; the one at 40 never comes
  EXPECT_FALSE(s.IndexAt(Milliseconds(40)));
  EXPECT_EQ(s.NextPulseStart(Milliseconds(31)), kSimNever);
  EXPECT_EQ(s.NextPulseStart(Milliseconds(25)), Milliseconds(30));
}

TEST(SimSpindle, StuckIndexFaults) {
  DriveConfig set = Turning(5400);
  set.faults.index = IndexFault::kStuckSet;
  DriveConfig clear = Turning(5400);
  clear.faults.index = IndexFault::kStuckClear;
  Spindle s(set), c(clear);
  for (SimTime t = 0; t < Milliseconds(30); t += Microseconds(7)) {
    ASSERT_TRUE(s.IndexAt(t));
    ASSERT_FALSE(c.IndexAt(t));
  }
}

TEST(SimSpindle, SamplingBackwardsGivesTheSameAnswers) {
  Spindle forward(Turning(4500, 123'456));
  Spindle backward(Turning(4500, 123'456));
  std::vector<SimTime> times;
  for (SimTime t = 0; t < Milliseconds(40); t += Microseconds(3)) times.push_back(t);
  std::vector<bool> a(times.size()), b(times.size());
  for (size_t i = 0; i < times.size(); ++i) a[i] = forward.IndexAt(times[i]);
  for (size_t i = times.size(); i-- > 0;) b[i] = backward.IndexAt(times[i]);
  EXPECT_EQ(a, b);
}

}  // namespace
