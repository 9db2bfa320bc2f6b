// The boot-manager start's pager: how much fits on a screen, and where the
// overview table begins.
#include <gtest/gtest.h>

#include <string>

#include "pager.h"

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
uint16_t Length(const std::string& s) { return static_cast<uint16_t>(s.size()); }

std::string Lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

TEST(UefiPager, AScreenHoldsItsRowsLessThePromptsOne) {
  Pager p;
  p.Start(80, 25);
  const std::string text = Lines(30);
  const uint16_t n = p.Fits(Bytes(text), Length(text));
  EXPECT_EQ(text.substr(0, n), Lines(24));  // 24 lines, the prompt on row 25
  p.Shown(Bytes(text), n);
  EXPECT_TRUE(p.Full());
  EXPECT_EQ(p.Fits(Bytes(text) + n, 5), 0);
  p.NextPage();
  EXPECT_FALSE(p.Full());
  EXPECT_EQ(p.Fits(Bytes(text) + n, Length(text) - n), Length(text) - n);  // the other 6 fit
}

TEST(UefiPager, ALineAsWideAsTheScreenTakesTwoRowsWithItsLineEnd) {
  Pager p;
  p.Start(20, 4);
  const std::string wide = std::string(20, 'x') + "\r\n";  // wraps, then the LF: two rows
  p.Shown(Bytes(wide), Length(wide));
  const std::string more = "a\r\nb\r\n";
  EXPECT_EQ(p.Fits(Bytes(more), Length(more)), 3u);  // "a" on row 3; row 4 is the prompt's
}

TEST(UefiPager, BackspacesAndCarriageReturnsStayOnTheirRow) {
  Pager p;
  p.Start(20, 3);
  const std::string progress = "evaluating ...\b\b\b   \b\b\bdone.\r\n";
  p.Shown(Bytes(progress), Length(progress));
  EXPECT_FALSE(p.Full());
  const std::string next = "x\r\n";
  p.Shown(Bytes(next), Length(next));
  EXPECT_TRUE(p.Full());
}

TEST(UefiPager, TheTableIsTheReportsLastParagraph) {
  const std::string report = "banner\r\n\r\nPhysical disk 0 :\r\n  Model : X\r\n\r\nDisk Where\r\n   0 IDE\r\n";
  EXPECT_EQ(report.substr(LastParagraph(Bytes(report), Length(report))), "Disk Where\r\n   0 IDE\r\n");
  const std::string trailing = "a\r\n\r\nb\r\n\r\n";  // a blank line at the very end is not a paragraph's start
  EXPECT_EQ(trailing.substr(LastParagraph(Bytes(trailing), Length(trailing))), "b\r\n\r\n");
  const std::string one = "only\r\n";
  EXPECT_EQ(LastParagraph(Bytes(one), Length(one)), 0u);
}

}  // namespace
