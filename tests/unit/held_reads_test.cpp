// The simulated PC with and without its held reads (a polled status
// answered from the value read before, until its device's next change):
// whole runs of the program must be the same in every count, time and byte
// of output, and a device changed behind the bus must be read afresh.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/runner.h"
#include "sim/loader/machine_file.h"
#include "sim/machine/machine.h"
#include "support/test_paths.h"

namespace {

// One row of the table below. RunCaseWith applies the change after the machine's configuration is
// loaded and before it sets held_reads, so both runs of a row start from the same altered machine.
struct RunCase {
  const char* name;
  const char* machine_file;  // in tests/machines, nullptr: the default machine
  std::vector<std::string> args;
  // Does nothing by default, so that a row may leave it out. RunCaseWith calls it without a test,
  // and calling an empty std::function throws.
  std::function<void(MachineConfig&)> change = [](MachineConfig&) {};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RunCase. Failures then show the row's name instead of a dump of its bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// Builds the configuration anew on each call, so nothing one run does to it can reach the other.
// held_reads is set last: a row's change cannot override the side being tested.
RunResult RunCaseWith(const RunCase& c, bool held_reads) {
  MachineConfig config = c.machine_file ? LoadMachineFile(MachinesDir() / c.machine_file) : DefaultMachine();
  c.change(config);
  config.held_reads = held_reads;
  return RunProgram(config, c.args);
}

// The names become parts of the test names, so each must be unique and hold only letters, digits
// and underscores. Changes that go through master need a machine that has one.
const RunCase kRunCases[] = {
    {"DefaultMachine", nullptr, {}},
    {"ExtendedWithEdgeTiming", nullptr, {"/X"}},
    {"TwoDrivesEveryOption", "two-drives.json", {"/X", "/S", "/L512"}},
    {"EveryChannel", "every-channel.json", {"/A", "/X"}},
    {"DvdOnTheSecondary", "dvd-on-secondary.json", {"/C1", "/X"}},
    {"FaultySlave", "faulty-slave.json", {"/X"}},
    {"NoController", "no-controller.json", {}},
    {"EverySetting", "every-setting.json", {"/X"}},
    {"SataAndNvme", "q35-ahci-nvme.json", {"/A", "/X", "/S"}},
    {"QemuResets", nullptr, {"/X"}, [](MachineConfig& m) { m.reset_keeps_select = true; }},
    {"SlowReadsAt3600Rpm", nullptr, {"/X"},
     [](MachineConfig& m) {
       m.master->rpm = 3600;
       m.costs.port_read = Nanoseconds(250);
     }},
    {"LateTimerInterrupt", nullptr, {"/X"}, [](MachineConfig& m) { m.interrupt_latency = Milliseconds(5); }},
    {"DriveBusyLongerThanTheWait", nullptr, {},
     [](MachineConfig& m) { m.master->reset_busy = Milliseconds(2500); }},
};

class HeldReadRuns : public ::testing::TestWithParam<RunCase> {};

// Runs the held side first, then the plain one, and compares them field by field. Most checks are
// EXPECT, so one failing row reports every field that differs.
TEST_P(HeldReadRuns, AreTheRunsWithoutThem) {
  const RunResult held = RunCaseWith(GetParam(), true);
  const RunResult plain = RunCaseWith(GetParam(), false);
  EXPECT_EQ(held.output, plain.output);
  EXPECT_EQ(held.exit_code, plain.exit_code);
  EXPECT_EQ(held.duration, plain.duration);
  // Must stop the test on a mismatch: the loop indexes the plain writes by the held run's count
  // and would read past the end of a shorter list.
  ASSERT_EQ(held.writes.size(), plain.writes.size());
  for (size_t i = 0; i < held.writes.size(); ++i) {
    const PortWrite& a = held.writes[i];
    const PortWrite& b = plain.writes[i];
    EXPECT_TRUE(a.time == b.time && a.last_time == b.last_time && a.port == b.port && a.value == b.value &&
                a.repeats == b.repeats)
        << "write " << i << " to port " << a.port;
  }
  ASSERT_EQ(held.dword_writes.size(), plain.dword_writes.size());
  for (size_t i = 0; i < held.dword_writes.size(); ++i) {
    const PortDwordWrite& a = held.dword_writes[i];
    const PortDwordWrite& b = plain.dword_writes[i];
    EXPECT_TRUE(a.time == b.time && a.port == b.port && a.value == b.value) << "dword write " << i;
  }
  // A poll answered from a held value still has to be counted as a read, or these totals would
  // differ.
  EXPECT_EQ(held.byte_reads, plain.byte_reads);
  EXPECT_EQ(held.word_reads, plain.word_reads);
  EXPECT_EQ(held.dword_reads, plain.dword_reads);
  EXPECT_EQ(held.bios_reads, plain.bios_reads);
  EXPECT_EQ(held.physical_accesses, plain.physical_accesses);
  EXPECT_EQ(held.not_as_found, plain.not_as_found);
  EXPECT_EQ(held.ahci_commands, plain.ahci_commands);
  // Sizes are asserted at both levels, controllers here and each one's commands inside the loop,
  // before either index is used on the plain run.
  ASSERT_EQ(held.nvme_commands.size(), plain.nvme_commands.size());
  for (size_t n = 0; n < held.nvme_commands.size(); ++n) {
    ASSERT_EQ(held.nvme_commands[n].size(), plain.nvme_commands[n].size()) << "controller " << n;
    for (size_t i = 0; i < held.nvme_commands[n].size(); ++i) {
      EXPECT_EQ(held.nvme_commands[n][i].opcode, plain.nvme_commands[n][i].opcode) << n << ", " << i;
      EXPECT_EQ(held.nvme_commands[n][i].cdw10_low, plain.nvme_commands[n][i].cdw10_low) << n << ", " << i;
    }
  }
  EXPECT_EQ(held.nvme_interrupts, plain.nvme_interrupts);
  EXPECT_EQ(held.pci_config_writes, plain.pci_config_writes);
  EXPECT_EQ(held.pci_narrow_writes, plain.pci_narrow_writes);
  EXPECT_EQ(held.console_write_calls, plain.console_write_calls);
}

INSTANTIATE_TEST_SUITE_P(Machines, HeldReadRuns, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// A device's state changed through the machine's accessors, between two
// reads of its status: the second read must see the change.
struct BehindTheBus {
  const char* name;
  std::function<void(Machine&)> change;
};

void PrintTo(const BehindTheBus& c, std::ostream* os) { *os << c.name; }

// Each change has to alter the primary status as read afterwards, since the test also demands a
// different last value. In the drive/head byte, 0xB0 differs from 0xA0 by bit 4, which selects the
// slave.
const BehindTheBus kBehindTheBus[] = {
    {"ResetThroughTheChannel", [](Machine& m) { m.primary().WriteByte(kPortAtaControl, kControlSrst, m.Now()); }},
    {"ResetHeldOnTheDrive", [](Machine& m) { m.primary().Drive(0)->HoldReset(); }},
    {"AbsentSlaveSelected", [](Machine& m) { m.primary().WriteByte(kPortAtaDriveHead, 0xB0, m.Now()); }},
    {"CommandGivenToTheDrive", [](Machine& m) { m.primary().Drive(0)->Command(m.Now(), 0xEC, 0xA0); }},
};

class HeldReadBehindTheBus : public ::testing::TestWithParam<BehindTheBus> {};

TEST_P(HeldReadBehindTheBus, IsReadAfresh) {
  std::vector<uint8_t> seen[2];
  for (const bool held_reads : {true, false}) {
    MachineConfig config = DefaultMachine();
    config.master->index_width_ppm = 0;  // no pulse: the status changes only by the change
    config.held_reads = held_reads;
    Machine m(config);
    // Index 0 is the run with held reads and index 1 the one without, the reverse of the flag's
    // own value.
    std::vector<uint8_t>& s = seen[held_reads ? 0 : 1];
    // Repeated reads with nothing changing between them give the held value a chance to be in use
    // when the change comes.
    for (int i = 0; i < 3; ++i) s.push_back(m.InByte(kPortAtaStatus));
    GetParam().change(m);
    for (int i = 0; i < 3; ++i) s.push_back(m.InByte(kPortAtaStatus));
  }
  EXPECT_EQ(seen[0], seen[1]);
  // Equality alone would also pass if the change had no effect on the status. The first of the six
  // reads comes before the change and the last after it, so they must differ; the line above
  // extends this to the plain run.
  EXPECT_NE(seen[0].front(), seen[0].back());
}

INSTANTIATE_TEST_SUITE_P(Changes, HeldReadBehindTheBus, ::testing::ValuesIn(kBehindTheBus),
                         [](const ::testing::TestParamInfo<BehindTheBus>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
