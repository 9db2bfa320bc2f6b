// The BIOS tick count of the simulated PC: advanced by the timer interrupt a
// latency after each reload of PIT channel 0, held off while interrupts are
// masked, rolled over at midnight, and rewritten by the tick-jump fault.
#include <gtest/gtest.h>

#include "hw/timer.h"
#include "platform/sim/sim_platform.h"
#include "sim/machine/machine.h"

namespace {

constexpr SimTime kTick = 65536 * kPitPeriod;  // 54.925 ms

class SimBiosTicks : public ::testing::Test {
 protected:
  // The first reload comes at exactly one tick: the channel is at the start
  // of its cycle at time 0.
  MachineConfig Config(SimTime latency, uint32_t start = 1000) {
    MachineConfig c;
    c.pit_elapsed_periods = 0;
    c.interrupt_latency = latency;
    c.start_ticks = start;
    return c;
  }
};

TEST_F(SimBiosTicks, AdvancesOneTickALatencyAfterEachReload) {
  Machine m(Config(Microseconds(50)));
  m.Idle(kTick + Microseconds(50) - 1);
  EXPECT_EQ(m.bios().Count(), 1000u) << "the handler has not run yet";
  m.Idle(1);
  EXPECT_EQ(m.bios().Count(), 1001u);
  m.Idle(2 * kTick);
  EXPECT_EQ(m.bios().Count(), 1003u);
}

TEST_F(SimBiosTicks, RateIs18Point2065TicksASecond) {
  Machine m(Config(Microseconds(10), 0));
  m.Idle(100 * kSimUnitsPerSecond);
  // 100 s / 54.9254 ms = 1820.65.
  EXPECT_EQ(m.bios().Count(), 1820u);
}

TEST_F(SimBiosTicks, ReadThroughTheDataAreaWithItsCost) {
  Machine m(Config(0, 0x0012ABCD));
  EXPECT_EQ(m.BiosWord(0x006C), 0xABCD);
  EXPECT_EQ(m.BiosWord(0x006E), 0x0012);
  EXPECT_EQ(m.BiosWord(0x006D), 0x12AB);  // bytes, as memory holds them
  EXPECT_EQ(m.BiosReads(), 3u);
  EXPECT_EQ(m.Now(), 3 * m.config().costs.bios_read);
}

TEST_F(SimBiosTicks, MaskedInterruptIsServedWhenInterruptsAreEnabledAgain) {
  Machine m(Config(Microseconds(10)));
  m.Idle(kTick - Microseconds(5));
  const uint16_t previous = m.DisableInterrupts();
  EXPECT_EQ(previous, 1);
  m.Idle(Milliseconds(2));  // reload and latency both pass, masked
  EXPECT_EQ(m.bios().Count(), 1000u);
  EXPECT_TRUE(m.bios().RequestWaiting());
  m.RestoreInterrupts(previous);
  EXPECT_EQ(m.bios().Count(), 1001u);
  EXPECT_TRUE(m.InterruptsEnabled());
}

// The clock steps from one event of the hardware to the next; a count
// written to the PIT must move the next reload, and with it the next tick,
// at once.
TEST_F(SimBiosTicks, ANewCountThroughThePortsBringsTheNextTickForward) {
  Machine m(Config(Microseconds(10)));
  m.Idle(Milliseconds(1));
  m.OutByte(0x43, 0x34);  // channel 0, mode 2: the counter waits for its count
  m.OutByte(0x40, 100);
  m.OutByte(0x40, 0);  // 100 periods from now
  m.Idle(100 * kPitPeriod + Microseconds(10) - 1);
  EXPECT_EQ(m.bios().Count(), 1000u);
  m.Idle(1);
  EXPECT_EQ(m.bios().Count(), 1001u) << "the reload 100 periods after the count";
  m.Idle(100 * kPitPeriod);
  EXPECT_EQ(m.bios().Count(), 1002u);
}

TEST_F(SimBiosTicks, RestoringAMaskedStateKeepsTheRequestWaiting) {
  Machine m(Config(0));
  const uint16_t outer = m.DisableInterrupts();
  const uint16_t inner = m.DisableInterrupts();
  EXPECT_EQ(inner, 0);
  m.Idle(kTick + 1);
  m.RestoreInterrupts(inner);  // still masked
  EXPECT_EQ(m.bios().Count(), 1000u);
  m.RestoreInterrupts(outer);
  EXPECT_EQ(m.bios().Count(), 1001u);
}

TEST_F(SimBiosTicks, RequestsArrivingWhileOneWaitsAreLost) {
  Machine m(Config(0));
  m.DisableInterrupts();
  m.Idle(3 * kTick + 1);
  m.RestoreInterrupts(1);
  EXPECT_EQ(m.bios().Count(), 1001u);
  EXPECT_EQ(m.bios().RequestsLost(), 2u);
}

TEST_F(SimBiosTicks, MidnightRollsTheCountOverToZero) {
  Machine m(Config(0, kTicksPerDay - 1));
  EXPECT_EQ(m.BiosWord(0x0070) & 0xFF, 0);
  m.Idle(kTick);
  EXPECT_EQ(m.bios().Count(), 0u);
  EXPECT_EQ(m.BiosWord(0x006C), 0);
  EXPECT_EQ(m.BiosWord(0x006E), 0);
  EXPECT_EQ(m.BiosWord(0x0070) & 0xFF, 1);
  m.Idle(kTick);
  EXPECT_EQ(m.bios().Count(), 1u);
}

TEST_F(SimBiosTicks, TickJumpFaultRewritesTheCountAtItsTime) {
  MachineConfig c = Config(0, 5000);
  c.tick_jump = TickJump{Milliseconds(100), 7};
  Machine m(c);
  m.Idle(Milliseconds(100) - 1);
  EXPECT_EQ(m.bios().Count(), 5001u);
  m.Idle(1);
  EXPECT_EQ(m.bios().Count(), 7u);
  m.Idle(kTick);
  EXPECT_EQ(m.bios().Count(), 8u);  // counting goes on from the new value
}

// The lag the timer's correction exists for really occurs: a stamp read
// just after a reload, before the handler has run, shows the counter
// restarted under the old tick count.
TEST_F(SimBiosTicks, StampReadInsideTheLatencySeesTheOldTickWithASmallCount) {
  Machine m(Config(Microseconds(200)));
  InstalledMachine installed(m);
  TimerInit();  // reloads the count at ~3 us: the next reload is a tick later
  m.Idle(kTick - Microseconds(50));
  const TickStamp before = ReadTickStamp();
  m.Idle(Microseconds(60));  // past the reload, inside the latency
  const TickStamp lagging = ReadTickStamp();
  EXPECT_EQ(lagging.tick_low, before.tick_low);
  EXPECT_LT(lagging.within, before.within);
  EXPECT_LT(lagging.within, 100);
  m.Idle(Microseconds(300));
  const TickStamp after = ReadTickStamp();
  EXPECT_EQ(after.tick_low, before.tick_low + 1);
}

// ShortDelay on the simulated timer: 10000 periods from wherever it starts
// in the tick, except when its start stamp is a tick behind: read inside
// the interrupt latency, or with the tick count read just before a reload
// and the counter latched just after. Such a delay ends as soon as the
// handler has counted the tick.
TEST_F(SimBiosTicks, ShortDelayLastsTenThousandPeriodsUnlessItsStartLagsATick) {
  const SimTime latency = Microseconds(100);
  struct Case {
    SimTime offset;  // ShortDelay called this long...
    bool before;     // ...before (or after) the reload
    bool early;      // ends as soon as the tick is counted
  };
  const Case cases[] = {
      {Milliseconds(20), true, false},
      {Milliseconds(4), true, false},    // spans the reload
      {Microseconds(5), true, false},    // the whole stamp before the reload
      {Microseconds(1), true, true},     // tick count before, latch after
      {Microseconds(20), false, true},   // inside the latency
      {Microseconds(150), false, false},
  };
  for (const Case& c : cases) {
    // Each case is a fresh program on a fresh machine: the timer's last
    // reading starts cleared, as the program clears it, not left by
    // whatever ran before in this process.
    PreviousStamp = TickStamp{0, 0, 0};
    Machine fresh(Config(latency));
    InstalledMachine on_fresh(fresh);
    TimerInit();
    const SimTime reload = fresh.pit().NextReload();
    const SimTime start = c.before ? reload - c.offset : reload + c.offset;
    fresh.Idle(start - fresh.Now());
    const SimTime begin = fresh.Now();
    ShortDelay();
    const double ms = static_cast<double>(fresh.Now() - begin) / kSimMillisecond;
    const double handler_ms = static_cast<double>(reload + latency - begin) / kSimMillisecond;
    if (c.early) {
      EXPECT_LT(ms, handler_ms + 0.01) << "case " << &c - cases;
    } else {
      EXPECT_GT(ms, 8.3809) << "case " << &c - cases;
      EXPECT_LT(ms, 8.3900) << "case " << &c - cases;
    }
  }
}

}  // namespace
