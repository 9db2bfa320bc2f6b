// The machine around the devices: access costs on the clock, the write log,
// the read counters, undecoded ports and the clock's limit.
#include <gtest/gtest.h>

#include "sim/machine/machine.h"

namespace {

TEST(SimMachine, EachAccessAdvancesTheClockByItsCost) {
  MachineConfig c;
  c.costs = AccessCosts{.port_read = Nanoseconds(700), .port_write = Nanoseconds(1300),
                        .bios_read = Nanoseconds(40)};
  Machine m(c);
  m.InByte(0x1F7);
  EXPECT_EQ(m.Now(), Nanoseconds(700));
  m.InWord(0x1F0);
  EXPECT_EQ(m.Now(), Nanoseconds(1400));
  m.OutByte(0x1F6, 0xA0);
  EXPECT_EQ(m.Now(), Nanoseconds(2700));
  m.BiosWord(0x006C);
  EXPECT_EQ(m.Now(), Nanoseconds(2740));
  m.DisableInterrupts();
  m.RestoreInterrupts(1);
  EXPECT_EQ(m.Now(), Nanoseconds(2740)) << "the interrupt flag costs nothing";
}

TEST(SimMachine, AReadSeesTheHardwareAtTheEndOfItsCost) {
  MachineConfig c;
  c.master = ExampleDrive();
  c.master->rpm = 0;
  c.master->reset_busy = Microseconds(10);
  Machine m(c);
  m.OutByte(0x3F6, 0x04);
  m.OutByte(0x3F6, 0x00);  // released at 2 us: busy until 12 us
  m.Idle(Microseconds(9) - 1);
  EXPECT_EQ(m.InByte(0x1F7), 0x80);  // issued at 11 us - 1, served at 12 us - 1
  m.Idle(Microseconds(9));
  EXPECT_EQ(m.Now(), Microseconds(21) - 1);
  Machine n(c);
  n.OutByte(0x3F6, 0x04);
  n.OutByte(0x3F6, 0x00);
  n.Idle(Microseconds(9));
  EXPECT_EQ(n.InByte(0x1F7), 0x50);  // issued at 11 us, served at 12 us
}

TEST(SimMachine, WriteLogKeepsTheOrderAndFoldsRepeats) {
  Machine m(MachineConfig{});
  m.OutByte(0x43, 0x34);
  m.OutByte(0x40, 0x00);
  m.OutByte(0x40, 0x00);
  for (int i = 0; i < 5; ++i) m.OutByte(0x43, 0x04);
  m.OutByte(0x1F6, 0xB0);
  m.OutByte(0x43, 0x04);
  const std::vector<PortWrite>& log = m.Writes();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].port, 0x43);
  EXPECT_EQ(log[0].value, 0x34);
  EXPECT_EQ(log[0].time, Microseconds(1));
  EXPECT_EQ(log[1].repeats, 2u);
  EXPECT_EQ(log[1].time, Microseconds(2));
  EXPECT_EQ(log[1].last_time, Microseconds(3));
  EXPECT_EQ(log[2].value, 0x04);
  EXPECT_EQ(log[2].repeats, 5u);
  EXPECT_EQ(log[2].last_time, Microseconds(8));
  EXPECT_EQ(log[3].port, 0x1F6);
  EXPECT_EQ(log[4].repeats, 1u) << "a repeat after another write starts a new entry";
  EXPECT_EQ(m.WriteCount(), 10u);
}

TEST(SimMachine, ReadsAreCountedPerPortAndWidth) {
  Machine m(MachineConfig{});
  for (int i = 0; i < 3; ++i) m.InByte(0x1F7);
  m.InWord(0x1F0);
  m.InByte(0x40);
  m.BiosWord(0x006C);
  m.BiosWord(0x006E);
  EXPECT_EQ(m.ByteReads(0x1F7), 3u);
  EXPECT_EQ(m.WordReads(0x1F7), 0u);
  EXPECT_EQ(m.WordReads(0x1F0), 1u);
  EXPECT_EQ(m.ByteReads(0x1F0), 0u);
  EXPECT_EQ(m.ByteReads(0x40), 1u);
  EXPECT_EQ(m.BiosReads(), 2u);
}

TEST(SimMachine, PortsNothingDecodesFloatHigh) {
  Machine m(MachineConfig{});
  EXPECT_EQ(m.InByte(0x170), 0xFF);  // the secondary channel is not there
  EXPECT_EQ(m.InWord(0x170), 0xFFFF);
  EXPECT_EQ(m.InByte(0x43), 0xFF);   // the PIT's control register is write-only
  m.OutByte(0x80, 0x12);             // logged, goes nowhere
  EXPECT_EQ(m.Writes().back().port, 0x80);
}

TEST(SimMachineDeathTest, ClockStopsBeforeItWouldWrap) {
  Machine m(MachineConfig{});
  m.Idle(180 * kSimUnitsPerSecond);
  EXPECT_DEATH(m.Idle(5 * kSimUnitsPerSecond), "184 s");
}

}  // namespace
