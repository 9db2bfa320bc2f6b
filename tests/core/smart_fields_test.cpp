// The SMART decoder on sectors built byte by byte, and the attributes line
// printed from its record: where each field comes from, and what a drive
// that fills a sector oddly gets.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "capture.h"
#include "expected_output.h"
#include "messages/catalogue.h"
#include "report/smart_fields.h"
#include "report/smart_lines.h"
#include "sim/ide/smart_sectors.h"

namespace {

IdentifyBlock Block(const DriveSector& words) {
  IdentifyBlock block;
  for (int i = 0; i < 256; ++i) block.words[i] = words[i];
  return block;
}

void PutByte(DriveSector& w, unsigned i, uint8_t v) {
  w[i / 2] = (i & 1) != 0 ? static_cast<uint16_t>((w[i / 2] & 0x00FF) | v << 8)
                          : static_cast<uint16_t>((w[i / 2] & 0xFF00) | v);
}

DecodedSmart Decode(const DriveSector& data, const DriveSector& thresholds) {
  DecodedSmart smart;
  DecodeSmart(Block(data), Block(thresholds), smart);
  return smart;
}

TEST(DecodeSmart, EntryFieldsAtTheirBytesAndTheRawValueLowByteFirst) {
  DriveSector data{}, thresholds{};
  // Slot 0 empty; slot 2 (bytes 26-37) holds ID 9.
  const uint8_t entry[12] = {9, 0x32, 0x00, 97, 91, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0xEE};
  for (unsigned k = 0; k < 12; ++k) PutByte(data, 26 + k, entry[k]);
  PutByte(thresholds, 2 + 12 * 7, 9);  // its threshold in slot 7
  PutByte(thresholds, 3 + 12 * 7, 44);
  PutByte(data, 362, 0x82);
  PutByte(data, 363, 0x57);
  const DecodedSmart s = Decode(data, thresholds);
  ASSERT_EQ(s.count, 1);
  EXPECT_EQ(s.attributes[0].id, 9);
  EXPECT_EQ(s.attributes[0].flags, 0x0032);
  EXPECT_EQ(s.attributes[0].value, 97);
  EXPECT_EQ(s.attributes[0].worst, 91);
  EXPECT_EQ(s.attributes[0].raw, 0x0102'0304'0506u) << "six bytes, the reserved one left out";
  EXPECT_EQ(s.attributes[0].threshold, 44);
  EXPECT_EQ(s.offline_status, 0x82);
  EXPECT_EQ(s.self_test_result, 5);
  EXPECT_EQ(s.self_test_left, 70);
}

TEST(DecodeSmart, StateAgainstTheThresholdOfTheSameId) {
  struct Case {
    uint8_t value, worst, threshold;
    AttributeState state;
  };
  const Case cases[] = {
      {100, 100, 36, AttributeState::kOk},         {37, 37, 36, AttributeState::kOk},
      {36, 36, 36, AttributeState::kFailingNow},   {1, 100, 36, AttributeState::kFailingNow},
      {100, 36, 36, AttributeState::kFailedBefore}, {0, 0, 0, AttributeState::kOk},  // 0 never fails
      {253, 1, 253, AttributeState::kFailingNow},
  };
  for (const Case& c : cases) {
    const SmartAttributeEntry a[] = {{.id = 5, .value = c.value, .worst = c.worst, .threshold = c.threshold, .raw = 0}};
    const DecodedSmart s = Decode(BuildSmartData(a), BuildSmartThresholds(a));
    EXPECT_EQ(s.attributes[0].state, c.state) << int{c.value} << "/" << int{c.worst} << "/" << int{c.threshold};
  }
  // No entry for the ID among the thresholds: 0, never crossed.
  const SmartAttributeEntry a[] = {{.id = 5, .value = 1, .worst = 1, .threshold = 36, .raw = 0}};
  const SmartAttributeEntry other[] = {{.id = 6, .value = 1, .worst = 1, .threshold = 36, .raw = 0}};
  const DecodedSmart s = Decode(BuildSmartData(a), BuildSmartThresholds(other));
  EXPECT_EQ(s.attributes[0].threshold, 0);
  EXPECT_EQ(s.attributes[0].state, AttributeState::kOk);
}

TEST(DecodeSmart, ChecksumOfEachSector) {
  const SmartAttributeEntry a[] = {{.id = 1, .value = 100, .worst = 100, .threshold = 6, .raw = 0}};
  DriveSector data = BuildSmartData(a), thresholds = BuildSmartThresholds(a);
  EXPECT_TRUE(Decode(data, thresholds).data_checksum_ok);
  EXPECT_TRUE(Decode(data, thresholds).thresholds_checksum_ok);
  thresholds[100] ^= 0x0001;
  EXPECT_TRUE(Decode(data, thresholds).data_checksum_ok);
  EXPECT_FALSE(Decode(data, thresholds).thresholds_checksum_ok);
  // Two changes that cancel out modulo 256 pass: the checksum sees the sum only.
  data[200] = 0x0001;  // bytes 400 and 402, zero before
  data[201] = 0x00FF;
  EXPECT_TRUE(Decode(data, thresholds).data_checksum_ok);
}

TEST(SmartAvailability, WordsEightyTwoAndEightyFive) {
  struct Case {
    uint16_t w82, w85;
    SmartAvailability availability;
  };
  const Case cases[] = {
      {0x0000, 0x0000, SmartAvailability::kNotSupported}, {0xFFFF, 0xFFFF, SmartAvailability::kNotSupported},
      {0x4000, 0x4000, SmartAvailability::kNotSupported}, {0x7469, 0x7468, SmartAvailability::kDisabled},
      {0x7469, 0xFFFF, SmartAvailability::kDisabled},     {0x7469, 0x0000, SmartAvailability::kDisabled},
      {0x0001, 0x0001, SmartAvailability::kEnabled},      {0x7469, 0x7469, SmartAvailability::kEnabled},
  };
  for (const Case& c : cases) {
    IdentifyBlock block{};
    block.words[82] = c.w82;
    block.words[85] = c.w85;
    EXPECT_EQ(SmartAvailabilityOf(block), c.availability) << std::hex << c.w82 << " " << c.w85;
  }
}

TEST(SmartVerdict, OnlyTheTwoAnswersTheStandardDefines) {
  EXPECT_EQ(SmartVerdictOf(0x4F, 0xC2), SmartVerdict::kPassed);
  EXPECT_EQ(SmartVerdictOf(0xF4, 0x2C), SmartVerdict::kExceeded);
  EXPECT_EQ(SmartVerdictOf(0x4F, 0x2C), SmartVerdict::kUnknown);
  EXPECT_EQ(SmartVerdictOf(0x00, 0x00), SmartVerdict::kUnknown);
}

// The attributes line for each value of byte 363's high nibble.
TEST(SmartAttributesLine, SelfTestStatusByItsHighNibble) {
  struct Case {
    uint8_t byte;
    const char* english;
    const char* french;
  };
  const Case cases[] = {
      {0x00, "completed without error", "termin\x82 sans erreur"},
      {0x10, "aborted by the host", "annul\x82 par l'h\x93te"},
      {0x20, "interrupted by a reset", "interrompu par une remise \x85 z\x82ro"},
      {0x3F, "stopped by a fatal error", "arr\x88t\x82 par une erreur fatale"},
      {0x40, "failed", "en \x82" "chec"},
      {0x50, "failed: electrical", "en \x82" "chec : \x82lectronique"},
      {0x60, "failed: servo", "en \x82" "chec : asservissement"},
      {0x70, "failed: read", "en \x82" "chec : lecture"},
      {0x80, "failed: handling damage", "en \x82" "chec : dommage par choc"},
      {0x9A, "status 9Ah", "\x82tat 9Ah"},
      {0xE0, "status E0h", "\x82tat E0h"},
      {0xF9, "in progress, 90% left", "en cours, 90 % restant"},
      {0xF0, "in progress, 0% left", "en cours, 0 % restant"},
  };
  for (const Case& c : cases) {
    DecodedSmart s = Decode(BuildSmartData({}, 0x00, c.byte), BuildSmartThresholds({}));
    const std::string out = CaptureOutput([&] { PrintSmartAttributes(s); });
    EXPECT_EQ(out, M(MsgSmartAttributes) + InThisBuild(std::string("0, last self-test ") + c.english,
                                                       std::string("0, dernier autotest ") + c.french) +
                       "\r\n")
        << std::hex << int{c.byte};
  }
}

TEST(SmartAttributesLine, ChecksumLineNamesTheWrongSector) {
  const SmartAttributeEntry a[] = {{.id = 194, .value = 70, .worst = 60, .threshold = 0, .raw = 0x1234'5678'9A1F}};
  DriveSector data = BuildSmartData(a), thresholds = BuildSmartThresholds(a);
  data[200] ^= 0x0100;
  thresholds[3] ^= 0x0001;
  const DecodedSmart s = Decode(data, thresholds);
  const std::vector<std::string> lines = SplitLines(CaptureOutput([&] { PrintSmartAttributes(s); }));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], M(MsgSmartChecksum) + InThisBuild("wrong in both sectors", "fausse dans les deux secteurs"));
  // The temperature is the raw value's low byte, 1Fh; the other bytes are
  // no lowest and highest (bytes 1, 3 and 5 are not zero).
  EXPECT_TRUE(lines[3].ends_with("  31 \xF8" "C")) << lines[3];
  EXPECT_EQ(lines[4], M(MsgSmartTypeLegend));
}

// The row of one attribute as the table prints it, and its raw text: from
// the raw column, or the line under the row when it does not fit there.
struct Row {
  std::string line;
  std::string raw;
};

Row RowOf(uint8_t id, const std::array<uint8_t, 6>& raw, uint16_t flags = 0x0003) {
  uint64_t value = 0;
  for (int b = 5; b >= 0; --b) value = value << 8 | raw[b];
  const SmartAttributeEntry a[] = {{.id = id, .value = 100, .worst = 100, .threshold = 0, .raw = value, .flags = flags}};
  const DecodedSmart s = Decode(BuildSmartData(a), BuildSmartThresholds(a));
  const std::vector<std::string> lines = SplitLines(CaptureOutput([&] { PrintSmartAttributes(s); }));
  EXPECT_EQ(lines.size() == 4u || lines.size() == 5u, true);
  if (lines.size() < 4) return {};
  if (lines.size() == 5) return {lines[2], lines[3].substr(10)};  // under the name
  return {lines[2], lines[2].size() > 64 ? lines[2].substr(64) : ""};
}

// The raw bytes as a person reads them: the count first, the drive's other
// fields after it only when they are not zero; every ID without a format
// of its own stays one 48-bit number.
TEST(SmartRawValue, EachFormatByItsId) {
  const std::string deg = "\xF8" "C";
  const std::string avg = InThisBuild("avg ", "moy. ");
  const struct {
    uint8_t id;
    std::array<uint8_t, 6> raw;
    std::string text;
  } cases[] = {
      // A laptop drive with no reallocated sector: 8589934592000 as 48 bits.
      {5, {0x00, 0x00, 0x00, 0x00, 0xD0, 0x07}, "0 (0 2000)"},
      {5, {0x03, 0x00, 0x00, 0x00, 0x00, 0x00}, "3"},
      {196, {0x01, 0x00, 0x02, 0x00, 0x03, 0x00}, "1 (2 3)"},
      // Power-on hours in the low three bytes: 123914101461273 as 48 bits.
      {9, {0x19, 0x11, 0x00, 0x00, 0xB3, 0x70}, "4377 (0 179 112)"},
      {9, {0x39, 0x30, 0x00, 0x00, 0x00, 0x00}, "12345"},
      {9, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "16777215 (255 255 255)"},  // under the name
      {3, {0x10, 0x00, 0x00, 0x00, 0x00, 0x00}, "16"},
      {3, {0xDE, 0x21, 0x3C, 0x22, 0x00, 0x00}, "8670 (" + avg + "8764)"},
      // Now, lowest and highest in bytes 0, 2 and 4.
      {194, {0x24, 0x00, 0x14, 0x00, 0x28, 0x00}, "36 " + deg + " (20-40)"},
      {190, {0x1F, 0x00, 0x1F, 0x1F, 0x00, 0x00}, "31 " + deg},  // QEMU's: a vendor layout
      {194, {0x2A, 0x00, 0x30, 0x00, 0x40, 0x00}, "42 " + deg},  // a lowest above now is none
      {194, {0x2A, 0x00, 0x00, 0x00, 0x00, 0x00}, "42 " + deg},
      {1, {0x00, 0x00, 0x00, 0x00, 0xD0, 0x07}, "8589934592000"},
      {241, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "281474976710655"},
  };
  for (const auto& c : cases) {
    const Row row = RowOf(c.id, c.raw);
    EXPECT_EQ(row.raw, c.text) << int{c.id};
    for (const std::string& line : {row.line, row.raw}) EXPECT_LE(line.size(), 79u);
  }
}

TEST(SmartRawValue, TypeLetterFromFlagBitZero) {
  const std::string life = InThisBuild("L", "U");
  EXPECT_EQ(RowOf(5, {}, 0x0033).line.substr(0, 10), "    5  P  ");
  EXPECT_EQ(RowOf(9, {}, 0x0032).line.substr(0, 10), "    9  " + life + "  ");
  EXPECT_EQ(RowOf(194, {}, 0x0000).line.substr(0, 10), "  194  " + life + "  ");
}

TEST(AttributeName, KnownIdsByTheCatalogueAndTheRestUnknown) {
  EXPECT_EQ(M(AttributeNameOf(5)), InThisBuild("Reallocated sectors", "Secteurs r\x82" "allou\x82s"));
  EXPECT_EQ(M(AttributeNameOf(254)), InThisBuild("Free-fall events", "Chutes d\x82tect\x82" "es"));
  for (const uint8_t id : {0, 6, 100, 255}) EXPECT_EQ(M(AttributeNameOf(id)), M(MsgUnknownAttribute)) << int{id};
}

}  // namespace
