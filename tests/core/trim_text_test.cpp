#include <gtest/gtest.h>

#include <string>

#include "report/sections.h"

namespace {

std::string Trimmed(const std::string& s, void (*trim)(Text&) = TrimText) {
  Text t;
  t.length = static_cast<uint8_t>(s.size());
  for (size_t i = 0; i < s.size(); ++i) t.chars[i] = static_cast<uint8_t>(s[i]);
  trim(t);
  return std::string(reinterpret_cast<const char*>(t.chars), t.length);
}

TEST(TrimText, ThreePasses) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {" ", ""},
      {"X  Y   Z ", "X Y Z"},
      {std::string("X\0 ", 3), std::string("X\0", 2)},  // only the blank goes
      {std::string("\0\0      ABC0001234    ", 22), "ABC0001234"},
      {"\x01\x1f\x20Q", "Q"},                 // codes up to 0x20 lead nothing
      {"\x80 A", "\x80 A"},                   // 0x80 and above are characters
      {"A\t\tB", "A\t\tB"},                   // runs of other codes stay
      {"A  ", "A"},
      {std::string("MODEL\0\0\0", 8), std::string("MODEL\0\0\0", 8)},
      {"   ", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trimmed(c.in), c.out) << "input of " << c.in.size() << " bytes";
  }
}

TEST(TrimDriveText, PaddingGoesAndControlCodesShowAsQuestionMarks) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {std::string("MODEL\0\0\0", 8), "MODEL"},        // NUL padding
      {"\xff\xffMODEL\xff\xff", "MODEL"},              // FFh padding
      {std::string("A\0\0 \xff B", 7), "A B"},         // padding inside is one blank
      {"EVIL\r\nDRIVE\a\x1b[2J", "EVIL??DRIVE??[2J"},
      {"\x1a\x7f\x01", "???"},                          // DOS EOF, DEL, SOH
      {"\t A", "? A"},                                    // a leading code shows too
      {"\x80\xa0\xfe", "\x80\xa0\xfe"},               // code page 437 letters
      {"X  Y   Z ", "X Y Z"},                             // clean text as TrimText has it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trimmed(c.in, TrimDriveText), c.out) << "input of " << c.in.size() << " bytes";
  }
}

}  // namespace
