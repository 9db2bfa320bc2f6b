#include "sim/loader/structure_file.h"

#include <algorithm>
#include <string>

#include "sim/loader/bounded_file.h"
#include "sim/loader/identify_listing.h"
#include "sim/loader/load_error.h"
#include "sim/loader/sector_file.h"
#include "sim/loader/text_lines.h"

std::vector<uint8_t> LoadStructureFile(const std::filesystem::path& path, size_t size, const char* what,
                                       std::initializer_list<std::string_view> headers) {
  const std::string bytes = ReadBoundedFile(path, kMaxSectorFileBytes, what);
  std::vector<TextLine> lines = SplitTextLines(bytes);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text = lines[i].text;
    if (std::any_of(headers.begin(), headers.end(), [&](std::string_view h) { return text.starts_with(h); })) {
      lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      break;
    }
  }
  const bool listing =
      std::any_of(lines.begin(), lines.end(), [](const TextLine& l) { return IsListingLine(l.text); });
  if (!listing) {
    if (bytes.size() != size) {
      Fail(path, "holds neither " + std::to_string(size) + " bytes nor a listing of this program's (/L)");
    }
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
  std::vector<uint8_t> data = BytesOfListing(path, lines, size, "keep the one of this structure");
  data.resize(size, 0);
  return data;
}
