// The whole program against the simulated NVMe controller: the admin queue
// the BIOS left at many positions and sizes is borrowed and given back, the
// guard sees nothing forbidden (it would end the run), and the controller
// ends as found.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "platform/sim/runner.h"
#include "sim/config/machine_config.h"
#include "sim/nvme/nvme_controller.h"

namespace {

struct Geometry {
  uint16_t sq, cq;
  uint32_t done;
  uint32_t intms;
};

class SimNvmeProgram : public testing::TestWithParam<Geometry> {};

TEST_P(SimNvmeProgram, BorrowsTheQueueAndLeavesItAsFound) {
  const Geometry& g = GetParam();
  MachineConfig m = DefaultMachine();
  NvmeConfig n = ExampleNvme();
  n.sq_entries = g.sq;
  n.cq_entries = g.cq;
  n.commands_done = g.done;
  n.intms = g.intms;
  n.asq = 0x01000000;
  n.acq = 0x01100000;
  n.bios_buffer = 0x01200000;
  m.nvme.push_back(n);
  const RunResult r = RunProgram(m, {"/A", "/S", "/X"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.not_as_found.empty()) << testing::PrintToString(r.not_as_found);
  EXPECT_EQ(r.nvme_interrupts, 0u);  // vector 0 masked while the program's commands ran
  ASSERT_EQ(r.nvme_commands.size(), 1u);
  const auto& sent = r.nvme_commands[0];
  // The real commands, then only fillers (Get Features, Number of Queues)
  // up to the first multiple of N = lcm(SQ size, 2 x CQ size).
  size_t real = 0;
  while (real < sent.size() && !(sent[real].opcode == nvme::kOpGetFeatures && sent[real].cdw10_low == 0x07)) {
    ++real;
  }
  const size_t circle = std::lcm(static_cast<uint32_t>(g.sq), 2u * g.cq);
  EXPECT_EQ(sent.size(), (real + circle - 1) / circle * circle);
  for (size_t i = real; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].opcode, nvme::kOpGetFeatures) << i;
    EXPECT_EQ(sent[i].cdw10_low, 0x07) << i;
  }
  ASSERT_GE(real, 4u);  // Identify of the controller, the list, the namespace; the health log
  EXPECT_EQ(sent[0].opcode, nvme::kOpIdentify);
  EXPECT_EQ(sent[0].cdw10_low, 0x01);
  bool health = false;
  for (size_t i = 0; i < real; ++i) health = health || sent[i].opcode == nvme::kOpGetLogPage;
  EXPECT_TRUE(health);
}

INSTANTIATE_TEST_SUITE_P(Queues, SimNvmeProgram,
                         testing::Values(Geometry{64, 256, 259, 0}, Geometry{64, 256, 3, 0},
                                         Geometry{64, 256, 256, 1}, Geometry{2, 2, 0, 0},
                                         Geometry{2, 2, 5, 0}, Geometry{3, 5, 17, 0}, Geometry{16, 2, 9, 0},
                                         Geometry{2, 64, 130, 1}, Geometry{32, 32, 100, 0},
                                         Geometry{4096, 4096, 4097, 0}),
                         [](const testing::TestParamInfo<Geometry>& info) {
                           return std::to_string(info.param.sq) + "_" + std::to_string(info.param.cq) +
                                  "_after_" + std::to_string(info.param.done) +
                                  (info.param.intms ? "_masked" : "");
                         });

}  // namespace
