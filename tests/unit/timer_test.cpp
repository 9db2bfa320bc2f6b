// The tick timer's stamps and their correction, on a simulated PC whose
// accesses cost no time, so that every reading is exactly what the test set.
#include <gtest/gtest.h>

#include "hw/timer.h"
#include "platform/sim/sim_platform.h"
#include "sim/machine/machine.h"

namespace {

MachineConfig FrozenMachine(uint32_t ticks, uint32_t periods_into_tick) {
  MachineConfig c;
  c.costs = AccessCosts{0, 0, 0};
  c.start_ticks = ticks;
  c.pit_elapsed_periods = periods_into_tick;
  return c;
}

TickStamp Stamp(uint32_t ticks, uint16_t within) {
  return TickStamp{static_cast<uint16_t>(ticks >> 16), static_cast<uint16_t>(ticks), within};
}

bool Same(const TickStamp& a, const TickStamp& b) {
  return a.tick_high == b.tick_high && a.tick_low == b.tick_low && a.within == b.within;
}

TEST(TickStamp, WithinTickPartFromTheLatchedCount) {
  // The counter runs down from 65536 (read back as 0): after p periods it
  // holds 65536 - p, and the stamp's within-tick part is p again.
  const struct {
    uint32_t periods;
    uint16_t count;
  } cases[] = {{0, 0}, {1, 65535}, {65535, 1}, {20, 65516}};
  for (const auto& c : cases) {
    Machine m(FrozenMachine(7, c.periods));
    InstalledMachine installed(m);
    const TickStamp s = ReadTickStamp();
    EXPECT_EQ(s.within, static_cast<uint16_t>(0u - c.count)) << c.periods;
    EXPECT_EQ(s.within, c.periods % 65536);
    EXPECT_EQ(s.tick_low, 7);
    EXPECT_EQ(s.tick_high, 0);
  }
}

TEST(TickStamp, ReadingOrderIsTickWordsThenLatchThenTwoCounterBytes) {
  Machine m(FrozenMachine(0x00123456, 100));
  InstalledMachine installed(m);
  const TickStamp s = ReadTickStamp();
  EXPECT_TRUE(Same(s, Stamp(0x00123456, 100)));
  EXPECT_EQ(m.BiosReads(), 2u);
  ASSERT_EQ(m.Writes().size(), 1u);
  EXPECT_EQ(m.Writes()[0].port, 0x43);
  EXPECT_EQ(m.Writes()[0].value, 0x04);
  EXPECT_EQ(m.ByteReads(0x40), 2u);
  EXPECT_TRUE(m.InterruptsEnabled());
}

struct CorrectionCase {
  const char* what;
  TickStamp previous;
  uint32_t ticks;  // what the hardware shows
  uint16_t within;
  TickStamp start;
  TickStamp corrected;
  int32_t elapsed;
};

const CorrectionCase kCorrectionCases[] = {
    {"reload not yet counted by the BIOS", Stamp(5, 65000), 5, 20, Stamp(5, 0), Stamp(6, 20), 65556},
    {"a later part is not corrected", Stamp(6, 20), 5, 900, Stamp(5, 0), Stamp(5, 900), 900},
    {"correction carries into the high word", Stamp(0xFFFF, 100), 0xFFFF, 50, Stamp(0xFFFF, 0),
     Stamp(0x10000, 50), 65536 + 50},
    {"a reading equal to the previous one gains a tick", Stamp(7, 300), 7, 300, Stamp(7, 0),
     Stamp(8, 300), 65536 + 300},
    {"first call, all-zero reading", Stamp(0, 0), 0, 0, Stamp(0, 0), Stamp(1, 0), 65536},
    {"first call, any other reading", Stamp(0, 0), 0, 1, Stamp(0, 0), Stamp(0, 1), 1},
    {"parts compared one by one, not as one number", Stamp(9, 10), 10, 5, Stamp(9, 0), Stamp(10, 5),
     65536 + 5},
    {"2^31 periods read as negative", Stamp(0, 0), 0x8000, 0, Stamp(0, 0), Stamp(0x8000, 0),
     INT32_MIN},
    {"start after the reading: negative", Stamp(0, 0), 3, 0, Stamp(4, 16), Stamp(3, 0),
     -65536 - 16},
};

TEST(TimerElapsedPeriods, CorrectsATickTheBiosHasNotCountedYet) {
  for (const CorrectionCase& c : kCorrectionCases) {
    SCOPED_TRACE(c.what);
    Machine m(FrozenMachine(c.ticks, c.within));
    InstalledMachine installed(m);
    PreviousStamp = c.previous;
    StartStamp = c.start;
    EXPECT_EQ(TimerElapsedPeriods(), c.elapsed);
    EXPECT_TRUE(Same(PreviousStamp, c.corrected));
  }
}

TEST(TimerElapsedPeriods, GrowsBy556PeriodsAcrossAnUncountedReload) {
  Machine before(FrozenMachine(5, 65000));
  Machine after(FrozenMachine(5, 20));
  PreviousStamp = Stamp(0, 0);
  int32_t first, second;
  {
    InstalledMachine installed(before);
    TimerStart();
    first = TimerElapsedPeriods();
  }
  {
    InstalledMachine installed(after);
    second = TimerElapsedPeriods();
  }
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second - first, 556);
}

TEST(TimerStart, TakesTheStampAsItIsAndLeavesThePreviousOne) {
  Machine m(FrozenMachine(5, 20));
  InstalledMachine installed(m);
  PreviousStamp = Stamp(5, 65000);
  TimerStart();
  EXPECT_TRUE(Same(StartStamp, Stamp(5, 20)));
  EXPECT_TRUE(Same(PreviousStamp, Stamp(5, 65000)));
}

TEST(TimerInit, ProgramsChannel0InMode2WithTheFullCount) {
  Machine m(FrozenMachine(0, 0));
  InstalledMachine installed(m);
  TimerInit();
  // The log keeps a run of equal writes as one entry; the count has them all.
  EXPECT_EQ(m.WriteCount(), 3u);
  ASSERT_EQ(m.Writes().size(), 2u);
  EXPECT_EQ(m.Writes()[0].port, 0x43);
  EXPECT_EQ(m.Writes()[0].value, 0x34);
  EXPECT_EQ(m.Writes()[1].port, 0x40);
  EXPECT_EQ(m.Writes()[1].value, 0x00);
  EXPECT_EQ(m.ByteReads(0x40), 0u);
}

TEST(ShortDelay, LastsTenThousandPeriods) {
  // Phases well away from a reload: a reload just before TimerInit leaves
  // its tick to be counted after the start stamp (the next test).
  for (uint32_t phase : {100u, 30000u, 60000u}) {
    MachineConfig c;
    c.pit_elapsed_periods = phase;
    Machine m(c);
    InstalledMachine installed(m);
    TimerInit();
    PreviousStamp = Stamp(0, 0);
    const SimTime start = m.Now();
    ShortDelay();
    const double ms = static_cast<double>(m.Now() - start) * 1e3 / kSimUnitsPerSecond;
    EXPECT_GT(ms, 8.38) << phase;
    EXPECT_LT(ms, 8.40) << phase;
  }
}

TEST(ShortDelay, EndsAtOnceWhenTheStartStampIsATickBehind) {
  // The channel reloads before the latch of the start stamp but the BIOS
  // counts that tick only after the stamp's tick words were read: the start
  // stamp is a tick early, so the first poll already finds 10000 periods gone.
  MachineConfig c;
  c.interrupt_latency = Microseconds(2);
  c.pit_elapsed_periods = 65535;  // the reload comes one period after power-on
  Machine m(c);
  InstalledMachine installed(m);
  PreviousStamp = Stamp(0, 0);
  const SimTime start = m.Now();
  ShortDelay();
  const double ms = static_cast<double>(m.Now() - start) * 1e3 / kSimUnitsPerSecond;
  EXPECT_LT(ms, 0.02);
}

}  // namespace
