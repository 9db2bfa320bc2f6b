#include "sim/loader/sector_file.h"

#include <string>
#include <vector>

#include "sim/ide/identify_block.h"
#include "sim/loader/bounded_file.h"
#include "sim/loader/identify_listing.h"
#include "sim/loader/load_error.h"
#include "sim/loader/text_lines.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kBlockBytes = 512;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kDosEndOfFile = 0x1A;
constexpr std::string_view kWhiteSpace = " \t\v\f\r";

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

DriveSector FromHexText(const fs::path& path, const std::vector<TextLine>& lines) {
  DriveSector words{};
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

// The lines of the one listing asked for among the listings of a saved
// run. A listing starts at its offset-0000 line and belongs to the SMART
// header when the last line of text before it names SMART: the identify
// block is the one listing that follows no such header (two of them are
// two drives), the SMART sectors the first and the second that follow one.
std::vector<TextLine> LinesOfBlock(const fs::path& path, const std::vector<TextLine>& lines,
                                   SavedBlock block) {
  struct Run {
    bool smart;
    std::vector<TextLine> lines;
  };
  std::vector<Run> runs;
  bool after_smart_header = false;
  for (const TextLine& line : lines) {
    if (!IsListingLine(line.text)) {
      if (line.text.find_first_not_of(" \t") != std::string_view::npos) {
        after_smart_header = line.text.find("SMART") != std::string_view::npos;
      }
      continue;
    }
    if (runs.empty() || line.text.starts_with("0000:")) runs.push_back(Run{after_smart_header, {}});
    runs.back().lines.push_back(line);
  }
  std::vector<const Run*> identify, smart;
  for (const Run& run : runs) (run.smart ? smart : identify).push_back(&run);
  if (block == SavedBlock::kIdentify) {
    if (identify.size() > 1) {
      Fail(path, "line " + std::to_string(identify[1]->lines.front().number) +
                     ": a second listing begins: the file holds the listings of two drives; keep one "
                     "(/D0 or /D1 with /L512)");
    }
    if (identify.empty()) Fail(path, "holds no identify listing, only SMART sectors");
    return identify.front()->lines;
  }
  const size_t wanted = block == SavedBlock::kSmartData ? 0 : 1;
  if (smart.size() <= wanted) {
    Fail(path, std::string("holds no listing of the SMART ") + (wanted == 0 ? "data" : "thresholds") +
                   " sector (saved with /S /L512?)");
  }
  return smart[wanted]->lines;
}

// A file with a listing line is a listing; else a file holding a byte that
// cannot occur in a hexadecimal text is binary (of the wrong size, or it
// would not be read here); else it is hexadecimal text.
DriveSector FromText(const fs::path& path, std::string_view bytes, SavedBlock block) {
  const std::string_view text = WithoutMarks(bytes);
  const std::vector<TextLine> lines = SplitTextLines(text);
  for (const TextLine& line : lines) {
    if (IsListingLine(line.text)) return WordsOfListing(path, LinesOfBlock(path, lines, block));
  }
  for (unsigned char c : text) {
    if (!IsTextByte(c)) {
      Fail(path, "binary identify block of " + std::to_string(bytes.size()) + " bytes, expected 512");
    }
  }
  return FromHexText(path, lines);
}

}  // namespace

DriveSector ParseSectorFile(const fs::path& path, std::string_view bytes, SavedBlock block) {
  if (bytes.size() == kBlockBytes) {
    // A block may hold nothing but bytes that text holds too, and a text
    // of short words may be 512 bytes long: the file is the block as it lay
    // in memory unless it reads as a text.
    try {
      return FromText(path, bytes, block);
    } catch (const MachineFileError&) {
      return WordsOfBlockBytes(reinterpret_cast<const uint8_t*>(bytes.data()));
    }
  }
  return FromText(path, bytes, block);
}

DriveSector LoadSectorFile(const fs::path& path, SavedBlock block) {
  return ParseSectorFile(path, ReadBoundedFile(path, kMaxSectorFileBytes, "an identify file"),
                         block);
}
