// The decoder of the identify data: each field with the validity rule that
// lets it through or keeps it out.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "report/identify_fields.h"
#include "sim/config/machine_config.h"

namespace {

DecodedIdentify Decode(const DriveSector& words) {
  IdentifyBlock block;
  for (int i = 0; i < 256; ++i) block.words[i] = words[i];
  DecodedIdentify f;
  DecodeIdentify(block, f);
  return f;
}

DriveSector Blank() {
  DriveSector w{};
  w[0] = 0x0040;
  return w;
}

TEST(DecodeIdentify, DeviceKindFromWordZeroAndWord83) {
  struct Case {
    uint16_t word0, word83;
    DeviceKind kind;
  };
  const Case cases[] = {
      {0x0040, 0x0000, DeviceKind::kHardDisk},
      {0x0080, 0x0000, DeviceKind::kRemovable},
      {0x848A, 0x0000, DeviceKind::kCompactFlash},
      {0x0040, 0x4004, DeviceKind::kCompactFlash},  // CFA feature set, word 83 valid
      {0x0040, 0xC004, DeviceKind::kHardDisk},      // word 83 not valid
      {0x85C0, 0x0000, DeviceKind::kNonAta},
      {0x8480, 0x4004, DeviceKind::kCompactFlash},  // the CFA feature set before bit 15
  };
  for (const Case& c : cases) {
    DriveSector w = Blank();
    w[0] = c.word0;
    w[83] = c.word83;
    EXPECT_EQ(Decode(w).kind, c.kind) << std::hex << c.word0 << " " << c.word83;
  }
}

TEST(DecodeIdentify, UserSectorsFallBackFromLba48ToTheDefaultGeometry) {
  using Words = std::vector<std::pair<int, uint16_t>>;
  const Words geometry = {{1, 1000}, {3, 16}, {6, 63}};
  const Words current = {{53, 0x0001}, {57, 0x2345}, {58, 0x0001}};  // words 54-58 valid
  const Words lba28 = {{49, 0x0200}, {60, 0x0000}, {61, 0x0100}};
  const Words lba48 = {{83, 0x4400}, {100, 0x0001}, {102, 0x0002}};  // above 2^32
  struct Case {
    const char* name;
    std::vector<Words> words;  // applied in order, a later word over an earlier one
    bool lba48_valid;
    uint64_t user_sectors;
  };
  const Case cases[] = {
      {"default geometry", {geometry}, false, 1008000},
      {"current CHS", {geometry, current}, false, 0x12345},
      {"LBA28", {geometry, current, lba28}, false, 0x1000000},
      {"LBA48", {geometry, current, lba28, lba48}, true, 0x200000001ull},
      // Bits 15:14 = 00b: word 83 says nothing.
      {"LBA48 in a word 83 not valid", {geometry, current, lba28, lba48, {{83, 0x0400}}}, false, 0x1000000},
      // A source that is present but zero gives way to the next.
      {"LBA48 of zero sectors", {geometry, current, lba28, {{83, 0x4400}}}, true, 0x1000000},
      {"LBA28 of zero sectors", {geometry, current, {{49, 0x0200}}}, false, 0x12345},
      {"current CHS of zero sectors", {geometry, {{53, 0x0001}}}, false, 1008000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriveSector w = Blank();
    for (const Words& words : c.words) {
      for (const auto& [k, v] : words) w[k] = v;
    }
    const DecodedIdentify f = Decode(w);
    EXPECT_EQ(f.lba48_valid, c.lba48_valid);
    EXPECT_EQ(f.user_sectors, c.user_sectors);
  }
}

TEST(DecodeIdentify, SectorSizesFromWord106) {
  DriveSector w = Blank();
  EXPECT_EQ(Decode(w).logical_sector_bytes, 512u);
  w[106] = 0x6003;  // valid, 2^3 logical sectors per physical one
  EXPECT_EQ(Decode(w).physical_sector_bytes, 4096u);
  w[106] = 0x7000, w[117] = 2048;  // logical size in words
  EXPECT_EQ(Decode(w).logical_sector_bytes, 4096u);
  EXPECT_EQ(Decode(w).physical_sector_bytes, 4096u);
  w[106] = 0xF003;  // not valid: the defaults stay
  EXPECT_EQ(Decode(w).logical_sector_bytes, 512u);
  EXPECT_EQ(Decode(w).physical_sector_bytes, 512u);
}

TEST(DecodeIdentify, TransferModes) {
  DriveSector w = Blank();
  w[51] = 0x0100;
  EXPECT_EQ(Decode(w).pio_modes, 0x03);  // modes 0 and 1
  w[51] = 0x0900;
  EXPECT_EQ(Decode(w).pio_modes, 0x07);  // at most mode 2
  w[49] = 0x0100;  // DMA supported: words 63 and 88 count
  w[53] = 0x0006, w[64] = 0x0003, w[63] = 0x0407, w[88] = 0x203F;
  const DecodedIdentify f = Decode(w);
  EXPECT_EQ(f.pio_modes, 0x1F);
  EXPECT_EQ(f.multiword_dma.supported, 0x07);
  EXPECT_EQ(f.multiword_dma.active, 2);
  EXPECT_TRUE(f.ultra_dma_valid);
  EXPECT_EQ(f.ultra_dma.supported, 0x3F);
  EXPECT_EQ(f.ultra_dma.active, 5);
  w[63] = 0x0307;  // two modes selected at once: no active mode
  EXPECT_EQ(Decode(w).multiword_dma.active, -1);
}

TEST(DecodeIdentify, ChecksumNeedsTheSignature) {
  DriveSector w = Blank();
  EXPECT_EQ(Decode(w).checksum, ChecksumState::kNotProvided);
  // 0x40 + 0xA5 + the checksum byte must be 0 modulo 256.
  w[255] = static_cast<uint16_t>((0x100 - 0x40 - 0xA5) << 8 | 0xA5);
  EXPECT_EQ(Decode(w).checksum, ChecksumState::kCorrect);
  w[1] = 1;
  EXPECT_EQ(Decode(w).checksum, ChecksumState::kWrong);
}

TEST(IdentifyText, SwapsIntoTheTextAndLeavesTheBlock) {
  IdentifyBlock block{};
  for (int k = 27; k <= 46; ++k) block.words[k] = 0x2020;
  block.words[27] = 'A' << 8 | 'B';
  block.words[28] = 'C' << 8 | ' ';
  Text text;
  IdentifyText(block, IdentifyTextField::kModel, true, text);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.chars), text.length), "ABC");
  IdentifyText(block, IdentifyTextField::kModel, false, text);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.chars), text.length), "BA C");
  EXPECT_EQ(block.words[27], 'A' << 8 | 'B');
  EXPECT_TRUE(ModelHasText(block));
  EXPECT_FALSE(ModelHasText(IdentifyBlock{}));
}

}  // namespace
