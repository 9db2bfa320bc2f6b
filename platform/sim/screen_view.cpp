#include "platform/sim/screen_view.h"

namespace {

constexpr char32_t kGlyphs[256] = {
#include "platform/sim/cp437_glyphs.inc"
};

constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Every glyph of the table lies in the Basic Multilingual Plane.
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t Cp437Glyph(uint8_t byte) { return kGlyphs[byte]; }

bool ConsoleActsOn(uint8_t byte) {
  return byte == kBell || byte == kBackspace || byte == kTab || byte == kLineFeed ||
         byte == kCarriageReturn;
}

void AppendScreenByte(uint8_t byte, std::string& out) {
  if (ConsoleActsOn(byte)) {
    out += static_cast<char>(byte);
  } else {
    AppendUtf8(kGlyphs[byte], out);
  }
}
