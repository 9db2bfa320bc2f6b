// The whole program against the simulated NVMe controller when something
// is not as it should be: a controller the program must leave alone gets
// its line and no write at all; a controller that stops answering, or
// answers a command nobody sent, ends the borrowing with its line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "expected_output.h"
#include "messages/catalogue.h"
#include "platform/sim/runner.h"
#include "sim/config/machine_config.h"

namespace {

struct Refusal {
  const char* what;
  std::function<void(NvmeConfig&)> change;
  const Message* line;
};

TEST(NvmeProgram, RefusedControllersAreOnlyRead) {
  const Refusal cases[] = {
      {"MSI-X on", [](NvmeConfig& n) { n.msix_enabled = true; }, &MsgNvmeMessageSignalled},
      {"left off by the BIOS", [](NvmeConfig& n) { n.enabled = false; }, &MsgNvmeNotStarted},
      {"an event request outstanding", [](NvmeConfig& n) { n.aer_outstanding = true; }, &MsgNvmeEventPending},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    MachineConfig m = DefaultMachine();
    NvmeConfig n = ExampleNvme();
    c.change(n);
    m.nvme.push_back(n);
    const RunResult r = RunProgram(m, {"/A", "/S", "/X"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.output.find(M(MsgNotRead) + "\r\n" + M(*c.line) + "\r\n"), std::string::npos) << r.output;
    ASSERT_EQ(r.nvme_commands.size(), 1u);
    EXPECT_TRUE(r.nvme_commands[0].empty());  // not one command fetched
    EXPECT_EQ(r.not_as_found, std::vector<std::string>{});
  }
}

// A controller that fails the program: the borrowing stops at the first
// command that gets no completion in 5 s, or at a completion that is not
// the program's, and the report says so. The queue cannot be brought back
// round then, and the simulated PC says what was left changed.
TEST(NvmeProgram, ATimeoutOrAForeignCompletionStopsTheBorrowing) {
  for (const bool silent : {true, false}) {
    SCOPED_TRACE(silent ? "no completion" : "a stray completion");
    MachineConfig m = DefaultMachine();
    NvmeConfig n = ExampleNvme();
    if (silent) {
      n.faults.silent_after = 1;
    } else {
      n.faults.stray_completion_after = 1;
    }
    m.nvme.push_back(n);
    const RunResult r = RunProgram(m, {"/A"});
    EXPECT_NE(r.output.find(M(silent ? MsgNvmeTimeout : MsgNvmeForeign) + "\r\n"), std::string::npos) << r.output;
    ASSERT_EQ(r.nvme_commands.size(), 1u);
    // Identify Controller answered, the next command not (or answered by a
    // stranger): no filler was sent after it.
    EXPECT_LE(r.nvme_commands[0].size(), 3u);
    EXPECT_FALSE(r.not_as_found.empty());
  }
}

}  // namespace

// The verdict is decided once from the whole critical-warning byte, and
// every reader agrees: the report, the table and the exit code. Warning
// 20h (persistent memory region read-only) once read "passed" and "none"
// in the report while the table said FAILING and the exit code was 3.
TEST(NvmeProgram, OneVerdictForReportTableAndExitCode) {
  for (const uint8_t warning : {0x00, 0x01, 0x20, 0x40, 0x80}) {
    SCOPED_TRACE(int{warning});
    MachineConfig m = DefaultMachine();
    NvmeConfig n = ExampleNvme();
    n.health.critical_warning = warning;
    m.nvme.push_back(n);
    const RunResult r = RunProgram(m, {"/A", "/S"});
    const bool failing = warning != 0;
    EXPECT_EQ(r.exit_code, failing ? 3 : 0);
    EXPECT_NE(r.output.find(M(MsgSmartHealth) + M(failing ? MsgNvmeFailing : MsgSmartPassed) + "\r\n"),
              std::string::npos)
        << r.output;
    // The table's last row is the namespace's.
    const std::string table = r.output.substr(0, r.output.size() - 2);
    const std::string row = table.substr(table.rfind("\r\n") + 2);
    EXPECT_NE(row.find(failing ? M(MsgTableFailing) : M(MsgTablePassed)), std::string::npos) << row;
    EXPECT_EQ(r.output.find(M(MsgCriticalWarning) + M(MsgNoneOfThem)) != std::string::npos, !failing);
  }
}

// A command the controller refuses says which it was and why, on the
// controller's lines: Identify Controller (the first command) leaves the
// controller not read; the health log (the fourth, after the active list
// and the namespace) leaves the namespaces without their health lines.
TEST(NvmeProgram, ARefusedCommandSaysWhichAndWhy) {
  struct Case {
    const char* what;
    uint32_t command;
    uint16_t status;
    std::string line;
  };
  const Case cases[] = {
      {"Identify Controller", 1, 0x0002,
       M(MsgNvmeIdentifyController) + M(MsgNvmeCommandFailed) + M(MsgStatusInvalidField) + " (" +
           M(MsgStatusGeneric) + "02h)."},
      {"the health log", 4, 0x0109,
       M(MsgNvmeGetLogPage) + "02h" + M(MsgNvmeCommandFailed) + M(MsgStatusInvalidLogPage) + " (" +
           M(MsgStatusCommandSpecific) + "09h)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MachineConfig m = DefaultMachine();
    NvmeConfig n = ExampleNvme();
    n.faults.error_after = c.command;
    n.faults.error_status = c.status;
    m.nvme.push_back(n);
    const RunResult r = RunProgram(m, {"/A", "/S"});
    std::string shown = r.output;
    // The why may stand on a line of its own.
    for (size_t at; (at = shown.find(":\r\n    ")) != std::string::npos;) shown.replace(at, 7, ": ");
    for (size_t at; (at = shown.find(" :\r\n    ")) != std::string::npos;) shown.replace(at, 8, " : ");
    EXPECT_NE(shown.find("\r\n  " + c.line + "\r\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(M(MsgSmartHealth) + M(MsgSmartPassed)), std::string::npos) << "no health without its log";
  }
}

// CSTS changing while the queue is borrowed (a subsystem reset by someone
// else) is seen when the queue is given back: the controller did not end
// as it was found, and the run says so.
TEST(NvmeProgram, ACstsThatChangesDuringTheBorrowIsSaid) {
  MachineConfig m = DefaultMachine();
  NvmeConfig n = ExampleNvme();
  n.faults.csts_change_at = 2;
  m.nvme.push_back(n);
  const RunResult r = RunProgram(m, {"/A"});
  EXPECT_NE(r.output.find(M(MsgNvmeNotBack) + "\r\n"), std::string::npos) << r.output;
  // Without the change the same run gives the queue back cleanly.
  m.nvme.back().faults.csts_change_at.reset();
  EXPECT_EQ(RunProgram(m, {"/A"}).output.find(M(MsgNvmeNotBack)), std::string::npos);
}
