// A BIOS's EDD 3.0 device path is believed only when its checksum holds:
// the bytes from the key (1Eh) to the checksum (41h) sum to zero. A table
// whose sum is off by one, whose key or length is another, names no drive.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/bios_disks.h"

namespace {

// A table with a device path, its checksum made right.
void PathTable(uint8_t (&t)[kEddBufferBytes]) {
  std::memset(t, 0, sizeof t);
  t[0x1E] = 0xDD, t[0x1F] = 0xBE;  // key BEDDh
  t[0x20] = 0x24;                  // the path's length
  std::memcpy(t + 0x24, "PCI ", 4);
  std::memcpy(t + 0x28, "ATA     ", 8);
  t[0x30] = 0, t[0x31] = 1, t[0x32] = 1;  // 00:01.1
  uint8_t sum = 0;
  for (int i = 0x1E; i < 0x41; ++i) sum = static_cast<uint8_t>(sum + t[i]);
  t[0x41] = static_cast<uint8_t>(-sum);
}

TEST(EddPath, BelievedOnlyWithItsChecksum) {
  struct Case {
    const char* name;
    int at;  // the byte changed, -1 none
    uint8_t change;
    bool believed;
  };
  const Case cases[] = {
      {"as the BIOS wrote it", -1, 0, true},
      {"the checksum one off", 0x41, 1, false},
      {"a byte of the path changed", 0x31, 1, false},
      {"another key, checksum kept right", 0x1E, 1, false},
      {"a byte before the key: outside the sum", 0x10, 0x55, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t t[kEddBufferBytes];
    PathTable(t);
    if (c.at >= 0) t[c.at] = static_cast<uint8_t>(t[c.at] + c.change);
    if (c.at == 0x1E) t[0x41] = static_cast<uint8_t>(t[0x41] - c.change);
    EXPECT_EQ(EddHasPath(t), c.believed);
  }
}

}  // namespace
