// Identify files: the 256 words a drive answers to IDENTIFY DEVICE (or one
// of its SMART sectors), in one of the forms a user has at hand:
//
// - the 512-byte block as it lies in memory after the transfer (word k in
//   bytes 2k, 2k+1, low byte first);
// - a text of 256 hexadecimal words of 1 to 4 digits separated by white
//   space, word 0 first, as `hdparm --Istdout` prints it: blank lines and a
//   "/dev/sda:" header line before the words are skipped;
// - this program's own listing of the whole block (/L512), in either
//   language, as saved on DOS (CR LF) or on Linux, banner and all: the
//   lines "0000:  5A 04 ..." to "01F0:  ..." are read, the rest skipped
//   (sim/identify_listing.h). With /S the listing goes on with the SMART
//   data and thresholds sectors, each after a header line naming SMART: the
//   same file then gives the identify block and both sectors, each picked
//   by its place (SavedBlock).
//
// A text may begin with a UTF-8 byte-order mark and end with DOS's
// end-of-file byte (1Ah), as editors leave them. A file with a listing line
// is a listing; else a file holding a byte that cannot occur in a
// hexadecimal text (a control code other than white space, or a byte from
// 7Fh up) is binary; else it is hexadecimal text. A file of 512 bytes is
// binary unless it reads as a text. Every error names the file, and the
// line where there is one.
#pragma once
#include <filesystem>
#include <string_view>

#include "sim/config/machine_config.h"

// The largest identify file read; a real one is a few kilobytes at most.
inline constexpr size_t kMaxSectorFileBytes = 64 * 1024;

// Which block of a saved listing a file is read for. A file in another
// form (binary or hexadecimal words) gives its one block whatever is asked;
// from a listing, a SMART sector is taken only after a SMART header line.
enum class SavedBlock : uint8_t {
  kIdentify,         // the listing that follows no SMART header
  kSmartData,        // the first listing after a SMART header
  kSmartThresholds,  // the second
};

// Reads and decodes an identify file, or a SMART sector in the same forms.
// Throws MachineFileError.
DriveSector LoadSectorFile(const std::filesystem::path& path,
                           SavedBlock block = SavedBlock::kIdentify);

// Decodes the bytes of an identify file; `path` only names it in messages.
DriveSector ParseSectorFile(const std::filesystem::path& path, std::string_view bytes,
                            SavedBlock block = SavedBlock::kIdentify);
