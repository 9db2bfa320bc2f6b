// The extended identification (/X): every line with the rule that prints
// it or leaves it out, the line breaks, and blocks of nonsense.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "expected_output.h"
#include "messages/catalogue.h"
#include "report/sections.h"
#include "report/value_line.h"
#include "sim/config/machine_config.h"
#include "sim/ide/identify_block.h"

namespace {

std::string Block(const DriveSector& words) {
  IdentifyBlock block;
  for (int i = 0; i < 256; ++i) block.words[i] = words[i];
  return CaptureOutput([&] { ReportExtended(block); });
}

void Seal(DriveSector& w) {
  unsigned sum = 0xA5;
  for (int k = 0; k < 255; ++k) sum += (w[k] & 0xFF) + (w[k] >> 8);
  w[255] = static_cast<uint16_t>(((0x100 - (sum & 0xFF)) & 0xFF) << 8 | 0xA5);
}

// A recent 3 TiB drive: 4096-byte physical sectors, 7200 rpm, a world
// wide name and a correct checksum (tests/machines/lba48-3tib-4k-physical.hex).
DriveSector ModernDrive() {
  IdentifyFields fields;
  fields.general = 0x0040;
  fields.cylinders = 16383;
  fields.heads = 16;
  fields.sectors = 63;
  fields.serial = "      EX3T0000000042";
  fields.buffer_sectors = 0x4000;
  fields.firmware = "80.00A80";
  fields.model = "EXAMPLE 3TB 4K DRIVE";
  DriveSector w = BuildIdentifyBlock(fields);
  const std::pair<int, uint16_t> words[] = {
      {47, 0x8010},  {49, 0x0F00},  {50, 0x4000},  {51, 0x0200}, {53, 0x0007}, {54, 16383},
      {55, 16},      {56, 63},      {57, 0xFC10},  {58, 0x00FB}, {60, 0xFFFF}, {61, 0x0FFF},
      {63, 0x0407},  {64, 0x0003},  {65, 120},     {66, 120},    {67, 120},    {68, 120},
      {80, 0x01F0},  {81, 0x0028},  {82, 0x046B},  {83, 0x7608}, {84, 0x4163}, {85, 0x0069},
      {86, 0x3408},  {87, 0x4163},  {88, 0x207F},  {93, 0x603F}, {101, 0x8000}, {102, 0x0001},
      {106, 0x6003}, {108, 0x5000}, {109, 0xC500}, {110, 0x1234}, {111, 0x5678}, {128, 0x0009},
      {217, 7200},
  };
  for (const auto& [k, v] : words) w[k] = v;
  Seal(w);
  return w;
}

TEST(Extended, ModernDriveWholeBlock) {
  const std::string expected = InThisBuild(
      "  Device type         : hard disk\r\n"
      "  LBA28 sectors       : 268435455\r\n"
      "  LBA48 sectors       : 6442450944\r\n"
      "  Capacity            : 3298534883328 bytes (3.29 TB), 512 bytes per sector\r\n"
      "  Sector size         : 512 bytes logical, 4096 bytes physical\r\n"
      "  Current geometry    : 16383 cylinders, 16 heads, 63 sectors.\r\n"
      "  Buffer              : 8192 KB\r\n"
      "  ATA versions        : 4 5 6 7 8\r\n"
      "  PIO modes           : 0 1 2 3 4\r\n"
      "  Multiword DMA       : 0 1 2, mode 2 active\r\n"
      "  Ultra DMA           : 0 1 2 3 4 5 6, mode 5 active\r\n"
      "  Features            : SMART on, security off, power management,\r\n"
      "                        write cache on, look-ahead on, host protected area off,\r\n"
      "                        APM on, AAM off, 48-bit addressing on\r\n"
      "  Security            : not enabled, not locked, frozen\r\n"
      "  Nominal speed       : 7200 rpm\r\n"
      "  World wide name     : 5000C50012345678\r\n"
      "  Checksum            : correct\r\n",
      "  Type de p\x82riph\x82rique  : disque dur\r\n"
      "  Secteurs LBA28        : 268435455\r\n"
      "  Secteurs LBA48        : 6442450944\r\n"
      "  Capacit\x82              : 3298534883328 octets (3,29 To),\r\n"
      "                          512 octets par secteur\r\n"
      "  Taille de secteur     : 512 octets logiques, 4096 octets physiques\r\n"
      "  G\x82om\x82trie courante    : 16383 cylindres, 16 t\x88tes, 63 secteurs.\r\n"
      "  Tampon                : 8192 Ko\r\n"
      "  Versions ATA          : 4 5 6 7 8\r\n"
      "  Modes PIO             : 0 1 2 3 4\r\n"
      "  DMA multimot          : 0 1 2, mode 2 actif\r\n"
      "  Ultra DMA             : 0 1 2 3 4 5 6, mode 5 actif\r\n"
      "  Fonctions             : SMART en service, s\x82" "curit\x82 hors service,\r\n"
      "                          gestion d'\x82nergie, cache d'\x82" "criture en service,\r\n"
      "                          lecture anticip\x82" "e en service,\r\n"
      "                          zone prot\x82g\x82" "e (HPA) hors service, APM en service,\r\n"
      "                          AAM hors service, adressage 48 bits en service\r\n"
      "  S\x82" "curit\x82              : non activ\x82" "e, non verrouill\x82" "e, gel\x82" "e\r\n"
      "  Vitesse nominale      : 7200 tr/mn\r\n"
      "  Nom mondial (WWN)     : 5000C50012345678\r\n"
      "  Somme de contr\x93le     : correcte\r\n");
  EXPECT_EQ(Block(ModernDrive()), expected);
}

// The value of the line with this label, its continuation lines joined by
// one blank, or "-" when the line is left out.
std::string Value(const std::vector<std::string>& lines, const Message& label) {
  const std::string indent(label.length, ' ');
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].compare(0, label.length, M(label)) != 0) continue;
    std::string value = lines[i].substr(label.length);
    while (i + 1 < lines.size() && lines[i + 1].compare(0, indent.size(), indent) == 0) {
      value += ' ';  // appended apart: GCC 12 warns falsely on " " + string
      value.append(lines[++i], indent.size());
    }
    return value;
  }
  return "-";
}

struct RuleCase {
  const char* name;
  std::vector<std::pair<int, uint16_t>> words;  // changed words of the modern drive
  const Message* label;
  const char* english;  // the value, "-" when the line is left out
  const char* french;
};

const RuleCase kRuleCases[] = {
    {"Word53Clear_NoCurrentGeometry", {{53, 0x0000}}, &MsgCurrentGeometry,
     "-", "-"},
    {"Word53Clear_NoUltraDma", {{53, 0x0000}}, &MsgUltraDma,
     "-", "-"},
    {"Word53Clear_PioFromWord51", {{53, 0x0000}, {51, 0x0100}}, &MsgPioModes,
     "0 1", "0 1"},
    {"Word51AboveMode2", {{53, 0x0000}, {51, 0x0500}}, &MsgPioModes,
     "0 1 2", "0 1 2"},
    {"Word64Mode3Only", {{64, 0x0001}}, &MsgPioModes,
     "0 1 2 3", "0 1 2 3"},
    {"Word64NoMode3_PioFromWord51", {{64, 0x0000}, {51, 0x0000}}, &MsgPioModes,
     "0", "0"},
    {"Word64NoMode3_Word51Mode2", {{64, 0x0000}, {51, 0x0200}}, &MsgPioModes,
     "0 1 2", "0 1 2"},
    {"Word49NoDma_NoMultiwordDma", {{49, 0x0A00}}, &MsgMultiwordDma,
     "none", "aucun"},
    {"Word49NoDma_NoUltraDma", {{49, 0x0A00}}, &MsgUltraDma,
     "none", "aucun"},
    {"Word83NotValid_NoLba48", {{83, 0x3608}}, &MsgLba48Sectors,
     "-", "-"},
    {"Word83NotValid_CapacityFromLba28", {{83, 0x3608}}, &MsgCapacity,
     "137438952960 bytes (137 GB), 512 bytes per sector", "137438952960 octets (137 Go), 512 octets par secteur"},
    {"Word83NotValid_FeaturesOfWord82Gone", {{83, 0x8608}}, &MsgFeatures,
     "-", "-"},
    {"Word87NotValid_FeaturesWithoutState", {{87, 0x0163}, {83, 0x4008}}, &MsgFeatures,
     "SMART, security, power management, write cache, look-ahead, host protected area, APM", "SMART, s\x82" "curit\x82" ", gestion d'\x82" "nergie, cache d'\x82" "criture, lecture anticip\x82" "e, zone prot\x82" "g\x82" "e (HPA), APM"},
    {"Word87NotValid_NoWorldWideName", {{87, 0x0163}}, &MsgWorldWideName,
     "-", "-"},
    {"NoLba_CapacityFromCurrentChs", {{49, 0x0000}, {83, 0x4000}, {57, 0x0000}, {58, 0x0010}},
     &MsgCapacity,
     "536870912 bytes (536 MB), 512 bytes per sector", "536870912 octets (536 Mo), 512 octets par secteur"},
    {"NoLbaNoCurrent_CapacityFromDefaultChs", {{49, 0x0000}, {83, 0x4000}, {53, 0}}, &MsgCapacity,
     "8455200768 bytes (8.45 GB), 512 bytes per sector", "8455200768 octets (8,45 Go), 512 octets par secteur"},
    {"Word106Logical4096", {{106, 0x7000}, {117, 2048}}, &MsgCapacity,
     "26388279066624 bytes (26.3 TB), 4096 bytes per sector", "26388279066624 octets (26,3 To), 4096 octets par secteur"},
    {"Word106NotValid", {{106, 0x2003}}, &MsgSectorSize,
     "512 bytes logical, 512 bytes physical", "512 octets logiques, 512 octets physiques"},
    {"Word217SolidState", {{217, 0x0001}}, &MsgNominalSpeed,
     "non-rotating (solid state)", "sans rotation (disque \x82" "lectronique)"},
    {"Word217Zero", {{217, 0x0000}}, &MsgNominalSpeed,
     "-", "-"},
    {"Word217Reserved", {{217, 0x0400}}, &MsgNominalSpeed,
     "-", "-"},
    {"Word217Lowest", {{217, 0x0401}}, &MsgNominalSpeed,
     "1025 rpm", "1025 tr/mn"},
    {"Word217AllOnes", {{217, 0xFFFF}}, &MsgNominalSpeed,
     "-", "-"},
    {"Word80AllOnes", {{80, 0xFFFF}}, &MsgAtaVersions,
     "-", "-"},
    {"Word80Versions1To14", {{80, 0x7FFE}}, &MsgAtaVersions,
     "1 2 3 4 5 6 7 8 9 10 11 12 13 14", "1 2 3 4 5 6 7 8 9 10 11 12 13 14"},
    {"Word21Zero", {{21, 0x0000}}, &MsgBuffer,
     "-", "-"},
    {"Word63None", {{63, 0x0000}}, &MsgMultiwordDma,
     "none", "aucun"},
    {"Word128NotSupported", {{128, 0x000E}}, &MsgSecurity,
     "-", "-"},
    {"Word128AllSet", {{128, 0x000F}}, &MsgSecurity,
     "enabled, locked, frozen", "activ\x82" "e, verrouill\x82" "e, gel\x82" "e"},
    {"Word255NoSignature", {{255, 0x0000}}, &MsgChecksum,
     "not provided", "absente"},
    {"Word255Wrong", {{255, 0x01A5}}, &MsgChecksum,
     "wrong", "fausse"},
    {"Word0Removable", {{0, 0x0080}}, &MsgDeviceType,
     "removable-media disk", "disque amovible"},
    {"Word0CompactFlash", {{0, 0x848A}}, &MsgDeviceType,
     "CompactFlash card", "carte CompactFlash"},
    {"Word83CompactFlash", {{83, 0x760C}}, &MsgDeviceType,
     "CompactFlash card", "carte CompactFlash"},
    {"Word0NotAta", {{0, 0x85C0}}, &MsgDeviceType,
     "non-ATA device (word 0 = 85C0h)", "p\x82" "riph\x82" "rique non ATA (mot 0 = 85C0h)"},
    {"Lba48AboveTwoTo32", {{100, 0x0001}, {101, 0x0000}, {102, 0x0000}, {103, 0x0001}},
     &MsgLba48Sectors,
     "281474976710657", "281474976710657"},
    {"TrimHasNoState", {{169, 0x0001}, {82, 0x0000}, {83, 0x4000}}, &MsgFeatures,
     "TRIM", "TRIM"},
};

class ExtendedRule : public testing::TestWithParam<RuleCase> {};

TEST_P(ExtendedRule, PrintsOrLeavesOutTheLine) {
  DriveSector w = ModernDrive();
  for (const auto& [k, v] : GetParam().words) w[k] = v;
  if (GetParam().words.back().first != 255) Seal(w);
  EXPECT_EQ(Value(SplitLines(Block(w)), *GetParam().label),
            InThisBuild(GetParam().english, GetParam().french));
}

INSTANTIATE_TEST_SUITE_P(Rows, ExtendedRule, testing::ValuesIn(kRuleCases),
                         [](const testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

// Bad data cannot break the block: only printable characters, no line
// over 79 characters, and the values that such a block really declares.
void ExpectSane(const std::string& output) {
  for (const std::string& line : SplitLines(output)) {
    EXPECT_LE(line.size(), kScreenLineWidth) << line;
    for (unsigned char c : line) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << line;
  }
}

TEST(Extended, AllOnesBlockIsSane) {
  DriveSector w;
  w.fill(0xFFFF);
  const std::string output = Block(w);
  ExpectSane(output);
  if (kFrenchBuild) return;
  EXPECT_EQ(output,
            "  Device type         : non-ATA device (word 0 = FFFFh)\r\n"
            "  LBA28 sectors       : 4294967295\r\n"
            "  Capacity            : 2199023255040 bytes (2.19 TB), 512 bytes per sector\r\n"
            "  Sector size         : 512 bytes logical, 512 bytes physical\r\n"
            "  Current geometry    : 65535 cylinders, 65535 heads, 65535 sectors.\r\n"
            "  Buffer              : 32767 KB\r\n"
            "  PIO modes           : 0 1 2 3 4\r\n"
            "  Multiword DMA       : 0 1 2\r\n"
            "  Ultra DMA           : 0 1 2 3 4 5 6\r\n"
            "  Features            : TRIM\r\n"
            "  Security            : enabled, locked, frozen\r\n"
            "  Checksum            : not provided\r\n");
}

TEST(Extended, AllZeroBlockIsSane) {
  const std::string output = Block(DriveSector{});
  ExpectSane(output);
  EXPECT_EQ(output, InThisBuild("  Device type         : hard disk\r\n"
                                "  Sector size         : 512 bytes logical, 512 bytes physical\r\n"
                                "  PIO modes           : 0\r\n"
                                "  Multiword DMA       : none\r\n"
                                "  Checksum            : not provided\r\n",
                                "  Type de p\x82riph\x82rique  : disque dur\r\n"
                                "  Taille de secteur     : 512 octets logiques, 512 octets physiques\r\n"
                                "  Modes PIO             : 0\r\n"
                                "  DMA multimot          : aucun\r\n"
                                "  Somme de contr\x93le     : absente\r\n"));
}

TEST(Extended, LargestNumbersStayWithinTheScreen) {
  // Every count at its largest: LBA48 of 2^64 - 1 sectors gives a capacity
  // beyond 64 bits, so that line is left out; the others fit or break.
  DriveSector w = ModernDrive();
  for (int k = 100; k <= 103; ++k) w[k] = 0xFFFF;
  w[82] = 0xFFFF, w[83] = 0x7FFF, w[85] = 0xFFFF, w[86] = 0xFFFF, w[169] = 0x0001;
  Seal(w);
  const std::string output = Block(w);
  ExpectSane(output);
  const std::vector<std::string> lines = SplitLines(output);
  EXPECT_EQ(Value(lines, MsgLba48Sectors), "18446744073709551615");
  EXPECT_EQ(Value(lines, MsgCapacity), "-");
}

std::string Items(const std::vector<std::pair<size_t, ItemJoin>>& items) {
  const Message label = MakeMessage("  Label               : ");  // 24 characters
  return CaptureOutput([&] {
    ValueLine line(label);
    for (const auto& [length, join] : items) {
      Text item;
      TextClear(item);
      for (size_t i = 0; i < length; ++i) TextAppend(item, 'x');
      line.Item(item, join);
    }
    line.Close();
  });
}

std::string X(size_t n) { return std::string(n, 'x'); }
const std::string kLabel = "  Label               : ";
const std::string kIndent(24, ' ');

TEST(Extended, LabelsLineUpWithTheSummary) {
  const Message* const labels[] = {
      &MsgDeviceType, &MsgLba28Sectors,   &MsgLba48Sectors, &MsgCapacity,      &MsgSectorSize,
      &MsgCurrentGeometry, &MsgBuffer,    &MsgAtaVersions,  &MsgPioModes,      &MsgMultiwordDma,
      &MsgUltraDma,   &MsgFeatures,       &MsgSecurity,     &MsgNominalSpeed,  &MsgWorldWideName,
      &MsgChecksum,   &MsgPacketSize};
  for (const Message* label : labels) {
    const std::string text = M(*label);
    EXPECT_EQ(text.size(), MsgGeometry.length) << text;
    EXPECT_EQ(text.substr(0, 2), "  ") << text;
    EXPECT_EQ(text.substr(text.size() - 2), ": ") << text;
  }
}

TEST(ValueLine, BreaksBeforeAnItemThatWouldPassColumn79) {
  constexpr ItemJoin kComma = ItemJoin::kComma, kBlank = ItemJoin::kBlank;
  // 24 + 40 + ", " + 13 = 79: the last item fits.
  EXPECT_EQ(Items({{40, kComma}, {13, kComma}}), kLabel + X(40) + ", " + X(13) + "\r\n");
  EXPECT_EQ(Items({{40, kComma}, {14, kComma}}),
            kLabel + X(40) + ",\r\n" + kIndent + X(14) + "\r\n");
  EXPECT_EQ(Items({{40, kBlank}, {14, kBlank}}), kLabel + X(40) + " " + X(14) + "\r\n");
  EXPECT_EQ(Items({{40, kBlank}, {15, kBlank}}), kLabel + X(40) + "\r\n" + kIndent + X(15) + "\r\n");
  // Not the last: the comma after it would stand in column 80, so it moves.
  EXPECT_EQ(Items({{40, kComma}, {13, kComma}, {5, kComma}}),
            kLabel + X(40) + ",\r\n" + kIndent + X(13) + ", " + X(5) + "\r\n");
}

}  // namespace
