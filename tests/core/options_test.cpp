// Command tails and the Options record they give, in each language build.
#include <gtest/gtest.h>

#include <string>

#include "capture.h"
#include "driver/options.h"
#include "common/build_variant.h"

namespace {

enum class Build { kBoth, kEnglish, kFrench };

struct TailCase {
  const char* tail;  // as typed after the blank that follows the program name
  Build build;
  int disk;
  bool list;
  bool swap;
  int dump;
};

void LoadTail(const std::string& typed) {
  const std::string tail = " " + typed;
  CommandTail.length = static_cast<uint8_t>(tail.size());
  for (size_t i = 0; i < tail.size(); ++i) CommandTail.chars[i] = static_cast<uint8_t>(tail[i]);
}

std::string NormalisedTail() {
  return std::string(reinterpret_cast<const char*>(CommandTail.chars), CommandTail.length);
}

bool AppliesHere(Build b) {
  return b == Build::kBoth || (b == Build::kFrench) == kFrenchBuild;
}

constexpr TailCase kTailCases[] = {
    {"", Build::kBoth, -1, false, true, 0},
    {"/d1", Build::kBoth, 1, false, true, 0},
    {"/D1", Build::kBoth, 1, false, true, 0},
    {"/D01", Build::kBoth, 1, false, true, 0},
    {"/D+1", Build::kBoth, 1, false, true, 0},
    {"/D$1", Build::kBoth, 1, false, true, 0},
    {"/D0/D1", Build::kBoth, 0, false, true, 0},
    {"/D", Build::kBoth, 0, false, true, 0},
    {"/D /L", Build::kBoth, 0, true, true, 128},
    {"/DX", Build::kBoth, 0, false, true, 0},
    {"/D$", Build::kBoth, 0, false, true, 0},
    {"/D+", Build::kBoth, 0, false, true, 0},
    {"/D255", Build::kBoth, -1, false, true, 0},
    {"/D$FF", Build::kBoth, -1, false, true, 0},
    {"/D256", Build::kBoth, 0, false, true, 0},
    {"/D257", Build::kBoth, 1, false, true, 0},
    {"/D65537", Build::kBoth, 1, false, true, 0},
    {"/D2", Build::kBoth, 2, false, true, 0},
    {"/D128", Build::kBoth, -128, false, true, 0},
    {"/L", Build::kBoth, -1, true, true, 128},
    {"/L0", Build::kBoth, -1, true, true, 128},
    {"/L513", Build::kBoth, -1, true, true, 128},
    {"/L2147483647", Build::kBoth, -1, true, true, 128},
    {"/L$FFFFFFFF", Build::kBoth, -1, true, true, 128},
    {"/L 64", Build::kBoth, -1, true, true, 128},
    {"/L5X", Build::kBoth, -1, true, true, 128},
    {"/LIST", Build::kBoth, -1, true, true, 128},
    {"/L1", Build::kBoth, -1, true, true, 1},
    {"/L512", Build::kBoth, -1, true, true, 512},
    {"/L$200", Build::kBoth, -1, true, true, 512},
    {"/L+5", Build::kBoth, -1, true, true, 5},
    {"/L65600", Build::kBoth, -1, true, true, 64},
    {"/L2147483648", Build::kBoth, -1, true, true, 128},
    {"/L$100000000", Build::kBoth, -1, true, true, 128},
    {"/L$0000000000200", Build::kBoth, -1, true, true, 512},  // leading zeros are free
    {"/L64/I", Build::kBoth, -1, true, false, 64},
    {"/l64 /i", Build::kBoth, -1, true, false, 64},
    {"/INVERT", Build::kBoth, -1, false, false, 0},
    {"/l$1ff", Build::kBoth, -1, true, true, 511},  // lower-case hex after upper-casing
    {"/D+$FF", Build::kBoth, -1, false, true, 0},
    {"/L$-5", Build::kBoth, -1, true, true, 128},
    {"/L5 /L7", Build::kBoth, -1, true, true, 5},  // the first occurrence counts
    {"/I /I /D1 /D0", Build::kBoth, 1, false, false, 0},
    {"\t/D1", Build::kBoth, 1, false, true, 0},     // a blank goes in after the tab
    {"/D1\xE9", Build::kBoth, 0, false, true, 0},   // a byte above 0x7F spoils the number
    {"\xE9/L3", Build::kBoth, -1, true, true, 3},
    {"-d1 -l", Build::kEnglish, 1, true, true, 128},
    {"/D-1", Build::kEnglish, 0, false, true, 0},
    {"/L-1", Build::kEnglish, -1, true, true, 128},
    {"/I/L/D-1", Build::kEnglish, -1, true, false, 128},
    {"/D-$1", Build::kEnglish, 0, false, true, 0},
    {"/D-1", Build::kFrench, -1, false, true, 0},
    {"/D-2", Build::kFrench, -2, false, true, 0},
    {"/L-65535", Build::kFrench, -1, true, true, 1},
    {"-D1", Build::kFrench, -1, false, true, 0},
    {"/D-$1", Build::kFrench, -1, false, true, 0},
    {"/L-$FFFF", Build::kFrench, -1, true, true, 1},
    {"/D-$FFFFFFFF", Build::kFrench, 1, false, true, 0},
};

TEST(ParseCommandTail, GivesTheOptionsOfEachTail) {
  for (const TailCase& c : kTailCases) {
    if (!AppliesHere(c.build)) continue;
    SCOPED_TRACE(std::string("tail \"") + c.tail + "\"");
    ResetOptions();
    LoadTail(c.tail);
    EXPECT_FALSE(ParseCommandTail());
    EXPECT_EQ(Options.Disk, c.disk);
    EXPECT_EQ(Options.ListCodes, c.list);
    EXPECT_EQ(Options.SwapTextBytes, c.swap);
    EXPECT_EQ(Options.DumpSize, c.dump);
  }
}

struct ChannelCase {
  const char* tail;
  Build build;
  int channel;  // Options.Channel: 1 secondary, 2 both, anything else the primary
  int disk;
};

constexpr ChannelCase kChannelCases[] = {
    {"", Build::kBoth, 0, -1},
    {"/C1", Build::kBoth, 1, -1},
    {"/c2", Build::kBoth, 2, -1},
    {"/C0", Build::kBoth, 0, -1},
    {"/C", Build::kBoth, 0, -1},       // missing number: 0
    {"/CX", Build::kBoth, 0, -1},      // invalid number: 0
    {"/C$2", Build::kBoth, 2, -1},
    {"/C3", Build::kBoth, 3, -1},      // no such channel: the primary
    {"/C257", Build::kBoth, 1, -1},    // the low 8 bits, as for /D
    {"/C1/D1", Build::kBoth, 1, 1},    // /D keeps its meaning within the channel
    {"/D0 /C2 /C1", Build::kBoth, 2, 0},  // the first occurrence counts
    {"-c1", Build::kEnglish, 1, -1},
    {"-c1", Build::kFrench, 0, -1},
    {"/C-1", Build::kEnglish, 0, -1},  // "-" becomes "/": the value is empty
    {"/C-1", Build::kFrench, 255, -1},
};

TEST(ParseCommandTail, ReadsTheChannelLikeTheDriveNumber) {
  for (const ChannelCase& c : kChannelCases) {
    if (!AppliesHere(c.build)) continue;
    SCOPED_TRACE(std::string("tail \"") + c.tail + "\"");
    ResetOptions();
    LoadTail(c.tail);
    EXPECT_FALSE(ParseCommandTail());  // no help asked
    EXPECT_EQ(Options.Channel, c.channel);
    EXPECT_EQ(Options.Disk, c.disk);
  }
}

struct AllChannelsCase {
  const char* tail;
  Build build;
  bool all;
};

// /A is a plain substring test, like /I and /X.
constexpr AllChannelsCase kAllChannelsCases[] = {
    {"", Build::kBoth, false},     {"/A", Build::kBoth, true},       {"/a", Build::kBoth, true},
    {"/X/A/D1", Build::kBoth, true}, {"/ALL", Build::kBoth, true},   {"A", Build::kBoth, false},
    {"-a", Build::kEnglish, true}, {"-a", Build::kFrench, false},   {"/L/A", Build::kBoth, true},
};

TEST(ParseCommandTail, AllChannelsWhereverSlashAStands) {
  for (const AllChannelsCase& c : kAllChannelsCases) {
    if (!AppliesHere(c.build)) continue;
    SCOPED_TRACE(std::string("tail \"") + c.tail + "\"");
    ResetOptions();
    LoadTail(c.tail);
    EXPECT_FALSE(ParseCommandTail());
    EXPECT_EQ(Options.AllChannels, c.all);
  }
}

struct NormaliseCase {
  const char* tail;
  Build build;
  const char* normalised;  // with the leading blank
};

constexpr NormaliseCase kNormaliseCases[] = {
    {"/L64/I", Build::kBoth, " /L64 /I"},
    {"\t/D1", Build::kBoth, " \t /D1"},
    {"abc\xe9z", Build::kBoth, " ABC\xe9Z"},  // only a-z change case
    {"-d1 -l", Build::kEnglish, " /D1 /L"},
    {"-d1 -l", Build::kFrench, " -D1 -L"},
    {"/D-1", Build::kEnglish, " /D /1"},
    // Two blanks go in before the scan reaches the "-": it ends up among the
    // last two characters, which the scan no longer looks at.
    {"/I/L/D-1", Build::kEnglish, " /I /L /D-1"},
};

TEST(NormaliseCommandTail, UpperCasesAndSeparatesOptions) {
  for (const NormaliseCase& c : kNormaliseCases) {
    if (!AppliesHere(c.build)) continue;
    SCOPED_TRACE(std::string("tail \"") + c.tail + "\"");
    LoadTail(c.tail);
    NormaliseCommandTail();
    EXPECT_EQ(NormalisedTail(), c.normalised);
  }
}

TEST(NormaliseCommandTail, FirstCharacterIsNeverExamined) {
  CommandTail.length = 3;
  CommandTail.chars[0] = '-';
  CommandTail.chars[1] = 'D';
  CommandTail.chars[2] = '1';
  NormaliseCommandTail();
  EXPECT_EQ(NormalisedTail(), "-D1");
}

TEST(NormaliseCommandTail, TailGrowingPast255IsCutAtTheEnd) {
  // 255 characters: blank, 249 letters, "/L/D1". The blank before "/L"
  // pushes the "1" out; the blank before "/D" then pushes the "D" out.
  LoadTail(std::string(249, 'A') + "/L/D1");
  ASSERT_EQ(CommandTail.length, 255);
  ResetOptions();
  EXPECT_FALSE(ParseCommandTail());
  EXPECT_EQ(CommandTail.length, 255);
  EXPECT_EQ(NormalisedTail(), " " + std::string(249, 'A') + " /L /");
  EXPECT_TRUE(Options.ListCodes);
  EXPECT_EQ(Options.DumpSize, 128);
  EXPECT_EQ(Options.Disk, -1);
}

struct NumberCase {
  const char* text;
  uint16_t value;
};

constexpr NumberCase kNumberCases[] = {
    {"0", 0},          {"-0", 0},           {"  7", 7},        {"65535", 65535},
    {"65536", 0},      {"-1", 65535},       {"2147483647", 65535},
    {"-2147483648", 0}, {"-2147483649", 0}, {"2147483648", 0}, {"4294967296", 0},
    {"$FFFFFFFF", 65535}, {"-$FFFFFFFF", 1}, {"$fF", 255},     {"$", 0},
    {"+", 0},          {"-", 0},            {"", 0},           {"   ", 0},
    {"1 ", 0},         {"1+", 0},           {"+-1", 0},        {"$G", 0},
    {"$00000000FFFFFFFF", 65535},           {"$1FFFFFFFF", 0}, {"0000000000000000012", 12},
    {"268435455", 65535}, {"2684354550", 0},
};

TEST(ParseNumber, ReadsSigned32BitDecimalAndHex) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    Text t;
    t.length = static_cast<uint8_t>(std::string(c.text).size());
    for (uint8_t i = 0; i < t.length; ++i) t.chars[i] = static_cast<uint8_t>(c.text[i]);
    EXPECT_EQ(ParseNumber(t), c.value);
  }
}

}  // namespace

struct ExtendedCase {
  const char* tail;
  Build build;
  bool extended;
  bool smart;
};

constexpr ExtendedCase kExtendedCases[] = {
    {"", Build::kBoth, false, false},        {"/X", Build::kBoth, true, false},
    {"/x", Build::kBoth, true, false},       {"/D1/X/L", Build::kBoth, true, false},
    {"/XTRA", Build::kBoth, true, false},    {"/LX", Build::kBoth, false, false},  // "X" is the size of /L
    {"-x", Build::kEnglish, true, false},    {"-X", Build::kFrench, false, false},
    {"/S", Build::kBoth, false, true},       {"/x/s", Build::kBoth, true, true},
    {"/L512/S", Build::kBoth, false, true},  {"/LS", Build::kBoth, false, false},  // "S" is the size of /L
    {"-s", Build::kEnglish, false, true},    {"-S", Build::kFrench, false, false},
};

TEST(ParseCommandTail, FindsTheExtendedAndSmartOptionsLikeEveryOption) {
  for (const ExtendedCase& c : kExtendedCases) {
    if (!AppliesHere(c.build)) continue;
    SCOPED_TRACE(std::string("tail \"") + c.tail + "\"");
    ResetOptions();
    LoadTail(c.tail);
    EXPECT_FALSE(ParseCommandTail());
    EXPECT_EQ(Options.Extended, c.extended);
    EXPECT_EQ(Options.Smart, c.smart);
  }
}

TEST(ParseCommandTail, ReportsTheHelpToTheCallerAndLeavesTheOptions) {
  ResetOptions();
  LoadTail("/X/D1/?");
  bool help = false;
  const std::string output = CaptureOutput([&] { help = ParseCommandTail(); });
  EXPECT_TRUE(help);
  // The syntax (one line in English, two in French) and the twelve option lines.
  EXPECT_EQ(SplitLines(output).size(), (kFrenchBuild ? 2u : 1u) + 12u);
  EXPECT_FALSE(Options.Extended);
  EXPECT_EQ(Options.Disk, -1);
}
