// The block routines the real-mode program supplies under the C library's
// names, checked on the host against the library itself.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/dos/memory_ops.h"

namespace {

using Block = std::array<uint8_t, 64>;

Block Pattern() {
  Block b{};
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 37 + 11);
  return b;
}

TEST(DosMemory, CopyCopiesExactlyCountBytes) {
  for (size_t count : {0u, 1u, 2u, 7u, 63u}) {
    const Block src = Pattern();
    Block dest{};
    dest.fill(0xEE);
    EXPECT_EQ(dosmem::Copy(dest.data() + 1, src.data(), count), dest.data() + 1);
    EXPECT_EQ(dest[0], 0xEE);
    EXPECT_EQ(std::memcmp(dest.data() + 1, src.data(), count), 0);
    if (count + 1 < dest.size()) {
      EXPECT_EQ(dest[count + 1], 0xEE) << "count " << count;
    }
  }
}

// Every overlap, in both directions, against the library's memmove.
TEST(DosMemory, MoveHandlesEveryOverlap) {
  for (size_t from = 0; from < 16; ++from) {
    for (size_t to = 0; to < 16; ++to) {
      for (size_t count : {0u, 1u, 5u, 20u, 40u}) {
        Block mine = Pattern();
        Block reference = Pattern();
        EXPECT_EQ(dosmem::Move(mine.data() + to, mine.data() + from, count), mine.data() + to);
        std::memmove(reference.data() + to, reference.data() + from, count);
        EXPECT_EQ(mine, reference) << "from " << from << " to " << to << " count " << count;
      }
    }
  }
}

TEST(DosMemory, FillUsesTheLowByteOfTheValue) {
  Block b = Pattern();
  const Block before = b;
  EXPECT_EQ(dosmem::Fill(b.data() + 3, 0x1A5, 10), b.data() + 3);
  for (size_t i = 0; i < b.size(); ++i) {
    EXPECT_EQ(b[i], (i >= 3 && i < 13) ? 0xA5 : before[i]) << "byte " << i;
  }
  dosmem::Fill(b.data(), -1, 0);  // nothing at all
  EXPECT_EQ(b[0], before[0]);
}

// The sign of the result is what counts; bytes compare as unsigned char, so
// 0x80 is above 0x7F.
TEST(DosMemory, CompareOrdersTheFirstDifferenceAsUnsigned) {
  struct Case {
    std::array<uint8_t, 4> a, b;
    size_t count;
    int sign;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, {1, 2, 3, 4}, 4, 0},
      {{1, 2, 3, 4}, {1, 2, 9, 0}, 4, -1},
      {{1, 2, 9, 0}, {1, 2, 3, 4}, 4, 1},
      {{0x80, 0, 0, 0}, {0x7F, 0, 0, 0}, 4, 1},
      {{0x00, 0, 0, 0}, {0xFF, 0, 0, 0}, 1, -1},
      {{1, 2, 3, 4}, {1, 2, 3, 5}, 3, 0},  // the difference lies beyond count
      {{9, 9, 9, 9}, {1, 1, 1, 1}, 0, 0},
  };
  for (const Case& c : cases) {
    const int mine = dosmem::Compare(c.a.data(), c.b.data(), c.count);
    const int library = std::memcmp(c.a.data(), c.b.data(), c.count);
    EXPECT_EQ((mine > 0) - (mine < 0), c.sign);
    EXPECT_EQ((library > 0) - (library < 0), c.sign);
  }
}

}  // namespace
