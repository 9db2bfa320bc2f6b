// The whole program against NVMe controllers whose registers, queue memory
// or answers cannot be trusted. Each case is a machine that once made the
// program misread the queue, write where it must not, wait for hours or
// misreport what it had read; each now gets one sound line, and the
// simulated PC's guards never stop the run.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "expected_output.h"
#include "messages/catalogue.h"
#include "platform/sim/runner.h"
#include "sim/config/machine_config.h"
#include "sim/time/sim_time.h"

namespace {

constexpr uint64_t kQemuCap = 0x0040182000000000ull | 0x0F0107FFull;

NvmeConfig WithStride(NvmeConfig n, uint8_t dstrd) {
  n.cap = (kQemuCap & ~(0xFull << 32)) | static_cast<uint64_t>(dstrd) << 32;
  return n;
}

NvmeNamespaceConfig Namespace(uint32_t id) { return NvmeNamespaceConfig{.id = id, .blocks = 2048u * id}; }

// The controller's line with its count, beside it or, past column 79, on
// the next line.
std::string CountLine(const std::string& count) {
  const std::string head = M(MsgControllerPci) + "00:02.0 1B36h:0010h, NVMe 1.4, PCIe 2" + M(MsgDecimalSep) + "5 GT/s x1";
  // Wrapped, the colon stands as MsgPortsColon has it, without its blank.
  if (head.size() + M(MsgPortsColon).size() + count.size() > 79) {
    return head + M(MsgPortsColon).substr(0, M(MsgPortsColon).size() - 1) + "\r\n  " + count;
  }
  return head + M(MsgPortsColon) + count;
}

// The columns a line takes on the screen, a backspace stepping back one.
size_t Columns(const std::string& line) {
  size_t at = 0, widest = 0;
  for (const char c : line) {
    at = c == '\b' ? (at == 0 ? 0 : at - 1) : at + 1;
    if (at > widest) widest = at;
  }
  return widest;
}

struct Case {
  const char* what;
  std::function<void(MachineConfig&)> machine;
  std::vector<std::string> args;
  std::vector<std::string> lines;  // each found in the output, whole
  int commands;                    // fetched from the program by controller 0; -1: any
  bool as_found;                   // the controller ends as the BIOS left it
};

// The machine of every case: the default PC with one controller as SeaBIOS
// leaves it, changed.
MachineConfig Build(const std::function<void(MachineConfig&)>& change) {
  MachineConfig m = DefaultMachine();
  m.nvme.push_back(ExampleNvme());
  change(m);
  return m;
}

const Case kCases[] = {
      // One stale phase tag past the BIOS's 3 completions: the newest
      // completion would be a blank one naming SQ slot 63, never used.
      {"a stale phase tag in the CQ",
       [](MachineConfig& m) {
         m.nvme[0].commands_done = 3;
         m.nvme[0].memory_after_start = {{0x00FDE000 + 16 * 3 + 12, 1u << 16}};
       },
       {"/A"},
       {M(MsgNvmeQueueUnclear)},
       0,
       true},
      // After 259 commands the queue has wrapped; a newest completion with
      // SQ head 0 and command ID 0 would hand slots 3 to 63 to the
      // controller again.
      {"a completion of SQ head 0 and command ID 0 on a wrapped queue",
       [](MachineConfig& m) {
         m.nvme[0].commands_done = 259;
         m.nvme[0].memory_after_start = {{0x00FDE000 + 16 * 2 + 8, 0}, {0x00FDE000 + 16 * 2 + 12, 0},
                                         {0x00FDD000 + 64 * 63, 0x06}};
       },
       {"/A"},
       {M(MsgNvmeQueueUnclear)},
       0,
       true},
      {"a stray completion during the reads",
       [](MachineConfig& m) { m.nvme[0].faults.stray_completion_after = 1; },
       {"/A"},
       {M(MsgNvmeForeign)},
       -1,
       false},
      {"a stray completion during the give-back",
       [](MachineConfig& m) { m.nvme[0].faults.stray_completion_after = 20; },
       {"/A"},
       {M(MsgNvmeForeign)},
       -1,
       false},
      {"a completion with another command ID",
       [](MachineConfig& m) { m.nvme[0].faults.wrong_cid_at = 2; },
       {"/A"},
       {M(MsgNvmeForeign)},
       -1,
       false},
      {"a completion naming SQ 1",
       [](MachineConfig& m) { m.nvme[0].faults.wrong_sqid_at = 30; },
       {"/A"},
       {M(MsgNvmeForeign)},
       -1,
       false},
      // DSTRD 10: the CQ head doorbell at 2000h, the MSI-X table.
      {"doorbells 4 KiB apart", [](MachineConfig& m) { m.nvme[0] = WithStride(m.nvme[0], 10); }, {"/A"},
       {M(MsgNvmeDoorbellStride)}, 0, true},
      // DSTRD 11: at 3000h, the MSI-X pending bits.
      {"doorbells 8 KiB apart", [](MachineConfig& m) { m.nvme[0] = WithStride(m.nvme[0], 11); }, {"/A"},
       {M(MsgNvmeDoorbellStride)}, 0, true},
      // DSTRD 12: at 5000h, past the 16 KiB of registers.
      {"doorbells 16 KiB apart", [](MachineConfig& m) { m.nvme[0] = WithStride(m.nvme[0], 12); }, {"/A"},
       {M(MsgNvmeDoorbellStride)}, 0, true},
      // DSTRD 15: 128 KiB on, another controller's registers.
      {"doorbells 128 KiB apart, onto a second controller",
       [](MachineConfig& m) {
         m.nvme[0] = WithStride(m.nvme[0], 15);
         m.nvme[0].bar0 = 0xFE000000;
         NvmeConfig second = ExampleNvme();
         second.device = 3;
         second.bar0 = 0xFE020000;
         second.asq = 0x00FC0000;
         second.acq = 0x00FC1000;
         second.bios_buffer = 0x00FC2000;
         m.nvme.push_back(second);
       },
       {"/A"},
       {M(MsgNvmeDoorbellStride)},
       0,
       true},
      // Each command answered just within its 5 s: the borrow stops once
      // 10 s are spent, after the third command, and says where it left
      // the queue (3 commands on from the BIOS's tail and head 3).
      {"every command answered in 4.9 s",
       [](MachineConfig& m) { m.nvme[0].command_time = Milliseconds(4900); },
       {"/A"},
       {M(MsgNvmeOverTime) + "6" + M(MsgNvmeHead) + "6."},
       3,
       false},
      // The last command of all, Identify Controller asked again, fails:
      // the namespace had been read and is listed.
      {"the last Identify Controller failing",
       [](MachineConfig& m) { m.nvme[0].faults.error_after = 4; },
       {"/A"},
       {CountLine("1" + M(MsgNamespaceOne)), M(MsgNvmeIdentifyAgain)},
       512,
       true},
      {"an active namespace list with repeats",
       [](MachineConfig& m) {
         m.nvme[0].namespaces = {Namespace(1), Namespace(2)};
         m.nvme[0].active_list = std::vector<uint32_t>{1, 1, 2, 2, 2};
       },
       {"/A"},
       {CountLine("2" + M(MsgNamespaceMany))},
       512,
       true},
      // No list: Identify Namespace of NSIDs 1 to NN finds both.
      {"the active namespace list refused",
       [](MachineConfig& m) {
         m.nvme[0].namespaces = {Namespace(2), Namespace(7)};
         SetNvmeNn(m.nvme[0].identify, 8);
         m.nvme[0].active_list_refused = true;
       },
       {"/A"},
       {CountLine("2" + M(MsgNamespaceMany) + M(MsgCommaBlank) + "8" + M(MsgNvmeIdsLookedAt))},
       512,
       true},
      {"six namespaces",
       [](MachineConfig& m) {
         m.nvme[0].namespaces = {Namespace(1), Namespace(2), Namespace(3),
                                 Namespace(4), Namespace(5), Namespace(6)};
         SetNvmeNn(m.nvme[0].identify, 6);
       },
       {"/A"},
       {CountLine("6" + M(MsgNamespaceMany)), M(MsgNvmeNotReported) + "2"},
       512,
       true},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

// Each case a test of its own: a run the guard stops ends the process.
class NvmeHostile : public testing::TestWithParam<Case> {};

TEST_P(NvmeHostile, GetsItsLineAndTheGuardsNeverStopTheRun) {
  const Case& c = GetParam();
  {
    const RunResult r = RunProgram(Build(c.machine), c.args);
    for (const std::string& line : c.lines) {
      EXPECT_NE(r.output.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << r.output;
    }
    ASSERT_FALSE(r.nvme_commands.empty());
    if (c.commands >= 0) {
      EXPECT_EQ(r.nvme_commands[0].size(), static_cast<size_t>(c.commands));
    }
    if (c.as_found) {
      EXPECT_EQ(r.not_as_found, std::vector<std::string>{});
    } else {
      // A stop that consumed every completion it met gives the interrupt
      // back unmasked.
      for (const std::string& d : r.not_as_found) EXPECT_EQ(d.find("INTMS"), std::string::npos) << d;
    }
    EXPECT_EQ(r.nvme_interrupts, 0u);
    for (const std::string& line : SplitLines(r.output)) EXPECT_LE(Columns(line), 79u) << line;
  }
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* p = info.param.what; *p != 0; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Machines, NvmeHostile, testing::ValuesIn(kCases), CaseName);

}  // namespace
