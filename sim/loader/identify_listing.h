// This program's own listing of the whole identify block (/L512) read back:
// the 32 lines "0000:  5A 04 ..." to "01F0:  ...", in either language, the
// other lines of the run (banner, heading, empty lines) skipped.
//
// A listing line is taken only in the exact shape the listing writes: the
// offset, ":  ", 16 pairs of uppercase hexadecimal digits each followed by
// a blank, a gap of three blanks and the 16 characters the program shows for
// those bytes. A line damaged by hand or in a transfer (a pair inserted or
// lost, a tab, a wrong character) is refused instead of shifting the words
// after it. Trailing blanks cut off by an editor or a copy from the screen
// are the one change accepted.
#pragma once
#include <filesystem>
#include <string_view>
#include <vector>

#include "sim/config/machine_config.h"
#include "sim/loader/text_lines.h"

// Does the line begin as a listing line does: four hexadecimal digits and a
// colon? Such a line must then be a whole, exact listing line.
bool IsListingLine(std::string_view line);

// The bytes of the listing lines among `lines`, in order from offset 0000,
// at most `max_bytes` (a multiple of 16) of them; `path` names the file in
// messages, `keep_one` says how to keep one of two listings ("keep one (/D0
// or /D1 with /L512)"). Throws MachineFileError naming the line and what is
// wrong on it.
std::vector<uint8_t> BytesOfListing(const std::filesystem::path& path, const std::vector<TextLine>& lines,
                                    size_t max_bytes, std::string_view keep_one);

// The block of the listing lines among `lines`; `path` names the file in
// messages. Throws MachineFileError naming the line and what is wrong on it.
DriveSector WordsOfListing(const std::filesystem::path& path, const std::vector<TextLine>& lines);
