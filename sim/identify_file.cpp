#include "sim/identify_file.h"

#include <string>
#include <vector>

#include "sim/bounded_file.h"
#include "sim/identify_block.h"
#include "sim/identify_listing.h"
#include "sim/machine_file.h"
#include "sim/text_lines.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kBlockBytes = 512;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kDosEndOfFile = 0x1A;
constexpr std::string_view kWhiteSpace = " \t\v\f\r";

[[noreturn]] void Fail(const fs::path& file, const std::string& problem) {
  throw MachineFileError(file.string() + ": " + problem);
}

bool IsTextByte(unsigned char c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || (c >= 0x20 && c < 0x7F);
}

// The text without what editors put around it: the UTF-8 byte-order mark
// some put in front, and the end-of-file byte that DOS editors and COPY /A
// put at the end.
std::string_view WithoutMarks(std::string_view bytes) {
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
  if (!bytes.empty() && bytes.back() == kDosEndOfFile) bytes.remove_suffix(1);
  return bytes;
}

// hdparm prints "\n/dev/sda:\n" before the words of each device.
bool IsCaptureHeader(std::string_view line) {
  return line.size() >= 2 && line.front() == '/' && line.back() == ':' &&
         line.find_first_of(" \t") == std::string_view::npos;
}

bool IsHexWord(std::string_view token) {
  return token.size() >= 1 && token.size() <= 4 &&
         token.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

IdentifyWords FromHexText(const fs::path& path, const std::vector<TextLine>& lines) {
  IdentifyWords words{};
  size_t count = 0;
  bool words_seen = false;
  for (const TextLine& line : lines) {
    const bool blank = line.text.find_first_not_of(kWhiteSpace) == std::string_view::npos;
    if (!words_seen && (blank || IsCaptureHeader(line.text))) continue;
    words_seen = words_seen || !blank;
    for (size_t at = line.text.find_first_not_of(kWhiteSpace); at != std::string_view::npos;
         at = line.text.find_first_not_of(kWhiteSpace, at)) {
      const std::string_view token = line.text.substr(at, line.text.find_first_of(kWhiteSpace, at) - at);
      at += token.size();
      if (!IsHexWord(token)) {
        Fail(path, "line " + std::to_string(line.number) + ": word " + std::to_string(count) + " \"" +
                       std::string(token.substr(0, 16)) + "\" is not a hexadecimal word of 1 to 4 digits");
      }
      if (count < words.size()) {
        words[count] = static_cast<uint16_t>(std::stoul(std::string(token), nullptr, 16));
      }
      ++count;
    }
  }
  if (count != words.size()) {
    Fail(path, "text of " + std::to_string(count) + " hexadecimal words, expected 256");
  }
  return words;
}

// A file with a listing line is a listing; else a file holding a byte that
// cannot occur in a hexadecimal text is binary (of the wrong size, or it
// would not be read here); else it is hexadecimal text.
IdentifyWords FromText(const fs::path& path, std::string_view bytes) {
  const std::string_view text = WithoutMarks(bytes);
  const std::vector<TextLine> lines = SplitTextLines(text);
  for (const TextLine& line : lines) {
    if (IsListingLine(line.text)) return WordsOfListing(path, lines);
  }
  for (unsigned char c : text) {
    if (!IsTextByte(c)) {
      Fail(path, "binary identify block of " + std::to_string(bytes.size()) + " bytes, expected 512");
    }
  }
  return FromHexText(path, lines);
}

}  // namespace

IdentifyWords ParseIdentifyFile(const fs::path& path, std::string_view bytes) {
  if (bytes.size() == kBlockBytes) {
    // A block may hold nothing but bytes that text holds too, and a text
    // of short words may be 512 bytes long: the file is the block as it lay
    // in memory unless it reads as a text.
    try {
      return FromText(path, bytes);
    } catch (const MachineFileError&) {
      return WordsOfBlockBytes(reinterpret_cast<const uint8_t*>(bytes.data()));
    }
  }
  return FromText(path, bytes);
}

IdentifyWords LoadIdentifyFile(const fs::path& path) {
  return ParseIdentifyFile(path, ReadBoundedFile(path, kMaxIdentifyFileBytes, "an identify file"));
}
