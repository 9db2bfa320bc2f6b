#include "sim/loader/identify_listing.h"

#include <cstdio>
#include <string>

#include "common/hex_byte.h"
#include "common/listing_char.h"
#include "sim/ide/identify_block.h"
#include "sim/loader/load_error.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kBlockBytes = 512;
constexpr size_t kBytesPerLine = 16;
constexpr size_t kLines = kBlockBytes / kBytesPerLine;
// Where each part of a listing line begins, counted from 0: the offset's
// four digits, ":  ", 16 times "HH ", the three-blank gap, the characters.
constexpr size_t kOffsetDigits = 4;
constexpr size_t kFirstPair = 7;
constexpr size_t kGap = kFirstPair + 3 * kBytesPerLine;
constexpr size_t kFirstChar = kGap + 3;
constexpr size_t kLineLength = kFirstChar + kBytesPerLine;

struct ListingLine {
  uint16_t offset;
  uint8_t bytes[kBytesPerLine];
};

bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool IsHexDigit(char c) { return IsUpperHexDigit(c) || (c >= 'a' && c <= 'f'); }
uint8_t DigitValue(char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10); }

std::string Hex(unsigned value, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// Text between double quotes, built by appending: GCC 12 at -O3 warns
// falsely (-Wrestrict) on "\"" + string.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted += text;
  quoted += '"';
  return quoted;
}

// One character of a message's "found" or "due" side, in words when it
// does not show itself: a blank, a tab, a control code or a byte from 7Fh.
std::string Named(unsigned char c) {
  if (c == ' ') return "a blank";
  if (c == '\t') return "a tab";
  if (c < 0x21 || c > 0x7E) return "byte " + Hex(c, 2) + "h";
  return Quoted(std::string(1, static_cast<char>(c)));
}

// What stands in the line from `at`, `count` characters of it.
std::string Found(std::string_view line, size_t at, size_t count = 1) {
  if (at >= line.size()) return "the end of the line";
  const std::string_view found = line.substr(at, count);
  for (unsigned char c : found) {
    if (c < 0x21 || c > 0x7E) return Named(c);
  }
  return Quoted(found);
}

// The character the program shows for a byte, with the byte.
std::string Shown(uint8_t byte) {
  const uint8_t c = ListingChar(byte);
  if (c == ' ') return "a blank (byte 20h)";
  if (c > 0x7E) return "byte " + Hex(c, 2) + "h itself";
  return Named(c) + " (byte " + Hex(byte, 2) + "h)";
}

[[noreturn]] void Fail(const fs::path& path, const TextLine& line, const std::string& problem) {
  ::Fail(path, "line " + std::to_string(line.number) + ": " + problem);
}

[[noreturn]] void FailAt(const fs::path& path, const TextLine& line, size_t at,
                         const std::string& problem) {
  ::Fail(path, "line " + std::to_string(line.number) + ", column " + std::to_string(at + 1) +
                   ": " + problem);
}

// The whole line the listing writes for these bytes at this offset.
std::string WrittenLine(const ListingLine& parsed) {
  std::string line = Hex(parsed.offset, 4) + ":  ";
  for (uint8_t byte : parsed.bytes) {
    char pair[2];
    HexByte(byte, pair);
    line.append(pair, 2);
    line += ' ';
  }
  line += "   ";
  for (uint8_t byte : parsed.bytes) line += static_cast<char>(ListingChar(byte));
  return line;
}

ListingLine ParseListingLine(const fs::path& path, const TextLine& numbered) {
  const std::string_view line = numbered.text;
  ListingLine parsed{0, {}};
  for (size_t i = 0; i < kOffsetDigits; ++i) {
    if (!IsUpperHexDigit(line[i])) {
      FailAt(path, numbered, i,
             Found(line, i) + " where an uppercase hexadecimal digit of the offset is due");
    }
    parsed.offset = static_cast<uint16_t>(parsed.offset << 4 | DigitValue(line[i]));
  }
  for (size_t i = kOffsetDigits + 1; i < kFirstPair; ++i) {
    if (i >= line.size() || line[i] != ' ') {
      FailAt(path, numbered, i, Found(line, i) + " where a blank is due");
    }
  }
  for (size_t j = 0; j < kBytesPerLine; ++j) {
    const size_t at = kFirstPair + 3 * j;
    if (at + 2 > line.size() || !IsUpperHexDigit(line[at]) || !IsUpperHexDigit(line[at + 1])) {
      FailAt(path, numbered, at, Found(line, at, 2) + " where two uppercase hexadecimal digits are due");
    }
    parsed.bytes[j] = static_cast<uint8_t>(DigitValue(line[at]) << 4 | DigitValue(line[at + 1]));
  }
  // The rest is what the listing writes for these bytes: the blanks after
  // the pairs, the gap, and the characters, of which trailing blanks may
  // have been cut off.
  const std::string written = WrittenLine(parsed);
  for (size_t i = kFirstPair; i < kLineLength; ++i) {
    if (i < line.size() && line[i] == written[i]) continue;
    if (i >= line.size() && written.find_first_not_of(' ', i) == std::string::npos) break;
    if (i < kGap) FailAt(path, numbered, i, Found(line, i) + " where a blank is due");
    if (i < kFirstChar) FailAt(path, numbered, i, Found(line, i) + " where the three-blank gap is due");
    FailAt(path, numbered, i, Found(line, i) + " where " + Shown(parsed.bytes[i - kFirstChar]) + " is due");
  }
  if (line.size() > kLineLength) {
    FailAt(path, numbered, kLineLength, Found(line, kLineLength) + " after the characters column");
  }
  return parsed;
}

}  // namespace

bool IsListingLine(std::string_view line) {
  if (line.size() <= kOffsetDigits || line[kOffsetDigits] != ':') return false;
  for (size_t i = 0; i < kOffsetDigits; ++i) {
    if (!IsHexDigit(line[i])) return false;
  }
  return true;
}

std::vector<uint8_t> BytesOfListing(const fs::path& path, const std::vector<TextLine>& lines,
                                    size_t max_bytes, std::string_view keep_one) {
  std::vector<uint8_t> block;
  const size_t max_lines = max_bytes / kBytesPerLine;
  size_t count = 0;
  for (const TextLine& line : lines) {
    if (!IsListingLine(line.text)) continue;
    const ListingLine parsed = ParseListingLine(path, line);
    const std::string offset = Hex(parsed.offset, 4);
    if (parsed.offset == 0 && count != 0) {
      Fail(path, line, "a second listing begins: the file holds the listings of two drives; " + std::string(keep_one));
    }
    if (count == max_lines) {
      Fail(path, line, "offset " + offset + " after the last line of the block (" +
                           Hex(static_cast<unsigned>(max_bytes - kBytesPerLine), 4) + ")");
    }
    const size_t due = count * kBytesPerLine;
    if (parsed.offset != due) Fail(path, line, "offset " + offset + " where " + Hex(due, 4) + " is due");
    block.insert(block.end(), std::begin(parsed.bytes), std::end(parsed.bytes));
    ++count;
  }
  return block;
}

DriveSector WordsOfListing(const fs::path& path, const std::vector<TextLine>& lines) {
  const std::vector<uint8_t> bytes = BytesOfListing(path, lines, kBlockBytes, "keep one (/D0 or /D1 with /L512)");
  const size_t count = bytes.size() / kBytesPerLine;
  uint8_t block[kBlockBytes] = {};
  std::copy(bytes.begin(), bytes.end(), block);
  if (count != kLines) {
    throw MachineFileError(path.string() + ": listing of " + std::to_string(count * kBytesPerLine) +
                           " bytes; the whole block needs /L512");
  }
  return WordsOfBlockBytes(block);
}
