// The IDENTIFY DEVICE data (and the IDENTIFY PACKET DEVICE data, which
// shares its layout for the words below) decoded into plain values, each
// with the validity the drive declares for it. Pure: it reads a const block,
// prints nothing and keeps no state. Every number is taken from the block as
// read; only the texts are put in reading order, into the caller's Text.
#pragma once
#include <stdint.h>

#include "common/text.h"
#include "hw/ata.h"

// Word 0, general configuration.
inline constexpr uint16_t kIdGeneralNotAta = 0x8000;      // bit 15: not an ATA device
inline constexpr uint16_t kIdGeneralPacketMask = 0xC000;  // bits 15:14 = 10b: ATAPI
inline constexpr uint16_t kIdGeneralPacket = 0x8000;
inline constexpr uint16_t kIdGeneralRemovable = 0x0080;   // bit 7: removable media
inline constexpr uint16_t kIdGeneralCompactFlash = 0x848A;

enum class DeviceKind : uint8_t {
  kHardDisk,
  kRemovable,     // word 0 bit 7
  kCompactFlash,  // word 0 = 848Ah, or the CFA feature set in word 83
  kNonAta,        // word 0 bit 15 otherwise (ATAPI devices among them)
};

// Transfer modes: bit n of `supported` stands for mode n.
struct ModeSet {
  uint8_t supported;
  int8_t active;  // the selected mode, -1 when none is
};

enum class ChecksumState : uint8_t {
  kNotProvided,  // word 255's low byte is not the signature A5h
  kCorrect,      // the 512 bytes sum to 0 modulo 256
  kWrong,
};

// The feature sets of the extended report, one row each, in the order the
// report names them. Bit i of the feature masks below stands for row i.
struct FeatureRow {
  uint16_t word;          // where the drive says it supports the feature
  uint8_t bit;            // of `word`, and of `enabled_word`
  uint16_t enabled_word;  // where it says the feature is on; 0: no on/off shown
  const Message* name;
};
inline constexpr uint8_t kFeatureCount = 10;
extern const FeatureRow kFeatureRows[kFeatureCount];

struct DecodedIdentify {
  // Word 0.
  uint16_t general;
  uint8_t media_byte;      // its low byte
  uint8_t tolerance_byte;  // its high byte
  DeviceKind kind;
  bool packet_device;         // ATAPI: word 0 bits 15:14 = 10b
  uint8_t packet_type;        // ATAPI peripheral device type, word 0 bits 12:8
  uint8_t packet_bytes;       // ATAPI command packet, 12 or 16 bytes (word 0 bits 1:0)

  // The default geometry and the words the summary prints.
  uint16_t cylinders;         // word 1
  uint16_t heads;             // word 3
  uint16_t bytes_per_sector;  // word 5, unformatted
  uint16_t sectors;           // word 6, per track
  uint16_t buffer_units;      // word 21, 512-byte units

  // Current geometry, words 54-58, valid when word 53 bit 0.
  bool current_valid;
  uint16_t current_cylinders;
  uint16_t current_heads;
  uint16_t current_sectors;
  uint32_t current_capacity;  // sectors, words 57-58

  bool lba28_valid;        // word 49 bit 9
  uint32_t lba28_sectors;  // words 60-61

  bool command_sets_valid;  // words 82-84: word 83 bits 15:14 = 01b
  bool enabled_valid;       // words 85-87: word 87 bits 15:14 = 01b
  bool lba48_valid;         // word 83 bit 10, word 83 valid
  uint64_t lba48_sectors;   // words 100-103

  // Word 106 (valid when bits 15:14 = 01b) and words 117-118; 512 each
  // unless the drive says otherwise.
  bool sector_sizes_valid;
  uint64_t logical_sector_bytes;
  uint64_t physical_sector_bytes;

  // Sectors the user can address: LBA48, else LBA28, else the current CHS
  // total, else the default geometry, whichever is first present and non-zero.
  uint64_t user_sectors;

  uint16_t ata_major_versions;  // word 80 bits 1-14, 0 when word 80 is 0000h or FFFFh

  uint8_t pio_modes;    // bit n: PIO mode n; words 51 and 64
  // Words 63 and 88, none of their modes when word 49 bit 8 (DMA) is clear.
  ModeSet multiword_dma;  // word 63
  bool ultra_dma_valid;   // word 53 bit 2
  ModeSet ultra_dma;      // word 88

  uint16_t features_supported;  // bit i: the feature of kFeatureRows[i]
  uint16_t features_enabled;    // the same, when enabled_valid

  bool security_valid;  // word 128 bit 0
  bool security_enabled;
  bool security_locked;
  bool security_frozen;

  uint16_t rotation_rate;  // word 217 as read

  bool wwn_valid;     // word 87 valid and bit 8
  uint16_t wwn[4];    // words 108-111, 108 first

  ChecksumState checksum;
};

// Word 255 of a 512-byte block: the signature A5h in its low byte, and a
// high byte that makes the 512 bytes sum to 0 modulo 256. The device
// configuration overlay's data is checked the same way.
ChecksumState BlockChecksum(const IdentifyBlock& block);

// Decodes block into fields; never fails, whatever the block holds.
void DecodeIdentify(const IdentifyBlock& block, DecodedIdentify& fields);

// The drive's true size in bytes, user sectors x logical sector size, as
// the table and /X both show it; false when there is none to trust: no
// sectors, a logical sector the drive claims beyond 64 KiB (no drive has
// one), or a product beyond 64 bits (nonsense in the block).
bool TrueCapacityBytes(const DecodedIdentify& fields, uint64_t& bytes);

// The three text fields, as byte ranges of the block.
enum class IdentifyTextField : uint8_t {
  kSerial,    // bytes 18-39 (words 9-19: the range starts at word 9)
  kFirmware,  // bytes 46-53 (words 23-26)
  kModel,     // bytes 54-93 (words 27-46)
};

// The longest text the summary builds from one field.
inline constexpr uint8_t kIdentifyTextCapacity = 50;

// Builds the field's text into text: the block's bytes, with each pair
// exchanged when swap (ATA stores the first character of a pair in the high
// byte), then TrimDriveText. The block itself is left as it is.
void IdentifyText(const IdentifyBlock& block, IdentifyTextField field, bool swap, Text& text);

// Does the model text (words 27-46) hold a character other than padding
// (blanks, NUL, other codes up to 20h, FFh)?
bool ModelHasText(const IdentifyBlock& block);

// Did a drive answer IDENTIFY DEVICE with this block? A drive that answered
// leaves a non-zero byte 0, or names itself: some solid-state drives leave
// word 0 at zero (ATA-8 allows it). An absent drive's block reads all zeros.
bool DrivePresent(const IdentifyBlock& block);
