// Building identify blocks for test machines from the fields a drive fills.
//
// ATA text fields (serial number, firmware revision, model) hold two
// characters per word with the first one in the HIGH byte, so a text read
// word by word into memory shows each pair exchanged.
#pragma once
#include <cstdint>
#include <string_view>

#include "sim/config/machine_config.h"

// Stores `text` in words [first, first + words), padded with blanks and cut
// to 2 * words characters.
void PutAtaText(DriveSector& block, unsigned first, unsigned words, std::string_view text);

struct IdentifyFields {
  uint16_t general = 0;         // word 0: general configuration
  uint16_t cylinders = 0;       // word 1
  uint16_t heads = 0;           // word 3
  uint16_t track_bytes = 0;     // word 4: unformatted bytes per track
  uint16_t sector_bytes = 0;    // word 5: unformatted bytes per sector
  uint16_t sectors = 0;         // word 6: sectors per track
  uint16_t vendor_word9 = 0;    // word 9
  std::string_view serial;      // words 10-19, 20 characters
  uint16_t buffer_type = 0;     // word 20
  uint16_t buffer_sectors = 0;  // word 21: buffer size in 512-byte sectors
  uint16_t ecc_bytes = 0;       // word 22
  std::string_view firmware;    // words 23-26, 8 characters
  std::string_view model;       // words 27-46, 40 characters
};

// Every word not named by a field is 0.
DriveSector BuildIdentifyBlock(const IdentifyFields& fields);

// The 256 words of a block as it lies in memory after the transfer: word k
// in bytes 2k and 2k + 1, low byte first.
DriveSector WordsOfBlockBytes(const uint8_t bytes[512]);
