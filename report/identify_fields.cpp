#include "report/identify_fields.h"

#include "common/text.h"
#include "common/wide_arith.h"
#include "messages/catalogue.h"

namespace {

// Word positions of the identify data.
constexpr uint16_t kWordGeneral = 0;
constexpr uint16_t kWordCylinders = 1;
constexpr uint16_t kWordHeads = 3;
constexpr uint16_t kWordBytesPerSector = 5;
constexpr uint16_t kWordSectors = 6;
constexpr uint16_t kWordBufferSize = 21;
constexpr uint16_t kWordCapabilities = 49;
constexpr uint16_t kWordPioTiming = 51;      // high byte: PIO mode 0-2
constexpr uint16_t kWordFieldValidity = 53;  // which of words 54-58, 64-70, 88 are valid
constexpr uint16_t kWordCurrentCylinders = 54;
constexpr uint16_t kWordCurrentHeads = 55;
constexpr uint16_t kWordCurrentSectors = 56;
constexpr uint16_t kWordCurrentCapacity = 57;  // 57-58
constexpr uint16_t kWordLba28Sectors = 60;     // 60-61
constexpr uint16_t kWordMultiwordDma = 63;
constexpr uint16_t kWordAdvancedPio = 64;
constexpr uint16_t kWordMajorVersion = 80;
constexpr uint16_t kWordCommandSet1 = 82;
constexpr uint16_t kWordCommandSet2 = 83;
constexpr uint16_t kWordCommandSet3 = 84;
constexpr uint16_t kWordEnabled1 = 85;
constexpr uint16_t kWordEnabled2 = 86;
constexpr uint16_t kWordEnabledDefault = 87;
constexpr uint16_t kWordUltraDma = 88;
constexpr uint16_t kWordLba48Sectors = 100;  // 100-103
constexpr uint16_t kWordSectorSizes = 106;
constexpr uint16_t kWordWorldWideName = 108;  // 108-111
constexpr uint16_t kWordLogicalSectorSize = 117;  // 117-118, in words
constexpr uint16_t kWordSecurity = 128;
constexpr uint16_t kWordDataSetManagement = 169;
constexpr uint16_t kWordRotationRate = 217;
constexpr uint16_t kWordIntegrity = 255;

// The text fields as byte ranges of the block, in the order of
// IdentifyTextField: serial number (words 9-19), firmware revision (words
// 23-26), model (words 27-46).
struct TextRange {
  uint16_t first_byte;
  uint16_t last_byte;
};
constexpr TextRange kTextRanges[] = {{18, 39}, {46, 53}, {54, 93}};

const TextRange& RangeOf(IdentifyTextField field) {
  return kTextRanges[static_cast<uint8_t>(field)];
}

// Words 83, 87 and 106 declare themselves valid with bits 15:14 = 01b.
constexpr uint16_t kValidityMask = 0xC000;
constexpr uint16_t kValidityPattern = 0x4000;

constexpr uint16_t kCapabilityDma = 1u << 8;           // word 49
constexpr uint16_t kCapabilityLba = 1u << 9;           // word 49
constexpr uint16_t kFieldsCurrentChs = 1u << 0;        // word 53: words 54-58
constexpr uint16_t kFieldsAdvancedModes = 1u << 1;     // word 53: words 64-70
constexpr uint16_t kFieldsUltraDma = 1u << 2;          // word 53: word 88
constexpr uint16_t kCommandSetCompactFlash = 1u << 2;  // word 83
constexpr uint16_t kCommandSetLba48 = 1u << 10;        // word 83
constexpr uint16_t kSectorSizeLogicalSet = 1u << 12;   // word 106
constexpr uint16_t kSectorSizeMultiple = 1u << 13;     // word 106: physical = 2^n logical
constexpr uint16_t kEnabledWorldWideName = 1u << 8;    // word 87
constexpr uint16_t kSecuritySupported = 1u << 0;       // word 128
constexpr uint16_t kSecurityEnabled = 1u << 1;
constexpr uint16_t kSecurityLocked = 1u << 2;
constexpr uint16_t kSecurityFrozen = 1u << 3;
constexpr uint8_t kIntegritySignature = 0xA5;  // word 255, low byte

constexpr uint16_t kDefaultSectorBytes = 512;
constexpr uint8_t kPioModesBasic = 0x07;  // modes 0, 1 and 2

bool Valid(uint16_t word) { return (word & kValidityMask) == kValidityPattern; }

uint32_t Dword(const IdentifyBlock& block, uint16_t first) {
  return static_cast<uint32_t>(block.words[first + 1]) << 16 | block.words[first];
}

// Supported modes from the low byte, the selected one from the high byte;
// a selection counts only when exactly one mode is selected.
ModeSet DecodeModes(uint16_t word, uint8_t mask) {
  ModeSet modes;
  modes.supported = static_cast<uint8_t>(word & mask);
  modes.active = -1;
  const uint8_t selected = static_cast<uint8_t>((word >> 8) & mask);
  for (uint8_t n = 0; n < 8; ++n) {
    if (selected == (1u << n)) modes.active = static_cast<int8_t>(n);
  }
  return modes;
}

DeviceKind Kind(uint16_t general, uint16_t command_set2, bool command_sets_valid) {
  // CompactFlash cards set bit 7 (removable) and often bit 15 too: either
  // sign of the CFA feature set comes first.
  if (general == kIdGeneralCompactFlash) return DeviceKind::kCompactFlash;
  if (command_sets_valid && (command_set2 & kCommandSetCompactFlash) != 0) {
    return DeviceKind::kCompactFlash;
  }
  if ((general & kIdGeneralNotAta) != 0) return DeviceKind::kNonAta;
  if ((general & kIdGeneralRemovable) != 0) return DeviceKind::kRemovable;
  return DeviceKind::kHardDisk;
}

void DecodeSectorSizes(const IdentifyBlock& block, DecodedIdentify& f) {
  const uint16_t sizes = block.words[kWordSectorSizes];
  f.sector_sizes_valid = Valid(sizes);
  f.logical_sector_bytes = kDefaultSectorBytes;
  if (f.sector_sizes_valid && (sizes & kSectorSizeLogicalSet) != 0) {
    // Words 117-118 count 16-bit words; a drive that sets the bit but leaves
    // the count at 0 keeps the default size.
    const uint32_t logical_words = Dword(block, kWordLogicalSectorSize);
    if (logical_words != 0) f.logical_sector_bytes = static_cast<uint64_t>(logical_words) * 2;
  }
  f.physical_sector_bytes = f.logical_sector_bytes;
  if (f.sector_sizes_valid && (sizes & kSectorSizeMultiple) != 0) {
    f.physical_sector_bytes = f.logical_sector_bytes << (sizes & 0x000F);
  }
}

void DecodeTransferModes(const IdentifyBlock& block, DecodedIdentify& f) {
  const uint16_t validity = block.words[kWordFieldValidity];
  // Word 51's high byte names the highest of PIO modes 0-2; the modes
  // below it come with it. Word 64 adds modes 3 and 4, and a drive capable
  // of either is capable of 0-2 as well, whatever word 51 says.
  uint8_t top = static_cast<uint8_t>(block.words[kWordPioTiming] >> 8);
  if (top > 2) top = 2;
  f.pio_modes = static_cast<uint8_t>((1u << (top + 1)) - 1);
  const uint8_t advanced = static_cast<uint8_t>(block.words[kWordAdvancedPio] & 0x03);
  if ((validity & kFieldsAdvancedModes) != 0 && advanced != 0) {
    f.pio_modes = static_cast<uint8_t>(kPioModesBasic | advanced << 3);
  }
  f.ultra_dma_valid = (validity & kFieldsUltraDma) != 0;
  // Without word 49's DMA bit the mode words say nothing: no mode at all.
  const bool dma = (block.words[kWordCapabilities] & kCapabilityDma) != 0;
  f.multiword_dma = DecodeModes(dma ? block.words[kWordMultiwordDma] : 0, 0x07);
  f.ultra_dma = DecodeModes(dma ? block.words[kWordUltraDma] : 0, 0x7F);
}

void DecodeFeatures(const IdentifyBlock& block, DecodedIdentify& f) {
  f.features_supported = 0;
  f.features_enabled = 0;
  for (uint8_t i = 0; i < kFeatureCount; ++i) {
    const FeatureRow& row = kFeatureRows[i];
    const uint16_t bit = static_cast<uint16_t>(1u << row.bit);
    const uint16_t mask = static_cast<uint16_t>(1u << i);
    // Words 82-84 say something only when word 83 declares them valid;
    // word 169 stands on its own.
    const bool command_set_word = row.word >= kWordCommandSet1 && row.word <= kWordCommandSet3;
    if ((f.command_sets_valid || !command_set_word) && (block.words[row.word] & bit) != 0) {
      f.features_supported |= mask;
    }
    if (f.enabled_valid && row.enabled_word != 0 && (block.words[row.enabled_word] & bit) != 0) {
      f.features_enabled |= mask;
    }
  }
}


}  // namespace

// Words 85 and 86 mirror words 82 and 83 bit for bit, saying which of the
// features are on; power management and TRIM have no enable bit.
const FeatureRow kFeatureRows[kFeatureCount] = {
    {kWordCommandSet1, 0, kWordEnabled1, &MsgFeatureSmart},
    {kWordCommandSet1, 1, kWordEnabled1, &MsgFeatureSecurity},
    {kWordCommandSet1, 3, 0, &MsgFeaturePowerManagement},
    {kWordCommandSet1, 5, kWordEnabled1, &MsgFeatureWriteCache},
    {kWordCommandSet1, 6, kWordEnabled1, &MsgFeatureLookAhead},
    {kWordCommandSet1, 10, kWordEnabled1, &MsgFeatureHostProtectedArea},
    {kWordCommandSet2, 3, kWordEnabled2, &MsgFeatureApm},
    {kWordCommandSet2, 9, kWordEnabled2, &MsgFeatureAam},
    {kWordCommandSet2, 10, kWordEnabled2, &MsgFeatureLba48},
    {kWordDataSetManagement, 0, 0, &MsgFeatureTrim},  // TRIM supported
};

bool TrueCapacityBytes(const DecodedIdentify& f, uint64_t& bytes) {
  if (f.user_sectors == 0 || f.logical_sector_bytes > 0x10000) return false;
  const U128 product = MultiplyWide(f.user_sectors, f.logical_sector_bytes);
  bytes = product.low;
  return product.high == 0;
}

void DecodeIdentify(const IdentifyBlock& block, DecodedIdentify& f) {
  const uint16_t general = block.words[kWordGeneral];
  f.general = general;
  f.media_byte = static_cast<uint8_t>(general);
  f.tolerance_byte = static_cast<uint8_t>(general >> 8);
  f.packet_device = (general & kIdGeneralPacketMask) == kIdGeneralPacket;
  f.packet_type = static_cast<uint8_t>((general >> 8) & 0x1F);
  const uint8_t packet_size = static_cast<uint8_t>(general & 0x03);
  f.packet_bytes = packet_size == 0 ? 12 : packet_size == 1 ? 16 : 0;

  f.cylinders = block.words[kWordCylinders];
  f.heads = block.words[kWordHeads];
  f.bytes_per_sector = block.words[kWordBytesPerSector];
  f.sectors = block.words[kWordSectors];
  f.buffer_units = block.words[kWordBufferSize];

  f.current_valid = (block.words[kWordFieldValidity] & kFieldsCurrentChs) != 0;
  f.current_cylinders = block.words[kWordCurrentCylinders];
  f.current_heads = block.words[kWordCurrentHeads];
  f.current_sectors = block.words[kWordCurrentSectors];
  f.current_capacity = Dword(block, kWordCurrentCapacity);

  f.lba28_valid = (block.words[kWordCapabilities] & kCapabilityLba) != 0;
  f.lba28_sectors = Dword(block, kWordLba28Sectors);

  const uint16_t command_set2 = block.words[kWordCommandSet2];
  f.command_sets_valid = Valid(command_set2);
  f.enabled_valid = Valid(block.words[kWordEnabledDefault]);
  f.kind = Kind(general, command_set2, f.command_sets_valid);
  f.lba48_valid = f.command_sets_valid && (command_set2 & kCommandSetLba48) != 0;
  f.lba48_sectors = static_cast<uint64_t>(Dword(block, kWordLba48Sectors + 2)) << 32 |
                    Dword(block, kWordLba48Sectors);

  DecodeSectorSizes(block, f);

  if (f.lba48_valid && f.lba48_sectors != 0) {
    f.user_sectors = f.lba48_sectors;
  } else if (f.lba28_valid && f.lba28_sectors != 0) {
    f.user_sectors = f.lba28_sectors;
  } else if (f.current_valid && f.current_capacity != 0) {
    f.user_sectors = f.current_capacity;
  } else {
    f.user_sectors = static_cast<uint64_t>(static_cast<uint32_t>(f.cylinders) * f.heads) * f.sectors;
  }

  const uint16_t versions = block.words[kWordMajorVersion];
  f.ata_major_versions =
      (versions == 0x0000 || versions == 0xFFFF) ? 0 : static_cast<uint16_t>(versions & 0x7FFE);

  DecodeTransferModes(block, f);
  DecodeFeatures(block, f);

  const uint16_t security = block.words[kWordSecurity];
  f.security_valid = (security & kSecuritySupported) != 0;
  f.security_enabled = (security & kSecurityEnabled) != 0;
  f.security_locked = (security & kSecurityLocked) != 0;
  f.security_frozen = (security & kSecurityFrozen) != 0;

  f.rotation_rate = block.words[kWordRotationRate];

  f.wwn_valid = f.enabled_valid && (block.words[kWordEnabledDefault] & kEnabledWorldWideName) != 0;
  for (uint8_t i = 0; i < 4; ++i) f.wwn[i] = block.words[kWordWorldWideName + i];

  f.checksum = BlockChecksum(block);
}

void IdentifyText(const IdentifyBlock& block, IdentifyTextField field, bool swap, Text& text) {
  const TextRange& range = RangeOf(field);
  TextClear(text);
  for (uint16_t i = range.first_byte; i <= range.last_byte; ++i) {
    // Every field starts on a word, so the pair partner of byte i is i ^ 1.
    TextAppend(text, IdentifyByte(block, swap ? static_cast<uint16_t>(i ^ 1) : i),
               kIdentifyTextCapacity);
  }
  TrimDriveText(text);
}

bool ModelHasText(const IdentifyBlock& block) {
  const TextRange& model = RangeOf(IdentifyTextField::kModel);
  for (uint16_t i = model.first_byte; i <= model.last_byte; ++i) {
    // Padding (blanks, NUL, FFh) is no text.
    const uint8_t c = IdentifyByte(block, i);
    if (c > kBlank && c != 0xFF) return true;
  }
  return false;
}

bool DrivePresent(const IdentifyBlock& block) {
  return IdentifyByte(block, 0) != 0 || ModelHasText(block);
}

ChecksumState BlockChecksum(const IdentifyBlock& block) {
  if (static_cast<uint8_t>(block.words[kWordIntegrity]) != kIntegritySignature) {
    return ChecksumState::kNotProvided;
  }
  uint8_t sum = 0;
  for (uint16_t k = 0; k < kIdentifyWords; ++k) {
    sum = static_cast<uint8_t>(sum + (block.words[k] & 0xFF) + (block.words[k] >> 8));
  }
  return sum == 0 ? ChecksumState::kCorrect : ChecksumState::kWrong;
}
