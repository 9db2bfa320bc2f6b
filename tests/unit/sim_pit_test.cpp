// PIT channel 0 of the simulated PC: programming, latching, byte order,
// stepping once per input period and reloading.
#include <gtest/gtest.h>

#include "sim/machine/machine.h"
#include "sim/timer/pit.h"

namespace {

// Reads the latched count the way the program does: latch, low, high.
uint16_t LatchedCount(Machine& m) {
  m.OutByte(kPortPitControl, 0x04);
  const uint8_t lo = m.InByte(kPortPitCounter0);
  const uint8_t hi = m.InByte(kPortPitCounter0);
  return static_cast<uint16_t>(hi << 8 | lo);
}

// Programs channel 0 as the program's start-up does: mode 2, count 65536.
void ProgramMode2(Pit& pit, SimTime at) {
  pit.WriteControl(at, 0x34);
  pit.WriteCounter(at, 0x00);
  pit.WriteCounter(at, 0x00);
}

TEST(SimPit, ProgrammedCountStepsDownOncePerPeriod) {
  Pit pit;
  const SimTime t0 = 7 * kPitPeriod + 123;
  ProgramMode2(pit, t0);
  EXPECT_EQ(pit.Mode(), 2);
  EXPECT_EQ(pit.ReloadValue(), 65536u);
  struct Case {
    SimTime after;
    uint32_t count;
  };
  const Case cases[] = {
      {0, 65536},                            // just loaded: 65536 (reads 0)
      {kPitPeriod - 1, 65536},               // not yet one period
      {kPitPeriod, 65535},
      {1000 * kPitPeriod + kPitPeriod / 2, 64536},
      {65535 * kPitPeriod, 1},               // the last count before the reload
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pit.CountAt(t0 + c.after), c.count) << "after " << c.after << " units";
  }
  EXPECT_EQ(pit.NextReload(), t0 + 65536 * kPitPeriod);
}

TEST(SimPit, ReloadStartsAFreshCycleOnTheExactPeriod) {
  Pit pit;
  ProgramMode2(pit, 0);
  for (int cycle = 1; cycle <= 3; ++cycle) {
    const SimTime reload = pit.NextReload();
    EXPECT_EQ(reload, static_cast<SimTime>(cycle) * 65536 * kPitPeriod);
    pit.Reload();
    EXPECT_EQ(pit.CountAt(reload), 65536u);  // reads 0 at the reload
    EXPECT_EQ(pit.CountAt(reload + kPitPeriod), 65535u);
  }
}

TEST(SimPit, PowerOnPhaseAndTheBiosModeBeforeProgramming) {
  // The BIOS left the channel running with 65536, 40000 periods into a cycle.
  Pit pit(40000);
  EXPECT_EQ(pit.Mode(), 3);
  EXPECT_EQ(pit.CountAt(0), 25536u);
  EXPECT_EQ(pit.NextReload(), 25536 * kPitPeriod);
}

TEST(SimPit, LatchHoldsTheCountUntilBothBytesAreRead) {
  Pit pit;
  ProgramMode2(pit, 0);
  const SimTime latch_at = 300 * kPitPeriod;  // count 65236 = 0xFED4
  pit.WriteControl(latch_at, 0x04);
  EXPECT_TRUE(pit.Latched());
  // A second latch command before the read is ignored.
  pit.WriteControl(latch_at + 50 * kPitPeriod, 0x04);
  EXPECT_EQ(pit.ReadCounter(latch_at + 100 * kPitPeriod), 0xD4);
  EXPECT_TRUE(pit.Latched());
  EXPECT_EQ(pit.ReadCounter(latch_at + 200 * kPitPeriod), 0xFE);
  EXPECT_FALSE(pit.Latched());
  // Released: the next pair is live again (count 64536 = 0xFC18 at 1000).
  EXPECT_EQ(pit.ReadCounter(1000 * kPitPeriod), 0x18);
  EXPECT_EQ(pit.ReadCounter(1000 * kPitPeriod), 0xFC);
}

TEST(SimPit, UnlatchedReadsTakeEachByteFromTheLiveCount) {
  Pit pit;
  ProgramMode2(pit, 0);
  // Low byte at count 0xFF01, high byte 0x200 periods later at 0xFD01: the
  // pair reads 0xFD01, neither count, which is why the program latches.
  EXPECT_EQ(pit.ReadCounter(0xFF * kPitPeriod), 0x01);
  EXPECT_EQ(pit.ReadCounter(0x2FF * kPitPeriod), 0xFD);
}

TEST(SimPit, ControlWordStopsTheCounterUntilTheCountIsComplete) {
  Pit pit;
  ProgramMode2(pit, 0);
  pit.WriteControl(500 * kPitPeriod, 0x34);
  EXPECT_EQ(pit.NextReload(), kSimNever);  // no reload, so no timer tick
  EXPECT_EQ(pit.CountAt(90000 * kPitPeriod), 65036u);
  pit.WriteCounter(100000 * kPitPeriod, 0x10);  // the low byte alone starts nothing
  EXPECT_EQ(pit.NextReload(), kSimNever);
  pit.WriteCounter(100000 * kPitPeriod, 0x00);  // count 0x0010
  EXPECT_EQ(pit.CountAt(100000 * kPitPeriod), 16u);
  EXPECT_EQ(pit.NextReload(), 100016 * kPitPeriod);
}

TEST(SimPit, CountWrittenWhileCountingTakesEffectAtTheNextReload) {
  Pit pit;
  ProgramMode2(pit, 0);
  pit.WriteCounter(10 * kPitPeriod, 0x00);
  pit.WriteCounter(10 * kPitPeriod, 0x01);  // 256
  EXPECT_EQ(pit.CountAt(20 * kPitPeriod), 65516u);  // the old cycle goes on
  EXPECT_EQ(pit.NextReload(), 65536 * kPitPeriod);
  pit.Reload();
  EXPECT_EQ(pit.NextReload(), (65536 + 256) * kPitPeriod);
}

TEST(SimPit, ThroughThePortsAsTheProgramReadsIt) {
  MachineConfig config;
  config.pit_elapsed_periods = 0;
  Machine m(config);
  m.OutByte(kPortPitControl, 0x34);
  m.OutByte(kPortPitCounter0, 0x00);
  m.OutByte(kPortPitCounter0, 0x00);  // loaded at 3 us
  const SimTime loaded = m.Now();
  m.Idle(10000 * kPitPeriod);
  // The latch takes effect after its 1 us cost: 10000 periods plus 1 us.
  const SimTime latch_at = m.Now() + m.config().costs.port_write;
  const uint16_t count = LatchedCount(m);
  EXPECT_EQ(count, 65536 - (latch_at - loaded) / kPitPeriod);
  EXPECT_EQ(m.ByteReads(kPortPitCounter0), 2u);
  // An 8-bit device on a 16-bit read: the high byte floats.
  EXPECT_EQ(m.InWord(kPortPitCounter0) >> 8, 0xFF);
}

}  // namespace
