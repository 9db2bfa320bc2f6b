// The admin queue's state read back from a memory image, and the number
// of commands that brings it back round. A small model of a controller
// executes commands the way every controller must: each submission at the
// tail, each completion at the head with the current phase tag and the SQ
// head after the command. A "BIOS" sends its commands first; the program
// then infers the state from the memory alone.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hw/nvme_queue.h"

namespace {

constexpr uint32_t kSq = 0x1000;
constexpr uint32_t kCq = 0x3000;

// The memory the reader sees: 64 KiB, dwords little-endian.
std::vector<uint8_t> memory;

uint32_t ReadImage(uint32_t address) {
  uint32_t v;
  std::memcpy(&v, &memory.at(address), 4);
  return v;
}

void WriteImage(uint32_t address, uint32_t value) { std::memcpy(&memory.at(address), &value, 4); }

struct Model {
  NvmeAdminQueue q;
  NvmeQueueState s{0, 0, 1};  // a fresh queue: the first completion carries 1

  // One command with this opcode and command ID, executed and completed.
  void Run(uint8_t opcode, uint16_t cid, uint16_t sq_id = 0) {
    WriteImage(q.sq + 64u * s.tail, opcode | static_cast<uint32_t>(cid) << 16);
    s.tail = static_cast<uint16_t>((s.tail + 1) % q.sq_size);
    const uint32_t entry = q.cq + 16u * s.head;
    WriteImage(entry + 8, s.tail | static_cast<uint32_t>(sq_id) << 16);
    WriteImage(entry + 12, cid | static_cast<uint32_t>(s.phase) << 16);
    if (++s.head == q.cq_size) {
      s.head = 0;
      s.phase ^= 1;
    }
  }
};

Model Fresh(uint16_t sq_size, uint16_t cq_size) {
  memory.assign(0x10000, 0);
  Model m;
  m.q = NvmeAdminQueue{kSq, kCq, sq_size, cq_size};
  return m;
}

std::vector<uint32_t> PhaseTags(const Model& m) {
  std::vector<uint32_t> tags;
  for (uint16_t i = 0; i < m.q.cq_size; ++i) tags.push_back(ReadImage(m.q.cq + 16u * i + 12) >> 16 & 1);
  return tags;
}

struct Geometry {
  uint16_t sq, cq;
  uint32_t earlier;  // commands the BIOS sent before
};

// From the smallest queue allowed to SeaBIOS's 64/256 after its 259
// commands; a queue that wrapped, one that wrapped exactly, one never used.
constexpr Geometry kGeometries[] = {
    {2, 2, 0},   {2, 2, 1},    {2, 2, 3},     {2, 4, 5},     {4, 2, 7},    {3, 5, 11},
    {16, 16, 16}, {16, 16, 17}, {64, 256, 3}, {64, 256, 256}, {64, 256, 259}, {32, 8, 100},
};

TEST(NvmeQueueInference, FindsTheStateTheBiosLeftFromMemoryAlone) {
  for (const Geometry& g : kGeometries) {
    Model bios = Fresh(g.sq, g.cq);
    for (uint32_t n = 0; n < g.earlier; ++n) bios.Run(0x06, static_cast<uint16_t>(n % g.sq));
    NvmeQueueState found{};
    ASSERT_EQ(InferAdminQueue(bios.q, ReadImage, found), kQueueFound) << g.sq << "/" << g.cq << " after " << g.earlier;
    EXPECT_EQ(found.tail, bios.s.tail) << g.sq << "/" << g.cq << " after " << g.earlier;
    EXPECT_EQ(found.head, bios.s.head) << g.sq << "/" << g.cq << " after " << g.earlier;
    EXPECT_EQ(found.phase, bios.s.phase) << g.sq << "/" << g.cq << " after " << g.earlier;
  }
}

TEST(NvmeQueueInference, TheFullCircleLeavesStateAndPhaseTagsAsFound) {
  for (const Geometry& g : kGeometries) {
    for (uint32_t ours : {1u, 5u, 12u}) {
      Model m = Fresh(g.sq, g.cq);
      for (uint32_t n = 0; n < g.earlier; ++n) m.Run(0x06, static_cast<uint16_t>(n % g.sq));
      const NvmeQueueState before = m.s;
      const std::vector<uint32_t> tags = PhaseTags(m);
      const uint32_t circle = NvmeCircleLength(g.sq, g.cq);
      uint32_t sent = 0;
      for (; sent < ours; ++sent) m.Run(0x06, static_cast<uint16_t>(0xA000 + sent));
      while (sent % circle != 0) m.Run(0x0A, static_cast<uint16_t>(0xA000 + sent++));
      NvmeQueueState again{};
      ASSERT_EQ(InferAdminQueue(m.q, ReadImage, again), kQueueFound);
      EXPECT_EQ(again.tail, before.tail) << g.sq << "/" << g.cq << " " << ours;
      EXPECT_EQ(again.head, before.head) << g.sq << "/" << g.cq << " " << ours;
      EXPECT_EQ(again.phase, before.phase) << g.sq << "/" << g.cq << " " << ours;
      if (g.earlier != 0) {
        EXPECT_EQ(PhaseTags(m), tags) << g.sq << "/" << g.cq << " " << ours;
      }
    }
  }
}

TEST(NvmeQueueInference, CircleLengthIsTheLeastCommonMultipleOfSqAndTwiceCq) {
  struct Case {
    uint16_t sq, cq;
    uint32_t circle;
  };
  for (const Case& c : {Case{64, 256, 512}, Case{2, 2, 4}, Case{3, 2, 12}, Case{4096, 4096, 8192},
                        Case{4096, 3, 12288}, Case{256, 64, 256}}) {
    EXPECT_EQ(NvmeCircleLength(c.sq, c.cq), c.circle) << c.sq << "/" << c.cq;
  }
}

TEST(NvmeQueueInference, RefusesAQueueWhoseMemoryTellsNoClearState) {
  struct Case {
    const char* what;
    void (*spoil)(Model&);
    NvmeQueueVerdict verdict;
  };
  const Case cases[] = {
      {"two phase changes",
       [](Model& m) { WriteImage(m.q.cq + 16u * 1 + 12, ReadImage(m.q.cq + 16u * 1 + 12) ^ (1u << 16)); },
       kQueuePattern},
      {"blank CQ, a command in the SQ",
       [](Model& m) {
         for (uint32_t a = m.q.cq; a < m.q.cq + 16u * m.q.cq_size; a += 4) WriteImage(a, 0);
       },
       kQueuePattern},
      {"newest completion of SQ 1",
       [](Model& m) { WriteImage(m.q.cq + 16u * 4 + 8, ReadImage(m.q.cq + 16u * 4 + 8) | 1u << 16); },
       kQueueNotMatching},
      {"SQ head beyond the queue",
       [](Model& m) { WriteImage(m.q.cq + 16u * 4 + 8, 16); },
       kQueueNotMatching},
      {"the command before the tail has another ID",
       [](Model& m) { WriteImage(m.q.sq + 64u * 4, 0x06 | 0x7777u << 16); },
       kQueueNotMatching},
      // One stale tag past the newest completion, naming SQ head 6 and
      // command ID 0: the count agrees, but slot 5 was never submitted.
      {"a stale completion naming a blank slot",
       [](Model& m) {
         WriteImage(m.q.cq + 16u * 5 + 8, 6);
         WriteImage(m.q.cq + 16u * 5 + 12, 1u << 16);
       },
       kQueueNotMatching},
      // The newest completion names slot 1's command (ID 1) and SQ head 2,
      // but 5 completions in a 16-entry queue leave a tail of 5.
      {"a tail that the count of completions does not give",
       [](Model& m) {
         WriteImage(m.q.cq + 16u * 4 + 8, 2);
         WriteImage(m.q.cq + 16u * 4 + 12, 1 | 1u << 16);
       },
       kQueueNotMatching},
      {"an asynchronous event request in the SQ",
       [](Model& m) { WriteImage(m.q.sq + 64u * 9, 0x0C | 0x0009u << 16); },
       kQueueEventPending},
  };
  for (const Case& c : cases) {
    // 5 commands on 16/16: head 5, tail 5; the newest completion is slot 4.
    Model m = Fresh(16, 16);
    for (uint16_t n = 0; n < 5; ++n) m.Run(0x06, n);
    if (c.verdict == kQueueEventPending) m.Run(0x0C, 9);  // still outstanding: no completion
    c.spoil(m);
    NvmeQueueState s{};
    EXPECT_EQ(InferAdminQueue(m.q, ReadImage, s), c.verdict) << c.what;
  }
}

}  // namespace
