// The identification summary against identify blocks that each show a rule.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "hw/ata.h"
#include "report/sections.h"
#include "sim/config/machine_config.h"
#include "sim/ide/identify_block.h"

namespace {

IdentifyBlock block;  // the last block summarised

std::vector<std::string> Summary(const DriveSector& words, bool swap = true) {
  for (int i = 0; i < 256; ++i) block.words[i] = words[i];
  return SplitLines(CaptureOutput([swap] { ReportSummary(block, swap); }));
}

DriveSector WithGeometry(uint16_t cylinders, uint16_t heads, uint16_t sectors,
                         uint16_t sector_bytes, uint16_t buffer = 0) {
  DriveSector w = ExampleIdentifyWords();
  w[1] = cylinders;
  w[3] = heads;
  w[6] = sectors;
  w[5] = sector_bytes;
  w[21] = buffer;
  return w;
}

TEST(Summary, WorkedExample) {
  const std::vector<std::string> expected = kFrenchBuild
      ? std::vector<std::string>{
            "  Dimensions physiques  : 1024 cylindres, 16 t\x88tes, 63 secteurs.",
            "  Capacit\x82 non format\x82" "e : 611057664 octets (582 Mo), 592 octets par secteur",
            "  Capacit\x82 format\x82" "e     : 528482304 octets (504 Mo), 512 octets par secteur",
            "  M\x82moire cache         : 128 Ko",
            "  Num\x82ro de s\x82rie       : ABC0001234",
            "  R\x82" "f\x82rence             : 2.05",
            "  Mod\x8Ale                : EXAMPLE DRIVE 540A",
            "  Codes divers          : M\x82" "dia = 5Ah,  Tol\x82rance = 04h"}
      : std::vector<std::string>{
            "  Physical geometry   : 1024 cylinders, 16 heads, 63 sectors.",
            "  Unformated capacity : 611057664 bytes (582 MB), 592 bytes per sector",
            "  Formated capacity   : 528482304 bytes (504 MB), 512 bytes per sector",
            "  Cache memory        : 128 KB",
            "  Serial number       : ABC0001234",
            "  Reference           : 2.05",
            "  Model               : EXAMPLE DRIVE 540A",
            "  Miscellaneous codes : Media = 5Ah,  Rotational tolerance = 04h"};
  EXPECT_EQ(Summary(ExampleIdentifyWords()), expected);
}

TEST(Summary, WithoutTheSwapEachPairOfCharactersIsExchanged) {
  const std::vector<std::string> lines = Summary(ExampleIdentifyWords(), false);
  ASSERT_EQ(lines.size(), 8u);
  const size_t label = kFrenchBuild ? 26 : 24;
  EXPECT_EQ(lines[4].substr(label), "BA0C002143");
  EXPECT_EQ(lines[5].substr(label), ".250");
  EXPECT_EQ(lines[6].substr(label), "XEMALP ED IREV5 04 A");
  // The numbers and the two raw bytes are the same either way.
  const std::vector<std::string> swapped = Summary(ExampleIdentifyWords(), true);
  for (int i : {0, 1, 2, 3, 7}) EXPECT_EQ(lines[i], swapped[i]);
}

TEST(Summary, TheSwapLeavesTheBlockAsReadAndWord21IsTakenUnswapped) {
  const std::vector<std::string> lines = Summary(ExampleIdentifyWords(), true);
  const DriveSector original = ExampleIdentifyWords();
  for (int k = 0; k < 256; ++k) EXPECT_EQ(block.words[k], original[k]) << "word " << k;
  // Word 21 is 256 (0x0100): read swapped it would give 1 and a cache of
  // 0 KB instead of 128 KB.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[3], InThisBuild("  Cache memory        : 128 KB", "  M\x82moire cache         : 128 Ko"));
}

struct CapacityCase {
  uint16_t cylinders, heads, sectors, sector_bytes, buffer;
  const char* unformatted;  // value part of line 2, up to the bytes per sector
  const char* formatted;
  const char* cache;
};

constexpr CapacityCase kCapacityCases[] = {
    {1024, 16, 63, 0, 256, "0 bytes (0 MB), 0", "0 bytes (0 MB), 0", "0"},
    {1024, 16, 63, 0x02FF, 0, "791691264 bytes (755 MB), 767", "528482304 bytes (504 MB), 512", "0"},
    {1024, 16, 63, 0x0100, 4, "264241152 bytes (252 MB), 256", "264241152 bytes (252 MB), 256", "1"},
    {4092, 16, 63, 576, 0, "2375847936 bytes (2265 MB), 576", "2111864832 bytes (2014 MB), 512", "0"},
    {16383, 16, 63, 576, 0, "9512100864 bytes (9071 MB), 576", "8455200768 bytes (8063 MB), 512",
     "0"},
    {65535, 65535, 65535, 65535, 65535, "18445618199572250625 bytes (17591112327167 MB), 65535",
     "18373845366110880000 bytes (17522664419279 MB), 65280", "4177856"},
    {1, 1, 1, 0x0200, 1, "512 bytes (0 MB), 512", "512 bytes (0 MB), 512", "0"},
    {1, 1, 1, 0x0200, 2, "512 bytes (0 MB), 512", "512 bytes (0 MB), 512", "1"},
    {0, 0, 0, 0x0200, 0, "0 bytes (0 MB), 512", "0 bytes (0 MB), 512", "0"},
};

std::string English(std::string s) {
  if (!kFrenchBuild) return s;
  for (const auto& [en, fr] : std::vector<std::pair<std::string, std::string>>{
           {" bytes (", " octets ("}, {" MB), ", " Mo), "}}) {
    for (size_t at; (at = s.find(en)) != std::string::npos;) s.replace(at, en.size(), fr);
  }
  return s;
}

TEST(Summary, CapacitiesAreExactAndCacheIsShifted) {
  for (const CapacityCase& c : kCapacityCases) {
    SCOPED_TRACE(testing::Message() << c.cylinders << "x" << c.heads << "x" << c.sectors << "x"
                                    << c.sector_bytes << " buffer " << c.buffer);
    const std::vector<std::string> lines =
        Summary(WithGeometry(c.cylinders, c.heads, c.sectors, c.sector_bytes, c.buffer));
    ASSERT_EQ(lines.size(), 8u);
    const size_t label = kFrenchBuild ? 26 : 24;
    const std::string per_sector = InThisBuild(" bytes per sector", " octets par secteur");
    EXPECT_EQ(lines[1].substr(label), English(c.unformatted) + per_sector);
    EXPECT_EQ(lines[2].substr(label), English(c.formatted) + per_sector);
    EXPECT_EQ(lines[3].substr(label), std::string(c.cache) + InThisBuild(" KB", " Ko"));
    std::ostringstream geometry;
    geometry << c.cylinders << InThisBuild(" cylinders, ", " cylindres, ") << c.heads
             << InThisBuild(" heads, ", " t\x88tes, ") << c.sectors
             << InThisBuild(" sectors.", " secteurs.");
    EXPECT_EQ(lines[0].substr(label), geometry.str());
  }
}

TEST(Summary, RawCodesAreTwoUppercaseDigits) {
  const struct {
    uint16_t word0;
    const char* media;
    const char* tolerance;
  } cases[] = {{0x000A, "0A", "00"}, {0xABFF, "FF", "AB"}, {0x0100, "00", "01"}, {0xC0DE, "DE", "C0"}};
  for (const auto& c : cases) {
    DriveSector w = ExampleIdentifyWords();
    w[0] = c.word0;
    const std::vector<std::string> lines = Summary(w);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[7], InThisBuild("  Miscellaneous codes : Media = ", "  Codes divers          : M\x82" "dia = ") +
                            c.media + InThisBuild("h,  Rotational tolerance = ", "h,  Tol\x82rance = ") +
                            c.tolerance + "h");
  }
}

// The text fields with the label taken off.
std::vector<std::string> Texts(const DriveSector& w) {
  const std::vector<std::string> lines = Summary(w);
  EXPECT_EQ(lines.size(), 8u);
  const size_t label = kFrenchBuild ? 26 : 24;
  std::vector<std::string> texts;
  for (int i = 4; i <= 6 && i < static_cast<int>(lines.size()); ++i) {
    EXPECT_GE(lines[i].size(), label);
    texts.push_back(lines[i].substr(label));
  }
  return texts;
}

TEST(Summary, TextFieldsOfPaddingOnlyAreEmpty) {
  DriveSector w = ExampleIdentifyWords();
  for (int k = 9; k <= 19; ++k) w[k] = 0x2020;  // serial all blanks
  for (int k = 23; k <= 26; ++k) w[k] = 0x0000;  // firmware all NUL
  for (int k = 27; k <= 46; ++k) w[k] = 0xFFFF;  // model of FFh, erased flash
  EXPECT_EQ(Texts(w), (std::vector<std::string>{"", "", ""}));
  // The line is the label alone, its trailing blank included.
  EXPECT_EQ(Summary(w)[4], InThisBuild("  Serial number       : ", "  Num\x82ro de s\x82rie       : "));
}

TEST(Summary, NulPaddedModelIsTrimmedLikeBlanks) {
  DriveSector w = ExampleIdentifyWords();
  PutAtaText(w, 27, 20, "");
  w[27] = 0x4142;  // "AB"
  for (int k = 28; k <= 46; ++k) w[k] = 0;
  EXPECT_EQ(Texts(w)[2], "AB");
}

// A model made to attack the screen: every control code shows as '?', so
// the line stays one line and nothing reaches the console's escape parser.
TEST(Summary, ControlCodesInATextShowAsQuestionMarks) {
  DriveSector w = ExampleIdentifyWords();
  for (int k = 27; k <= 46; ++k) w[k] = 0x0A1F;  // model of control codes
  EXPECT_EQ(Texts(w)[2], std::string(40, '?'));
  PutAtaText(w, 27, 20, "EVIL\r\nDRIVE\a\x1b[2J\x7f\x1a");
  EXPECT_EQ(Texts(w)[2], "EVIL??DRIVE??[2J??");
  PutAtaText(w, 27, 20, "\x82T\x82 \xfe");  // code page 437 letters stay
  EXPECT_EQ(Texts(w)[2], "\x82T\x82 \xfe");
}

TEST(Summary, NonZeroWord9PutsTwoCharactersBeforeTheSerialNumber) {
  DriveSector w = ExampleIdentifyWords();
  w[9] = 0x5859;  // "XY", first character in the high byte
  EXPECT_EQ(Texts(w)[0], "XY ABC0001234");
  w[9] = 0x8041;  // a leading byte of 0x80 or more is a character, never stripped
  EXPECT_EQ(Texts(w)[0], "\x80" "A ABC0001234");
  w[9] = 0x0958;  // a tab in front shows, as every control code does
  EXPECT_EQ(Texts(w)[0], "?X ABC0001234");
  w[9] = 0x0058;  // a NUL in front is padding
  EXPECT_EQ(Texts(w)[0], "X ABC0001234");
}

TEST(Summary, RunsOfBlanksInsideATextBecomeOne) {
  DriveSector w = ExampleIdentifyWords();
  PutAtaText(w, 27, 20, "   A   B  C       ");
  EXPECT_EQ(Texts(w)[2], "A B C");
}

}  // namespace
