// The simulated NVMe controller (sim/nvme/) driven directly: its registers
// and PCI header, the admin queue as the BIOS left it, a borrow of that
// queue brought full circle at many geometries, its commands' data and
// status, a controller the BIOS never started; and the NVMe guard
// (platform/sim/nvme_guard.h) on the writes it permits and refuses.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "hw/physical_memory.h"
#include "platform/sim/memory_guard.h"
#include "platform/sim/nvme_guard.h"
#include "platform/sim/sim_platform.h"
#include "sim/machine/machine.h"
#include "sim/nvme/nvme_controller.h"
#include "sim/nvme/nvme_identify.h"

namespace {

using namespace nvme;

constexpr uint32_t kBar = 0xFEBFC000;
constexpr uint32_t kSqDoorbell = kBar + kDoorbells;
constexpr uint32_t kCqDoorbell = kBar + kDoorbells + 4;

MachineConfig WithNvme(const NvmeConfig& n) {
  MachineConfig m = DefaultMachine();
  m.nvme.push_back(n);
  return m;
}

NvmeConfig Geometry(uint16_t sq, uint16_t cq, uint32_t done, bool aer = false) {
  NvmeConfig n = ExampleNvme();
  n.sq_entries = sq;
  n.cq_entries = cq;
  n.commands_done = done;
  n.aer_outstanding = aer;
  // Room for the largest queues: the SQ (256 KiB), the CQ, the BIOS's data.
  n.asq = 0x01000000;
  n.acq = 0x01100000;
  n.bios_buffer = 0x01200000;
  return n;
}

// The program's side, as a test drives it: reads the queue state from
// memory (the doorbells cannot be read), borrows the queue, and hands it
// back where it found it. Every write it makes is first put to the guard.
class Driver {
 public:
  explicit Driver(Machine& m) : m_(m), host_(12288) {
    const uint32_t base = m.memory().ram().ProgramBuffer(host_.data(), static_cast<uint16_t>(host_.size()));
    buffer_ = (base + 0xFFF) & ~0xFFFu;
    data_ = host_.data() + (buffer_ - base);
  }

  uint32_t Read(uint32_t address) { return m_.ReadPhysical(address); }
  void Write(uint32_t address, uint32_t value) {
    EXPECT_EQ(ForbiddenMemoryWrite(m_, address, value), "") << std::hex << address << " " << value;
    m_.WritePhysical(address, value);
  }

  // The queue state, inferred from memory only: the CQ's phase tags form
  // one run of p and one of !p; the head is where the tag changes, and the
  // newest completion's SQ head field is the SQ tail.
  bool Infer() {
    const uint32_t aqa = Read(kBar + kAqa);
    sq_ = static_cast<uint16_t>((aqa & 0xFFF) + 1);
    cq_ = static_cast<uint16_t>((aqa >> 16 & 0xFFF) + 1);
    asq_ = Read(kBar + kAsq);
    acq_ = Read(kBar + kAcq);
    std::vector<bool> tags;
    for (uint32_t i = 0; i < cq_; ++i) tags.push_back((Read(acq_ + 16 * i + 12) >> 16 & 1) != 0);
    unsigned changes = 0;
    head_ = 0;
    for (uint32_t i = 1; i < cq_; ++i) {
      if (tags[i] != tags[i - 1]) {
        ++changes;
        head_ = static_cast<uint16_t>(i);
      }
    }
    if (changes > 1) return false;
    phase_ = changes == 0 ? !tags[0] : tags[0];
    if (changes == 0 && !tags[0]) {
      tail_ = 0;  // nothing ever completed: a fresh queue
      return true;
    }
    const uint32_t newest = acq_ + 16 * ((head_ + cq_ - 1) % cq_);
    tail_ = static_cast<uint16_t>(Read(newest + 8) & 0xFFFF);
    const uint32_t cid = Read(newest + 12) & 0xFFFF;
    const uint32_t before = asq_ + 64 * ((tail_ + sq_ - 1) % sq_);
    return (Read(before) >> 16) == cid && (Read(newest + 8) >> 16) == 0;
  }

  // One command at the tail; the status, or -1 when no completion comes.
  int Send(uint8_t opcode, uint32_t nsid, uint32_t cdw10, uint32_t cdw11 = 0, bool data = true) {
    const uint32_t slot = asq_ + 64 * tail_;
    const uint16_t cid = static_cast<uint16_t>(0xA000 + sent_++);
    const uint32_t e[16] = {opcode | static_cast<uint32_t>(cid) << 16,
                            nsid,
                            0,
                            0,
                            0,
                            0,
                            data ? buffer_ : 0,
                            0,
                            0,
                            0,
                            cdw10,
                            cdw11,
                            0,
                            0,
                            0,
                            0};
    for (unsigned i = 0; i < 16; ++i) Write(slot + 4 * i, e[i]);
    tail_ = static_cast<uint16_t>((tail_ + 1) % sq_);
    Write(kSqDoorbell, tail_);
    const uint32_t cqe = acq_ + 16 * head_;
    uint32_t dw3 = 0;
    for (int polls = 0;; ++polls) {
      if (polls == 100'000) return -1;
      dw3 = Read(cqe + 12);
      if ((dw3 >> 16 & 1) == static_cast<uint32_t>(phase_)) break;
    }
    last_dw0_ = Read(cqe);
    last_dw2_ = Read(cqe + 8);
    last_cid_ = static_cast<uint16_t>(dw3);
    if (expect_own_cid_) {
      EXPECT_EQ(dw3 & 0xFFFF, cid);
    }
    head_ = static_cast<uint16_t>((head_ + 1) % cq_);
    if (head_ == 0) phase_ = !phase_;
    Write(kCqDoorbell, head_);
    return static_cast<int>(dw3 >> 17);
  }

  // Get Features (Number of Queues) until N = lcm(SQ size, 2 x CQ size)
  // commands have been sent: the tail, head and phase are then back, and
  // every CQ entry has been written twice, once with each tag.
  uint32_t FullCircle() {
    const uint32_t n = std::lcm(static_cast<uint32_t>(sq_), 2u * cq_);
    while (sent_ % n != 0) EXPECT_EQ(Send(kOpGetFeatures, 0, 0x07, 0, false), 0);
    return n;
  }

  uint8_t* data() { return data_; }
  uint32_t buffer() const { return buffer_; }
  uint16_t sq_ = 0, cq_ = 0, head_ = 0, tail_ = 0;
  bool phase_ = true;
  uint32_t asq_ = 0, acq_ = 0, sent_ = 0, last_dw0_ = 0, last_dw2_ = 0;
  uint16_t last_cid_ = 0;
  bool expect_own_cid_ = true;

 private:
  Machine& m_;
  std::vector<uint8_t> host_;
  uint32_t buffer_ = 0;
  uint8_t* data_ = nullptr;
};

std::string Text(const uint8_t* p, size_t n) {
  return std::string(reinterpret_cast<const char*>(p), n);
}

TEST(SimNvme, RegistersAsTheBiosLeftThem) {
  Machine m(WithNvme(ExampleNvme()));
  const struct {
    uint32_t offset, value;
  } regs[] = {{kCap, 0x0F0107FF}, {kCap + 4, 0x00401820}, {kVs, 0x00010400}, {kCc, 0x00460001}, {kCsts, 0x1},
              {kAqa, 0x00FF003F}, {kAsq, 0xFDD000},       {kAsq + 4, 0},     {kAcq, 0xFDE000},  {kIntms, 0},
              {kDoorbells, 0},    {kDoorbells + 4, 0}};
  for (const auto& r : regs) EXPECT_EQ(m.ReadPhysical(kBar + r.offset), r.value) << std::hex << r.offset;
  // SeaBIOS's 259 commands on a 64/256 queue: tail 3, head 3, phase 0.
  const SimNvmeController::QueueState s = m.nvme()[0]->State(m.Now());
  EXPECT_EQ(s.sq_tail, 3);
  EXPECT_EQ(s.cq_head, 3);
  EXPECT_FALSE(s.cq_phase);
  EXPECT_TRUE(m.NotAsFound().empty());
}

TEST(SimNvme, DoorbellsAreWriteOnly) {
  Machine m(WithNvme(ExampleNvme()));
  m.WritePhysical(kCqDoorbell, 3);  // the same head: releases nothing
  EXPECT_EQ(m.ReadPhysical(kCqDoorbell), 0u);
  EXPECT_EQ(m.ReadPhysical(kSqDoorbell), 0u);
}

TEST(SimNvme, PciHeaderWithMsixAndPciExpressLink) {
  NvmeConfig n = ExampleNvme();
  n.pcie_link = std::pair<uint8_t, uint8_t>{3, 4};  // 8 GT/s x4
  n.bar0 = 0xFEBFC000;
  for (bool msix : {false, true}) {
    n.msix_enabled = msix;
    Machine m(WithNvme(n));
    PciHostBridge& pci = *m.pci();
    EXPECT_EQ(pci.ConfigDword(0, 2, 0, 0x00), 0x00101B36u);
    EXPECT_EQ(pci.ConfigDword(0, 2, 0, 0x04), 0x00100107u);
    EXPECT_EQ(pci.ConfigDword(0, 2, 0, 0x08) >> 8, 0x010802u);
    EXPECT_EQ(pci.ConfigDword(0, 2, 0, 0x10), 0xFEBFC004u);  // 64-bit memory BAR
    EXPECT_EQ(pci.ConfigDword(0, 2, 0, 0x14), 0u);           // its upper half
    // The capability list: MSI-X, then PCI Express with its Link Status.
    uint32_t at = pci.ConfigDword(0, 2, 0, 0x34) & 0xFC;
    uint32_t msix_control = 0, link_status = 0;
    while (at != 0) {
      const uint32_t cap = pci.ConfigDword(0, 2, 0, static_cast<uint8_t>(at));
      if ((cap & 0xFF) == 0x11) msix_control = cap >> 16;
      if ((cap & 0xFF) == 0x10) link_status = pci.ConfigDword(0, 2, 0, static_cast<uint8_t>(at + 0x10)) >> 16;
      at = cap >> 8 & 0xFC;
    }
    EXPECT_EQ(msix_control >> 15, msix ? 1u : 0u);
    EXPECT_EQ(link_status & 0xF, 3u);
    EXPECT_EQ(link_status >> 4 & 0x3F, 4u);
  }
}

struct Start {
  uint16_t sq, cq;
  uint32_t done;
};

class SimNvmeQueue : public testing::TestWithParam<Start> {};

// The queue state read from memory is the controller's own, and a borrow
// that ends with the fillers leaves it exactly so, with every command's
// data where it belongs.
TEST_P(SimNvmeQueue, BorrowedAndBroughtFullCircle) {
  const Start& p = GetParam();
  NvmeConfig n = Geometry(p.sq, p.cq, p.done);
  NvmeNamespaceConfig second{.id = 7, .blocks = 1000};
  second.lba_formats = {NvmeLbaFormat{},
                        NvmeLbaFormat{.data_size_log2 = 12, .metadata = 8, .performance = 2}};
  second.current_format = 1;
  n.namespaces.push_back(second);
  n.health.power_on_hours = 4321;
  Machine m(WithNvme(n));
  SimNvmeController& c = *m.nvme()[0];
  const SimNvmeController::QueueState before = c.State(m.Now());
  Driver d(m);
  ASSERT_TRUE(d.Infer());
  EXPECT_EQ(d.tail_, p.done % p.sq);
  EXPECT_EQ(d.head_, p.done % p.cq);
  EXPECT_EQ(d.phase_, (p.done / p.cq) % 2 == 0);
  EXPECT_EQ(d.tail_, before.sq_tail);
  EXPECT_EQ(d.head_, before.cq_head);
  EXPECT_EQ(d.phase_, before.cq_phase);

  d.Write(kBar + kIntms, 1);
  ASSERT_EQ(d.Send(kOpIdentify, 0, 0x01), 0);
  EXPECT_EQ(Text(d.data() + 24, 14), "QEMU NVMe Ctrl");
  EXPECT_EQ(Text(d.data() + 4, 8), "NVME0001");
  ASSERT_EQ(d.Send(kOpIdentify, 0, 0x02), 0);
  uint32_t ids[3];
  std::memcpy(ids, d.data(), sizeof ids);
  EXPECT_EQ(ids[0], 1u);
  EXPECT_EQ(ids[1], 7u);
  EXPECT_EQ(ids[2], 0u);
  ASSERT_EQ(d.Send(kOpIdentify, 7, 0x00), 0);
  EXPECT_EQ(d.data()[0] | d.data()[1] << 8, 1000);  // NSZE
  EXPECT_EQ(d.data()[25], 1);                       // two formats
  EXPECT_EQ(d.data()[26], 1);                       // the second in use
  EXPECT_EQ(d.data()[134], 12);                     // 4096-byte blocks
  ASSERT_EQ(d.Send(kOpGetLogPage, 0xFFFFFFFF, 0x007F0002), 0);
  EXPECT_EQ(d.data()[128] | d.data()[129] << 8, 4321);
  const uint32_t n_total = d.FullCircle();
  if (d.sent_ > 4) {
    EXPECT_EQ(d.last_dw0_, 0x003F003Fu);  // a filler's Number of Queues
  }
  d.Write(kBar + kIntmc, 1);

  EXPECT_EQ(c.Commands().size(), n_total);
  EXPECT_EQ(c.Interrupts(), 0u);  // vector 0 was masked for every completion
  EXPECT_TRUE(m.NotAsFound().empty()) << testing::PrintToString(m.NotAsFound());
  EXPECT_FALSE(c.Borrowed(m.Now()));
  ASSERT_TRUE(d.Infer());
  EXPECT_EQ(d.tail_, before.sq_tail);
  EXPECT_EQ(d.head_, before.cq_head);
}

INSTANTIATE_TEST_SUITE_P(Geometries, SimNvmeQueue,
                         testing::Values(Start{2, 2, 0}, Start{2, 2, 1}, Start{2, 2, 5}, Start{64, 256, 0},
                                         Start{64, 256, 3}, Start{64, 256, 259}, Start{64, 256, 256},
                                         Start{3, 5, 17}, Start{16, 2, 9}, Start{2, 64, 130},
                                         Start{32, 32, 100}, Start{4096, 4096, 4097}),
                         [](const testing::TestParamInfo<Start>& info) {
                           return std::to_string(info.param.sq) + "_" + std::to_string(info.param.cq) +
                                  "_after_" + std::to_string(info.param.done);
                         });

// Without the fillers the controller ends ahead of the BIOS's record.
TEST(SimNvme, ABorrowWithoutTheFillersIsCaught) {
  Machine m(WithNvme(Geometry(64, 256, 259)));
  Driver d(m);
  ASSERT_TRUE(d.Infer());
  ASSERT_EQ(d.Send(kOpIdentify, 0, 0x01), 0);
  const std::vector<std::string> changed = m.NotAsFound();
  const std::string all = testing::PrintToString(changed);
  EXPECT_NE(all.find("SQ 0 tail doorbell 0004h, was 0003h"), std::string::npos) << all;
  EXPECT_NE(all.find("CQ 0 head doorbell 0004h, was 0003h"), std::string::npos) << all;
  EXPECT_NE(all.find("1 phase tags of the admin CQ changed, the first at entry 3"), std::string::npos) << all;
  EXPECT_TRUE(m.nvme()[0]->Borrowed(m.Now()));
}

// A completion is posted some microseconds after the doorbell, on the
// simulated clock.
TEST(SimNvme, CompletionTakesTheCommandTime) {
  NvmeConfig n = Geometry(2, 2, 0);
  n.command_time = Microseconds(50);
  Machine m(WithNvme(n));
  Driver d(m);
  ASSERT_TRUE(d.Infer());
  const uint32_t slot = d.asq_;
  const uint32_t e[16] = {kOpGetFeatures | 0x12340000u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x07};
  for (unsigned i = 0; i < 16; ++i) m.WritePhysical(slot + 4 * i, e[i]);
  m.WritePhysical(kSqDoorbell, 1);
  const SimTime rung = m.Now();
  while ((m.ReadPhysical(d.acq_ + 12) >> 16 & 1) == 0) ASSERT_LT(m.Now() - rung, Milliseconds(1));
  EXPECT_GE(m.Now() - rung, Microseconds(50));
  EXPECT_LT(m.Now() - rung, Microseconds(52));
}

struct Status {
  const char* name;
  uint8_t opcode;
  uint32_t nsid, cdw10;
  int status;
};

class SimNvmeStatus : public testing::TestWithParam<Status> {};

// Commands outside those served, and bad fields, complete with an error.
TEST_P(SimNvmeStatus, CompletesWith) {
  const Status& s = GetParam();
  Machine m(WithNvme(Geometry(8, 8, 3)));
  Driver d(m);
  ASSERT_TRUE(d.Infer());
  // Straight to the controller: some of these the guard would refuse.
  const uint32_t slot = d.asq_ + 64 * d.tail_;
  const uint32_t e[16] = {s.opcode | 0x00420000u, s.nsid, 0, 0, 0, 0, 0x20000, 0, 0, 0, s.cdw10};
  for (unsigned i = 0; i < 16; ++i) m.WritePhysical(slot + 4 * i, e[i]);
  m.WritePhysical(kSqDoorbell, (d.tail_ + 1u) % d.sq_);
  m.Idle(Milliseconds(1));
  const uint32_t dw3 = m.ReadPhysical(d.acq_ + 16 * d.head_ + 12);
  EXPECT_EQ(dw3 >> 16 & 1, d.phase_ ? 1u : 0u);
  EXPECT_EQ(dw3 & 0xFFFF, 0x42u);
  EXPECT_EQ(static_cast<int>(dw3 >> 17), s.status);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SimNvmeStatus,
    testing::Values(Status{"set_features", 0x09, 0, 0x07, kInvalidOpcode},
                    Status{"format_nvm", 0x80, 1, 0, kInvalidOpcode},
                    Status{"sanitize", 0x84, 0, 0, kInvalidOpcode},
                    Status{"identify_namespace_0", kOpIdentify, 0, 0x00, kInvalidNamespace},
                    Status{"identify_namespace_beyond_nn", kOpIdentify, 257, 0x00, kInvalidNamespace},
                    Status{"identify_inactive_namespace", kOpIdentify, 200, 0x00, kSuccess},
                    Status{"identify_cns_03", kOpIdentify, 0, 0x03, kInvalidField},
                    Status{"error_log", kOpGetLogPage, 0xFFFFFFFF, 0x000F0001, kInvalidLogPage},
                    Status{"health_log", kOpGetLogPage, 0xFFFFFFFF, 0x007F0002, kSuccess},
                    Status{"get_features_arbitration", kOpGetFeatures, 0, 0x01, kInvalidField},
                    Status{"create_queue_that_exists", kOpCreateCq, 0, 0x00FF0001, 0x101}),
    [](const testing::TestParamInfo<Status>& info) { return std::string(info.param.name); });

// The controller never completes an Asynchronous Event Request: it stays
// fetched, with no completion, the SQ entry before the tail holding it.
TEST(SimNvme, AnOutstandingEventRequestHasNoCompletion) {
  Machine m(WithNvme(Geometry(64, 256, 259, true)));
  const SimNvmeController::QueueState s = m.nvme()[0]->State(m.Now());
  EXPECT_EQ(s.sq_tail, 4);
  EXPECT_EQ(s.sq_head, 4);
  EXPECT_EQ(s.cq_head, 3);
  EXPECT_EQ(m.nvme()[0]->UnreleasedCompletions(m.Now()), 0);
  EXPECT_EQ(m.memory().ram().DmaReadDword(0x01000000 + 64 * 3) & 0xFF, kOpAer);
  // The newest completion names the SQ head before the request was fetched.
  EXPECT_EQ(m.memory().ram().DmaReadDword(0x01100000 + 16 * 2 + 8), 3u);
}

// A controller outside the boot order: never enabled, no admin queue, bus
// mastering off. It can be brought up by hand, but fetches nothing without
// bus mastering, and a disable puts it back as found.
TEST(SimNvme, AControllerTheBiosLeftOff) {
  NvmeConfig n = ExampleNvme();
  n.enabled = false;
  n.commands_done = 0;
  n.command = 0x0103;
  Machine m(WithNvme(n));
  for (uint32_t reg : {kCc, kCsts, kAqa, kAsq, kAsq + 4, kAcq, kAcq + 4}) {
    EXPECT_EQ(m.ReadPhysical(kBar + reg), 0u) << std::hex << reg;
  }
  EXPECT_EQ(m.pci()->ConfigDword(0, 2, 0, 0x04) & 0xFFFF, 0x0103u);
  m.WritePhysical(kSqDoorbell, 1);  // ignored: not running
  EXPECT_TRUE(m.NotAsFound().empty());

  m.WritePhysical(kBar + kAqa, 0x00010001);
  m.WritePhysical(kBar + kAsq, 0x01000000);
  m.WritePhysical(kBar + kAcq, 0x01100000);
  m.WritePhysical(kBar + kCc, 0x00460001);
  EXPECT_EQ(m.ReadPhysical(kBar + kCsts) & 1, 0u);  // not ready at once
  m.Idle(Milliseconds(1));
  EXPECT_EQ(m.ReadPhysical(kBar + kCsts) & 1, 1u);
  const uint32_t e[16] = {kOpIdentify | 0x00010000u, 0, 0, 0, 0, 0, 0x20000, 0, 0, 0, 0x01};
  for (unsigned i = 0; i < 16; ++i) m.WritePhysical(0x01000000 + 4 * i, e[i]);
  m.WritePhysical(kSqDoorbell, 1);
  m.Idle(Milliseconds(1));
  EXPECT_TRUE(m.nvme()[0]->Commands().empty());  // no bus master: nothing fetched
  EXPECT_EQ(m.ReadPhysical(0x01100000 + 12), 0u);
  EXPECT_FALSE(m.NotAsFound().empty());

  m.WritePhysical(kBar + kCc, 0);
  m.WritePhysical(kCqDoorbell, 1);  // during the reset, RDY still set: ignored
  m.Idle(Milliseconds(1));
  for (uint32_t reg : {kAqa, kAsq, kAcq}) m.WritePhysical(kBar + reg, 0);
  EXPECT_TRUE(m.NotAsFound().empty()) << testing::PrintToString(m.NotAsFound());
}

struct Refusable {
  const char* name;
  std::function<void(NvmeConfig&)> configure;
  uint32_t cap_high, cc, csts;
};

class SimNvmeState : public testing::TestWithParam<Refusable> {};

// States the BIOS (or something after it) can leave that a program must
// not touch: the registers show them, and the controller serves nothing.
TEST_P(SimNvmeState, ShownInTheRegistersAndNothingServed) {
  const Refusable& r = GetParam();
  NvmeConfig n = Geometry(8, 8, 3);
  r.configure(n);
  Machine m(WithNvme(n));
  EXPECT_EQ(m.ReadPhysical(kBar + kCap + 4), r.cap_high);
  EXPECT_EQ(m.ReadPhysical(kBar + kCc), r.cc);
  EXPECT_EQ(m.ReadPhysical(kBar + kCsts), r.csts);
  EXPECT_TRUE(m.NotAsFound().empty());
  const bool serves = r.csts == 1;
  Driver d(m);
  ASSERT_TRUE(d.Infer());
  const uint32_t e[16] = {kOpGetFeatures | 0x00770000u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x07};
  for (unsigned i = 0; i < 16; ++i) m.WritePhysical(d.asq_ + 64 * d.tail_ + 4 * i, e[i]);
  m.WritePhysical(kSqDoorbell, (d.tail_ + 1u) % d.sq_);
  m.Idle(Milliseconds(1));
  EXPECT_EQ(m.nvme()[0]->Commands().size(), serves ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    States, SimNvmeState,
    testing::Values(Refusable{"as_qemu", [](NvmeConfig&) {}, 0x00401820, 0x00460001, 0x1},
                    Refusable{"fatal", [](NvmeConfig& n) { n.fatal = true; }, 0x00401820, 0x00460001, 0x3},
                    Refusable{"shut_down", [](NvmeConfig& n) { n.shutdown = true; }, 0x00401820, 0x00464001,
                              0x9},
                    Refusable{"admin_command_set_only", [](NvmeConfig& n) { n.nvm_command_set = false; },
                              0x00401800, 0x00460071, 0x1}),
    [](const testing::TestParamInfo<Refusable>& info) { return std::string(info.param.name); });

// Memory changed after the BIOS: the queues no longer tell a consistent
// story, which the program can see, and it is what the program finds.
TEST(SimNvme, QueuesDamagedAfterTheStart) {
  NvmeConfig n = Geometry(8, 8, 3);
  n.memory_after_start = {{0x01100000 + 16 * 5 + 12, 0x00010000}};  // a phase tag past the head
  Machine flipped(WithNvme(n));
  EXPECT_FALSE(Driver(flipped).Infer());
  EXPECT_TRUE(flipped.NotAsFound().empty());
  n.memory_after_start = {{0x01000000 + 64 * 2, 0x12340006}};  // the newest command's ID
  Machine renamed(WithNvme(n));
  EXPECT_FALSE(Driver(renamed).Infer());
}

TEST(SimNvme, HealthLogCountersKeepAll128Bits) {
  NvmeHealthConfig h;
  h.critical_warning = 0x05;
  h.temperature_kelvin = 0x0150;
  h.data_units_written =
      (static_cast<unsigned __int128>(0x0102030405060708ull) << 64) | 0x1112131415161718ull;
  h.error_log_entries = 9;
  const std::array<uint8_t, 512> log = HealthLogBytes(h);
  EXPECT_EQ(log[0], 0x05);
  EXPECT_EQ(log[1], 0x50);
  EXPECT_EQ(log[2], 0x01);
  const uint8_t written[16] = {0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11,
                               0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(std::memcmp(&log[48], written, 16), 0);
  EXPECT_EQ(log[176], 9);
}

// The faults a program has to survive: a controller that stops
// completing, and one that posts a completion nobody asked for.
TEST(SimNvme, FaultsSilenceAndAStrayCompletion) {
  NvmeConfig n = Geometry(8, 8, 3);
  n.faults.silent_after = 1;
  {
    Machine m(WithNvme(n));
    Driver d(m);
    ASSERT_TRUE(d.Infer());
    EXPECT_EQ(d.Send(kOpIdentify, 0, 0x01), 0);
    EXPECT_EQ(d.Send(kOpIdentify, 0, 0x02), -1);
    EXPECT_TRUE(m.nvme()[0]->Borrowed(m.Now()));
    EXPECT_FALSE(m.nvme()[0]->FailedTheBorrower(m.Now()));  // not yet given up on
    m.Idle(Milliseconds(5000));
    EXPECT_TRUE(m.nvme()[0]->FailedTheBorrower(m.Now()));
  }
  n.faults = NvmeFaults{};
  n.faults.stray_completion_after = 1;
  Machine m(WithNvme(n));
  Driver d(m);
  ASSERT_TRUE(d.Infer());
  EXPECT_EQ(d.Send(kOpIdentify, 0, 0x01), 0);
  m.Idle(Milliseconds(1));
  const uint32_t stray = m.ReadPhysical(d.acq_ + 16 * d.head_ + 12);
  EXPECT_EQ(stray >> 16 & 1, d.phase_ ? 1u : 0u);
  EXPECT_EQ(stray & 0xFFFF, 0xA000u ^ 0x8000u);
  EXPECT_TRUE(m.nvme()[0]->FailedTheBorrower(m.Now()));
}

// The faults of one command's completion: an error status, another
// command ID, another SQ; the commands around it are not touched. A
// completion nobody can match fails the borrower, an error status does not.
TEST(SimNvme, FaultsOfOneCompletion) {
  struct Case {
    const char* what;
    void (*set)(NvmeFaults&);
    int status;
    uint16_t cid_flip;
    uint32_t sqid;
    bool failed;
  };
  const Case cases[] = {
      {"error_after", [](NvmeFaults& f) { f.error_after = 2, f.error_status = 0x10B; }, 0x10B, 0, 0, false},
      {"wrong_cid_at", [](NvmeFaults& f) { f.wrong_cid_at = 2; }, 0, 0x8000, 0, true},
      {"wrong_sqid_at", [](NvmeFaults& f) { f.wrong_sqid_at = 2; }, 0, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NvmeConfig n = Geometry(8, 8, 3);
    c.set(n.faults);
    Machine m(WithNvme(n));
    Driver d(m);
    ASSERT_TRUE(d.Infer());
    d.expect_own_cid_ = false;
    EXPECT_EQ(d.Send(kOpIdentify, 0, 0x01), 0);
    EXPECT_EQ(d.last_cid_, 0xA000);
    EXPECT_EQ(d.Send(kOpIdentify, 0, 0x01), c.status);
    EXPECT_EQ(d.last_cid_, 0xA001 ^ c.cid_flip);
    EXPECT_EQ(d.last_dw2_ >> 16, c.sqid);
    EXPECT_EQ(d.Send(kOpIdentify, 0, 0x01), 0);
    EXPECT_EQ(d.last_cid_, 0xA002);
    EXPECT_EQ(m.nvme()[0]->FailedTheBorrower(m.Now()), c.failed);
  }
}

// The BIOS's commands ran before bus mastering was turned off: the queue
// stands where they left it, and nothing more is fetched.
TEST(SimNvme, BusMasteringOffAfterTheBiosCommands) {
  NvmeConfig n = Geometry(64, 256, 259);
  n.command = 0x0103;
  Machine m(WithNvme(n));
  Driver d(m);
  ASSERT_TRUE(d.Infer());
  EXPECT_EQ(d.tail_, 3);
  EXPECT_EQ(d.head_, 3);
  EXPECT_FALSE(d.phase_);
  EXPECT_EQ(d.Send(kOpIdentify, 0, 0x01), -1);
  EXPECT_TRUE(m.nvme()[0]->Commands().empty());
}

// A completion due past the simulated clock's limit stops the run, as the
// clock itself would, rather than wrapping to a time long past.
TEST(SimNvmeDeath, ACommandTimePastTheClockLimitStopsTheRun) {
  NvmeConfig n = Geometry(8, 8, 3);
  n.command_time = Milliseconds(10000);
  Machine m(WithNvme(n));
  Driver d(m);
  ASSERT_TRUE(d.Infer());
  m.Idle(Milliseconds(178000));
  EXPECT_DEATH(d.Send(kOpIdentify, 0, 0x01), "the simulated clock ran past its limit of 184 s");
}

// --- The guard ---

// Puts a command into the SQ slot at the driver's tail, as the program
// would have just before it rings the doorbell.
void Put(Machine& m, const Driver& d, unsigned ahead, uint8_t opcode, uint32_t nsid, uint32_t cdw10,
         uint32_t prp1, uint32_t prp2 = 0, uint8_t flags = 0) {
  const uint32_t slot = d.asq_ + 64 * ((d.tail_ + ahead) % d.sq_);
  const uint32_t e[16] = {opcode | static_cast<uint32_t>(flags) << 8 | 0xA0000000u,
                          nsid,
                          0,
                          0,
                          0,
                          0,
                          prp1,
                          0,
                          prp2,
                          0,
                          cdw10,
                          0,
                          0,
                          0,
                          0,
                          0};
  for (unsigned i = 0; i < 16; ++i) m.memory().ram().DmaWriteDword(slot + 4 * i, e[i]);
}

using WriteOf = std::pair<uint32_t, uint32_t>;  // address, value

struct GuardCase {
  const char* name;
  std::function<void(NvmeConfig&)> configure;
  std::function<WriteOf(Machine&, Driver&)> write;
  const char* refused;  // a part of the reason; nullptr: permitted
};

void AsFound(NvmeConfig&) {}

// Rings the tail doorbell over one entry holding this command.
std::function<WriteOf(Machine&, Driver&)> Submit(uint8_t opcode, uint32_t cdw10, int prp1 = -1,
                                                 uint8_t flags = 0) {
  return [=](Machine& m, Driver& d) {
    Put(m, d, 0, opcode, 1, cdw10, prp1 < 0 ? d.buffer() : static_cast<uint32_t>(prp1), 0, flags);
    return WriteOf{kSqDoorbell, (d.tail_ + 1u) % d.sq_};
  };
}

std::function<WriteOf(Machine&, Driver&)> Register(uint32_t offset, uint32_t value) {
  return [=](Machine&, Driver&) { return WriteOf{kBar + offset, value}; };
}

class NvmeGuard : public testing::TestWithParam<GuardCase> {};

TEST_P(NvmeGuard, PermitsOrRefuses) {
  const GuardCase& g = GetParam();
  NvmeConfig n = Geometry(8, 8, 3);
  g.configure(n);
  Machine m(WithNvme(n));
  Driver d(m);
  ASSERT_TRUE(d.Infer());
  const WriteOf w = g.write(m, d);
  const std::string why = ForbiddenMemoryWrite(m, w.first, w.second);
  if (g.refused == nullptr) {
    EXPECT_EQ(why, "");
  } else {
    EXPECT_NE(why.find(g.refused), std::string::npos) << why;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NvmeGuard,
    testing::Values(
        GuardCase{"identify_controller", AsFound, Submit(kOpIdentify, 0x01), nullptr},
        GuardCase{"identify_namespace", AsFound, Submit(kOpIdentify, 0x00), nullptr},
        GuardCase{"active_namespace_list", AsFound, Submit(kOpIdentify, 0x02), nullptr},
        GuardCase{"health_log", AsFound, Submit(kOpGetLogPage, 0x007F0002), nullptr},
        GuardCase{"number_of_queues", AsFound, Submit(kOpGetFeatures, 0x07), nullptr},
        GuardCase{"identify_cns_03", AsFound, Submit(kOpIdentify, 0x03), "Identify CNS 03h"},
        GuardCase{"error_log", AsFound, Submit(kOpGetLogPage, 0x000F0001), "Get Log Page 01h"},
        GuardCase{"get_features_arbitration", AsFound, Submit(kOpGetFeatures, 0x01), "Get Features FID 01h"},
        GuardCase{"set_features", AsFound, Submit(0x09, 0x07), "Set Features"},
        GuardCase{"format_nvm", AsFound, Submit(0x80, 0), "Format NVM"},
        GuardCase{"sanitize", AsFound, Submit(0x84, 0), "Sanitize"},
        GuardCase{"namespace_management", AsFound, Submit(0x0D, 0), "Namespace Management"},
        GuardCase{"firmware_commit", AsFound, Submit(0x10, 0), "Firmware Commit"},
        GuardCase{"abort", AsFound, Submit(0x08, 0), "Abort"},
        GuardCase{"create_io_queue", AsFound, Submit(kOpCreateSq, 0x00070002), "Create I/O Submission Queue"},
        GuardCase{"event_request", AsFound, Submit(kOpAer, 0), "Asynchronous Event Request"},
        GuardCase{"fused", AsFound, Submit(kOpIdentify, 0x01, -1, 0x01), "fused"},
        GuardCase{"identify_into_bios_memory", AsFound, Submit(kOpIdentify, 0x01, 0x01200000),
                  "outside the program's buffers"},
        GuardCase{"identify_into_the_interrupt_table", AsFound,
                  [](Machine& m, Driver& d) {
                    // Half a page at PRP1, the other half at PRP2 = 0.
                    Put(m, d, 0, kOpIdentify, 0, 0x01, d.buffer() + 0x800, 0);
                    return WriteOf{kSqDoorbell, (d.tail_ + 1u) % d.sq_};
                  },
                  "at 00000000h, outside"},
        GuardCase{"stale_entries_rung_again", AsFound,
                  [](Machine&, Driver& d) {
                    return WriteOf{kSqDoorbell, (d.tail_ + d.sq_ - 1u) % d.sq_};
                  },
                  "submitted"},
        GuardCase{"sq_tail_beyond_the_queue", AsFound, Register(kDoorbells, 8), "beyond its 8 entries"},
        GuardCase{"cq_head_past_the_completions", AsFound,
                  [](Machine&, Driver& d) {
                    return WriteOf{kCqDoorbell, (d.head_ + 1u) % d.cq_};
                  },
                  "has not posted"},
        GuardCase{"cc_reset", AsFound, Register(kCc, 0x00460000), "CC written on a running controller"},
        GuardCase{"cc_shutdown", AsFound, Register(kCc, 0x00464001), "CC written on a running controller"},
        GuardCase{"aqa", AsFound, Register(kAqa, 0x00070007), "AQA written"},
        GuardCase{"asq", AsFound, Register(kAsq, 0x01000000), "ASQ written"},
        GuardCase{"acq_upper", AsFound, Register(kAcq + 4, 0), "ACQ written"},
        GuardCase{"subsystem_reset", AsFound, Register(kNssr, 0x4E564D65), "NSSR"},
        GuardCase{"io_queue_doorbell", AsFound, Register(kDoorbells + 8, 1), "SQ 1 tail doorbell"},
        GuardCase{"io_queue_doorbell_wide_stride", [](NvmeConfig& n) { n.doorbell_stride = 2; },
                  Register(kDoorbells + 32, 1), "SQ 1 tail doorbell"},
        GuardCase{"between_doorbells_wide_stride", [](NvmeConfig& n) { n.doorbell_stride = 2; },
                  Register(kDoorbells + 4, 1), "between two doorbells"},
        GuardCase{"msix_table", AsFound, Register(kMsixTable + 12, 0), "MSI-X table"},
        GuardCase{"mask_vector_0", AsFound, Register(kIntms, 1), nullptr},
        GuardCase{"unmask_vector_0", AsFound, Register(kIntmc, 1), nullptr},
        GuardCase{"mask_under_msix", [](NvmeConfig& n) { n.msix_enabled = true; }, Register(kIntms, 1),
                  "MSI-X enabled"},
        GuardCase{"doorbell_of_a_stopped_controller",
                  [](NvmeConfig& n) {
                    n.enabled = false;
                    n.commands_done = 0;
                  },
                  Register(kDoorbells, 1), "not ready"},
        GuardCase{"free_sq_slot", AsFound,
                  [](Machine&, Driver& d) {
                    return WriteOf{d.asq_ + 64 * d.tail_, 6};
                  },
                  nullptr},
        GuardCase{"slot_submitted_not_fetched", AsFound,
                  [](Machine& m, Driver& d) {
                    Put(m, d, 0, kOpGetFeatures, 0, 0x07, 0);
                    Put(m, d, 1, kOpGetFeatures, 0, 0x07, 0);
                    m.WritePhysical(kSqDoorbell, (d.tail_ + 2u) % d.sq_);  // one fetched, one waiting
                    return WriteOf{d.asq_ + 64 * ((d.tail_ + 1u) % d.sq_) + 40, 0x09};
                  },
                  "not yet fetched"},
        GuardCase{"completion_queue", AsFound,
                  [](Machine&, Driver& d) {
                    return WriteOf{d.acq_ + 12, 0};
                  },
                  "completion queue"},
        GuardCase{"program_buffer", AsFound,
                  [](Machine&, Driver& d) {
                    return WriteOf{d.buffer(), 0};
                  },
                  nullptr},
        GuardCase{"bios_buffer", AsFound,
                  [](Machine&, Driver&) {
                    return WriteOf{0x01200000, 0};
                  },
                  "outside"}),
    [](const testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

TEST(NvmeGuardDeath, AForbiddenWriteEndsTheRun) {
  Machine machine(WithNvme(ExampleNvme()));
  InstalledMachine installed(machine);
  MemoryBatchBegin();
  EXPECT_DEATH(PhysicalWriteDword(kBar + kCc, 0x00460000),
               "forbidden memory write by the program: 00460000h to FEBFC014h: CC written");
}

TEST(NvmeGuardDeath, ADosCallWhileTheQueueIsBorrowedEndsTheRun) {
  Machine machine(WithNvme(Geometry(8, 8, 3)));
  InstalledMachine installed(machine);
  SimSystemCall();  // the queue as found: nothing to say
  machine.WritePhysical(kBar + kIntms, 1);
  EXPECT_DEATH(SimSystemCall(), "DOS call while an NVMe admin queue is borrowed");
}

// Once the controller has failed the program, the program may report it.
TEST(NvmeGuardDeath, ADosCallAfterTheControllerFailedIsAllowed) {
  NvmeConfig n = Geometry(8, 8, 3);
  n.faults.silent_after = 0;
  Machine machine(WithNvme(n));
  InstalledMachine installed(machine);
  Driver d(machine);
  ASSERT_TRUE(d.Infer());
  ASSERT_EQ(d.Send(kOpIdentify, 0, 0x01), -1);
  machine.Idle(Milliseconds(5000));
  SimSystemCall();
  EXPECT_FALSE(machine.NotAsFound().empty());
}

}  // namespace
