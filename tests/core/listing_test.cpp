// The hexadecimal listing of the identify block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "driver/options.h"
#include "hw/ata.h"
#include "platform/sim/runner.h"
#include "report/sections.h"
#include "sim/config/machine_config.h"

namespace {

std::vector<std::string> Listing(const DriveSector& words, uint16_t dump_size) {
  IdentifyBlock block;
  for (int i = 0; i < 256; ++i) block.words[i] = words[i];
  return SplitLines(CaptureOutput([&] { ReportListing(block, dump_size); }));
}

TEST(Listing, WorkedExample) {
  const std::vector<std::string> lines = Listing(ExampleIdentifyWords(), 128);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], InThisBuild("The identification gave the following codes : ",
                                  "L'identification a donn\x82 les codes suivants : "));
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "0000:  5A 04 00 04 00 00 10 00 00 48 50 02 3F 00 00 00    Z........HP.?...");
  EXPECT_EQ(lines[3], "0010:  00 00 00 00 20 20 20 20 20 20 42 41 30 43 30 30    ....      BA0C00");
  EXPECT_EQ(lines[4], "0020:  32 31 34 33 20 20 20 20 03 00 00 01 04 00 2E 32    2143    .......2");
  EXPECT_EQ(lines[9].substr(0, 7), "0070:  ");
  for (size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 74u) << "line " << i;
}

TEST(Listing, LineCountFollowsTheDumpSize) {
  const struct {
    uint16_t dump_size;
    size_t lines;
    const char* last_offset;
  } cases[] = {{1, 1, "0000"},  {16, 1, "0000"},  {17, 2, "0010"},
               {100, 7, "0060"}, {128, 8, "0070"}, {512, 32, "01F0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dump_size);
    const std::vector<std::string> lines = Listing(ExampleIdentifyWords(), c.dump_size);
    ASSERT_EQ(lines.size(), c.lines + 2);
    EXPECT_EQ(lines.back().substr(0, 4), c.last_offset);
  }
}

TEST(Listing, CharacterColumnBoundaries) {
  DriveSector w{};
  const uint8_t bytes[16] = {0x1F, 0x20, 0x7F, 0xA0, 0xA1, 0xFF, 0x00, 0x41,
                             0x80, 0x9F, 0x7E, 0x2E, 0xAB, 0xCD, 0xEF, 0x10};
  for (int k = 0; k < 8; ++k) w[k] = static_cast<uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
  const std::vector<std::string> lines = Listing(w, 16);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], std::string("0000:  1F 20 7F A0 A1 FF 00 41 80 9F 7E 2E AB CD EF 10    "
                                  ". \x7F\xA0...A\x80\x9F~.....", 74));
}

TEST(Listing, ZeroBlockIsListedWithDots) {
  const std::vector<std::string> lines = Listing(DriveSector{}, 32);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3], "0010:  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00    ................");
}

TEST(Listing, SwapOptionDoesNotChangeIt) {
  const RunResult plain = RunProgram(DefaultMachine(), {"/L512"});
  const RunResult inverted = RunProgram(DefaultMachine(), {"/L512", "/I"});
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_EQ(plain.output, inverted.output);
}

}  // namespace
