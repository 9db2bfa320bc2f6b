// The terminal as a DOS screen: glyphs of code page 437 in UTF-8, and the
// count of program bytes the console reports back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/sim/console_sink.h"
#include "platform/sim/screen_view.h"

namespace {

std::string Screen(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) AppendScreenByte(c, out);
  return out;
}

TEST(ScreenView, FrenchLettersAndTheDegreeSignAreTheirGlyphs) {
  // "Identification termin\x82e." and "Erreur n\xF8" as the screen shows them.
  EXPECT_EQ(Screen("termin\x82" "e. n\xF8 \x85 \x88 \x8A \x93"), "terminée. n° à ê è ô");
}

TEST(ScreenView, ConsoleActsOnBellBackspaceTabAndLineEnds) {
  EXPECT_EQ(Screen("a\a\b\t\n\r"), "a\a\b\t\n\r");
}

TEST(ScreenView, EveryOtherByteIsAGlyphAndNeverAControlCode) {
  for (unsigned b = 0; b < 256; ++b) {
    if (ConsoleActsOn(static_cast<uint8_t>(b))) continue;
    const char32_t glyph = Cp437Glyph(static_cast<uint8_t>(b));
    // C0 and C1 controls and DEL are what a terminal would act on.
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << "byte " << b;
  }
  EXPECT_EQ(Screen(std::string("\x1B[2J", 4)), "\u2190[2J") << "ESC is a left arrow";
  EXPECT_EQ(Screen(std::string("\0\x7F\xFF\x01", 4)), " \u2302\u00A0\u263A");
  EXPECT_EQ(Screen("\xC9\xCD\xBB\xB0\xDB"), "╔═╗░█");
}

TEST(ScreenView, PrintableAsciiStaysAsItIs) {
  std::string ascii;
  for (char c = 0x20; c < 0x7F; ++c) ascii += c;
  EXPECT_EQ(Screen(ascii), ascii);
}

// A pipe stands in for the terminal: what comes out is UTF-8, what the
// console reports is the count of the program's bytes.
TEST(ScreenView, ConsoleReportsTheProgramsBytesNotTheTerminals) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FdConsole console(fds[1], OutputView::kScreen);
  const uint8_t text[] = {'n', 0xF8, 0x1B, '\r', '\n'};
  uint16_t written = 0;
  EXPECT_EQ(console.Write(text, sizeof text, &written), 0);
  EXPECT_EQ(written, sizeof text);
  console.PutChar(0x82);
  close(fds[1]);
  char got[32];
  const ssize_t n = read(fds[0], got, sizeof got);
  close(fds[0]);
  EXPECT_EQ(std::string(got, n > 0 ? n : 0), "n°←\r\né");
}

TEST(ScreenView, RawViewPassesEveryByte) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FdConsole console(fds[1]);
  const uint8_t text[] = {'n', 0xF8, 0x1B, 0x00};
  uint16_t written = 0;
  EXPECT_EQ(console.Write(text, sizeof text, &written), 0);
  EXPECT_EQ(written, sizeof text);
  close(fds[1]);
  char got[8];
  const ssize_t n = read(fds[0], got, sizeof got);
  close(fds[0]);
  EXPECT_EQ(std::string(got, n > 0 ? n : 0), std::string("n\xF8\x1B\0", 4));
}

}  // namespace
