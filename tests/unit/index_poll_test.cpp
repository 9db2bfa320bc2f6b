// The wait for a level of the index bit, as the real-mode program runs it
// (its loop of 65536 reads, written out here over PortInByte) and as the
// simulated PC computes it (PortPollByteLevel, which takes the reads over
// which the status holds its value in one step): on the same machines,
// every wait must end with the same answer, at the same simulated time,
// after the same reads, with the BIOS's timer where the loop leaves it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hw/ata.h"
#include "hw/index_wait.h"
#include "hw/platform.h"
#include "hw/timer.h"
#include "platform/sim/sim_platform.h"
#include "sim/machine/machine.h"

namespace {

// The loop of platform/dos/platform_ports.h, read by read.
bool LoopWait(uint16_t port, uint8_t bit, bool set) {
  uint16_t budget = 0;
  do {
    if (((PortInByte(port) & bit) != 0) == set) return true;
  } while (--budget != 0);
  return false;
}

// The index wait itself, for the index bit.
bool IndexWait(uint16_t port, uint8_t bit, bool set) {
  return bit == kAtaStatusIdx ? WaitIndexLevel(port, set) : PortPollByteLevel(port, bit, set);
}

struct PollCase {
  const char* name;
  std::function<void(MachineConfig&)> machine;
  // Done on the installed machine before the waits (a reset, a select).
  std::function<void()> before = [] {};
  uint16_t port = kPortAtaStatus;
  bool masked = false;  // the waits run with interrupts off
  uint8_t bit = kAtaStatusIdx;
};

void PrintTo(const PollCase& c, std::ostream* os) { *os << c.name; }

// What a wait leaves behind.
struct After {
  bool seen;
  uint8_t status;  // read right after the wait
  SimTime now;
  uint64_t reads;
  uint32_t ticks;
  uint64_t served;
  uint64_t lost;
  uint16_t within;  // the timer's count, read after the wait

  bool operator==(const After&) const = default;
};

std::ostream& operator<<(std::ostream& os, const After& a) {
  return os << "{seen " << a.seen << ", status " << int{a.status} << ", now " << a.now << ", reads " << a.reads << ", ticks " << a.ticks
            << ", served " << a.served << ", lost " << a.lost << ", within " << a.within << "}";
}

// Six waits, set and clear in turn, each followed by a timer reading.
std::vector<After> Waits(const PollCase& c, bool held_reads, bool (*wait)(uint16_t, uint8_t, bool)) {
  MachineConfig config = DefaultMachine();
  c.machine(config);
  config.held_reads = held_reads;
  Machine m(config);
  InstalledMachine installed(m);
  c.before();
  std::vector<After> seen;
  for (int i = 0; i < 6; ++i) {
    const uint16_t interrupts = c.masked ? InterruptsDisable() : 0;
    const bool level = wait(c.port, c.bit, i % 2 == 0);
    const uint8_t status = PortInByte(c.port);
    const SimTime now = m.Now();
    const uint64_t reads = m.ByteReads(c.port);
    if (c.masked) InterruptsRestore(interrupts);
    const uint16_t within = ReadTickStamp().within;
    seen.push_back(After{level, status, now, reads, m.bios().Count(), m.bios().InterruptsServed(), m.bios().RequestsLost(),
                         within});
  }
  return seen;
}

void Reset() {
  PortOutByte(kPortAtaControl, kControlSrst);
  PortOutByte(kPortAtaControl, 0);
}

const PollCase kPollCases[] = {
    {"DefaultMachine5400Rpm", [](MachineConfig&) {}},
    {"Pulse0Point1PercentAt7200Rpm",
     [](MachineConfig& m) {
       m.master->rpm = 7200;
       m.master->index_width_ppm = 1'000;
     }},
    {"Pulse90PercentAt15000Rpm",
     [](MachineConfig& m) {
       m.master->rpm = 15000;
       m.master->index_width_ppm = 900'000;
     }},
    // A revolution of 10 ms, the pulse 100 us, 3 ms into it at time 0:
    // every edge falls exactly on a read.
    {"EdgesOnReadTimesAt6000Rpm", [](MachineConfig& m) { m.master->rpm = 6000; }},
    {"FractionalRpm", [](MachineConfig& m) { m.master->rpm = 7212.37; }},
    {"ReadOf333Ns", [](MachineConfig& m) { m.costs.port_read = Nanoseconds(333); }},
    // 65536 reads of 250 ns cover less than the gap between two pulses.
    {"BudgetRunsOutBetweenPulses",
     [](MachineConfig& m) {
       m.master->rpm = 3600;
       m.costs.port_read = Nanoseconds(250);
     }},
    {"IndexStuckSet", [](MachineConfig& m) { m.master->faults.index = IndexFault::kStuckSet; }},
    {"IndexStuckClear", [](MachineConfig& m) { m.master->faults.index = IndexFault::kStuckClear; }},
    {"NoPulses", [](MachineConfig& m) { m.master->rpm = 0; }},
    // The second pulse comes at 18.889 ms and lasts 111 us: the spindle
    // stops 11 us into it.
    {"SpindleStopsDuringAPulse", [](MachineConfig& m) { m.master->spindle_stops_at = Microseconds(18'900); }},
    {"PacketDevice", [](MachineConfig& m) { m.master->packet = true; }},
    {"BusyAfterAReset", [](MachineConfig& m) { m.master->reset_busy = Milliseconds(30); }, Reset},
    {"StuckBusyAfterAReset", [](MachineConfig& m) { m.master->faults.busy_stuck = true; }, Reset},
    {"AbsentSlaveSelected", [](MachineConfig&) {}, [] { PortOutByte(kPortAtaDriveHead, 0xB0); }},
    {"NoController", [](MachineConfig& m) { m.controller = false; }},
    {"FloatingSecondary", [](MachineConfig&) {}, [] {}, 0x177},
    {"TickCountSetBackDuringTheWaits", [](MachineConfig& m) { m.tick_jump = TickJump{Milliseconds(20), 0}; }},
    {"InterruptsMaskedWhileWaiting", [](MachineConfig&) {}, [] {}, kPortAtaStatus, true},
    {"LateTimerInterrupt", [](MachineConfig& m) { m.interrupt_latency = Milliseconds(5); }},
    // The same poll of another bit: BSY, until the reset is over.
    {"BusyPolledToTheEndOfAReset", [](MachineConfig& m) { m.master->reset_busy = Milliseconds(30); }, Reset,
     kPortAtaStatus, false, kAtaStatusBsy},
};

class IndexPollCases : public ::testing::TestWithParam<PollCase> {};

TEST_P(IndexPollCases, ThePlatformsPollEndsAsTheLoopWould) {
  const PollCase& c = GetParam();
  const std::vector<After> loop = Waits(c, false, LoopWait);
  EXPECT_EQ(Waits(c, true, LoopWait), loop);
  EXPECT_EQ(Waits(c, true, IndexWait), loop);
  EXPECT_EQ(Waits(c, false, IndexWait), loop);
}

INSTANTIATE_TEST_SUITE_P(Machines, IndexPollCases, ::testing::ValuesIn(kPollCases),
                         [](const ::testing::TestParamInfo<PollCase>& info) { return std::string(info.param.name); });

// The held value covers exactly the reads before the status changes: one
// more read sees the next level, where a machine without it, read one by
// one, sees it at the same read.
TEST(HeldStatusRead, CoversTheReadsUpToTheNextIndexEdge) {
  Machine held(DefaultMachine());
  MachineConfig plain_config = DefaultMachine();
  plain_config.held_reads = false;
  Machine plain(plain_config);
  for (int edge = 0; edge < 4; ++edge) {
    const uint8_t status = held.InByte(kPortAtaStatus);
    ASSERT_EQ(plain.InByte(kPortAtaStatus), status);
    const uint32_t same = held.RepeatHeldRead(kPortAtaStatus, 65536);
    ASSERT_GT(same, 0u);
    EXPECT_EQ(plain.RepeatHeldRead(kPortAtaStatus, 65536), 0u);
    for (uint32_t i = 0; i < same; ++i) ASSERT_EQ(plain.InByte(kPortAtaStatus), status) << i;
    EXPECT_EQ(held.Now(), plain.Now());
    EXPECT_EQ(held.ByteReads(kPortAtaStatus), plain.ByteReads(kPortAtaStatus));
    const uint8_t next = held.InByte(kPortAtaStatus);
    EXPECT_EQ(plain.InByte(kPortAtaStatus), next);
    EXPECT_NE(next & kAtaStatusIdx, status & kAtaStatusIdx);
  }
}

// Within the budget asked for, and nothing held after another access.
TEST(HeldStatusRead, TakesNoMoreThanAskedAndNothingAfterAnotherAccess) {
  Machine m(DefaultMachine());
  m.InByte(kPortAtaStatus);
  EXPECT_EQ(m.RepeatHeldRead(kPortAtaStatus, 7), 7u);
  EXPECT_EQ(m.ByteReads(kPortAtaStatus), 8u);
  EXPECT_EQ(m.RepeatHeldRead(kPortAtaError, 7), 0u);
  m.BiosWord(0x6C);
  EXPECT_EQ(m.RepeatHeldRead(kPortAtaStatus, 7), 0u);
  m.InByte(kPortAtaStatus);
  m.OutByte(0x43, 0x00);
  EXPECT_EQ(m.RepeatHeldRead(kPortAtaStatus, 7), 0u);
}

}  // namespace
