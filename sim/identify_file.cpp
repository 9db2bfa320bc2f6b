#include "sim/identify_file.h"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sim/bounded_file.h"
#include "sim/machine_file.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kBlockBytes = 512;
constexpr size_t kListingBytesPerLine = 16;
constexpr size_t kListingLines = kBlockBytes / kListingBytesPerLine;

[[noreturn]] void Fail(const fs::path& file, const std::string& problem) {
  throw MachineFileError(file.string() + ": " + problem);
}

bool IsTextByte(unsigned char c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || (c >= 0x20 && c < 0x7F);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two uppercase hexadecimal digits at `at`, as the listing writes them.
std::optional<uint8_t> HexPair(std::string_view line, size_t at) {
  if (at + 2 > line.size()) return std::nullopt;
  const int high = HexDigit(line[at]), low = HexDigit(line[at + 1]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<uint8_t>(high << 4 | low);
}

std::vector<std::string_view> Lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// One line of the listing: "OOOO:  " and 16 times "HH ", then the
// characters. The offset and the 16 bytes, or nothing for any other line.
struct ListingLine {
  uint16_t offset;
  uint8_t bytes[kListingBytesPerLine];
};

std::optional<ListingLine> ParseListingLine(std::string_view line) {
  const auto high = HexPair(line, 0), low = HexPair(line, 2);
  if (!high || !low || line.substr(4, 3) != ":  ") return std::nullopt;
  ListingLine parsed{static_cast<uint16_t>(*high << 8 | *low), {}};
  for (size_t j = 0; j < kListingBytesPerLine; ++j) {
    const size_t at = 7 + 3 * j;
    const auto byte = HexPair(line, at);
    if (!byte || at + 2 >= line.size() || line[at + 2] != ' ') return std::nullopt;
    parsed.bytes[j] = *byte;
  }
  return parsed;
}

IdentifyWords WordsOfBlock(const uint8_t* block) {
  IdentifyWords words{};
  for (size_t k = 0; k < words.size(); ++k) {
    words[k] = static_cast<uint16_t>(block[2 * k] | block[2 * k + 1] << 8);
  }
  return words;
}

// The lines of one listing, from offset 0000 on.
struct ListingRun {
  bool smart;  // it follows a header line that names SMART
  std::vector<ListingLine> lines;
};

IdentifyWords FromListing(const fs::path& path, const std::vector<ListingLine>& lines) {
  uint8_t block[kBlockBytes] = {};
  size_t count = 0;
  for (const ListingLine& line : lines) {
    const size_t expected = count * kListingBytesPerLine;
    if (count == kListingLines || line.offset != expected) {
      Fail(path, "listing line at offset " + std::to_string(line.offset) + " where offset " +
                     std::to_string(expected) + " was due");
    }
    std::copy(std::begin(line.bytes), std::end(line.bytes), block + expected);
    ++count;
  }
  if (count != kListingLines) {
    Fail(path, "listing of " + std::to_string(count * kListingBytesPerLine) +
                   " bytes; the whole block needs /L512");
  }
  return WordsOfBlock(block);
}

// Picks the asked block among the listings of a saved run: the identify
// block is the one listing that follows no SMART header (two of them are
// two drives), the SMART sectors the first and second that follow one.
IdentifyWords FromListings(const fs::path& path, const std::vector<ListingRun>& runs, SavedBlock block) {
  std::vector<const ListingRun*> identify, smart;
  for (const ListingRun& run : runs) (run.smart ? smart : identify).push_back(&run);
  if (identify.size() > 1) {
    Fail(path, "holds the listings of two drives; keep one (/D0 or /D1 with /L512)");
  }
  if (block == SavedBlock::kIdentify) {
    if (identify.empty()) Fail(path, "holds no identify listing, only SMART sectors");
    return FromListing(path, identify.front()->lines);
  }
  const size_t wanted = block == SavedBlock::kSmartData ? 0 : 1;
  if (smart.size() <= wanted) {
    Fail(path, std::string("holds no listing of the SMART ") +
                   (wanted == 0 ? "data" : "thresholds") + " sector (saved with /S /L512?)");
  }
  return FromListing(path, smart[wanted]->lines);
}

// hdparm prints "\n/dev/sda:\n" before the words of each device.
bool IsCaptureHeader(std::string_view line) {
  return line.size() >= 2 && line.front() == '/' && line.back() == ':' &&
         line.find_first_of(" \t") == std::string_view::npos;
}

IdentifyWords FromHexText(const fs::path& path, std::string_view bytes) {
  std::string words_text;
  bool words_seen = false;
  for (std::string_view line : Lines(bytes)) {
    const bool blank = line.find_first_not_of(" \t\v\f") == std::string_view::npos;
    if (!words_seen && (blank || IsCaptureHeader(line))) continue;
    words_seen = words_seen || !blank;
    words_text.append(line);
    words_text += '\n';
  }
  IdentifyWords words{};
  std::istringstream in(words_text);
  std::string token;
  size_t count = 0;
  while (in >> token) {
    const bool hex = token.size() >= 1 && token.size() <= 4 &&
                     token.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    if (!hex) {
      Fail(path, "word " + std::to_string(count) + " \"" + token.substr(0, 16) +
                     "\" is not a hexadecimal word of 1 to 4 digits");
    }
    if (count < words.size()) words[count] = static_cast<uint16_t>(std::stoul(token, nullptr, 16));
    ++count;
  }
  if (count != words.size()) {
    Fail(path, "text of " + std::to_string(count) + " hexadecimal words, expected 256");
  }
  return words;
}

}  // namespace

IdentifyWords ParseIdentifyFile(const fs::path& path, std::string_view bytes, SavedBlock block) {
  std::vector<ListingRun> runs;
  bool after_smart_header = false;
  for (std::string_view line : Lines(bytes)) {
    const auto parsed = ParseListingLine(line);
    if (!parsed) {
      // The last line of text before a listing tells what it lists.
      if (line.find_first_not_of(" \t") != std::string_view::npos) {
        after_smart_header = line.find("SMART") != std::string_view::npos;
      }
      continue;
    }
    if (runs.empty() || parsed->offset == 0) runs.push_back(ListingRun{after_smart_header, {}});
    runs.back().lines.push_back(*parsed);
  }
  if (!runs.empty()) return FromListings(path, runs, block);
  for (unsigned char c : bytes) {
    if (IsTextByte(c)) continue;
    if (bytes.size() != kBlockBytes) {
      Fail(path, "binary identify block of " + std::to_string(bytes.size()) + " bytes, expected 512");
    }
    return WordsOfBlock(reinterpret_cast<const uint8_t*>(bytes.data()));
  }
  return FromHexText(path, bytes);
}

IdentifyWords LoadIdentifyFile(const fs::path& path, SavedBlock block) {
  return ParseIdentifyFile(path, ReadBoundedFile(path, kMaxIdentifyFileBytes, "an identify file"),
                           block);
}
