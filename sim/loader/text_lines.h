// A text file cut into lines, each with its number, so that a message can
// say which line is at fault. Lines end with LF or CR LF, as saved on Linux
// or on DOS; the line end is not part of the line.
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

struct TextLine {
  std::string_view text;
  size_t number;  // from 1, as an editor counts
};

std::vector<TextLine> SplitTextLines(std::string_view text);
