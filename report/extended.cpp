// The extended identification (/X): what a drive made after the mid-1990s
// says about itself beyond the summary's CHS words. Every line prints from
// the decoded fields; a line whose subject the drive does not report is
// left out.
#include "common/wide_arith.h"
#include "messages/catalogue.h"
#include "report/extended_lines.h"
#include "report/identify_fields.h"
#include "report/sections.h"
#include "report/value_line.h"

namespace {

void PrintDeviceType(const DecodedIdentify& f) {
  ValueLine line(MsgDeviceType);
  switch (f.kind) {
    case DeviceKind::kHardDisk:
      line.Item(MsgHardDisk);
      break;
    case DeviceKind::kRemovable:
      line.Item(MsgRemovableDisk);
      break;
    case DeviceKind::kCompactFlash:
      line.Item(MsgCompactFlash);
      break;
    case DeviceKind::kNonAta:
      line.Item(HexItem(MsgNonAtaOpen, f.general, MsgNonAtaClose));
      break;
  }
  line.Close();
}

// Bytes = user sectors x logical sector size, by the table's rule: a size
// not to be trusted leaves the line out.
void PrintCapacity(const DecodedIdentify& f) {
  uint64_t bytes;
  if (!TrueCapacityBytes(f, bytes)) return;
  ValueLine(MsgCapacity)
      .Item(ItemText().Decimal(bytes).Put(MsgBytesOpen).Size(bytes).Put(MsgClose))
      .Number(f.logical_sector_bytes, MsgBytesPerSector)
      .Close();
}

void PrintSectorSize(const DecodedIdentify& f) {
  ValueLine(MsgSectorSize)
      .Number(f.logical_sector_bytes, MsgBytesLogical)
      .Number(f.physical_sector_bytes, MsgBytesPhysical)
      .Close();
}

void PrintCurrentGeometry(const DecodedIdentify& f) {
  if (!f.current_valid) return;
  ValueLine(MsgCurrentGeometry)
      .Item(ItemText()
                .Decimal(f.current_cylinders)
                .Put(MsgCylinders)
                .Decimal(f.current_heads)
                .Put(MsgHeads)
                .Decimal(f.current_sectors)
                .Put(MsgSectors))
      .Close();
}

void PrintBuffer(const DecodedIdentify& f) {
  if (f.buffer_units == 0) return;
  ValueLine(MsgBuffer).Number(f.buffer_units >> 1, MsgKilobytes).Close();  // 512-byte units
}

// The numbers of the set bits of mask, ascending, blank-separated.
void PutBitNumbers(ValueLine& line, uint16_t mask) {
  for (uint8_t n = 0; n < 16; ++n) {
    if ((mask & (1u << n)) != 0) line.Number(n, ItemJoin::kBlank);
  }
}

void PrintAtaVersions(const DecodedIdentify& f) {
  if (f.ata_major_versions == 0) return;
  ValueLine line(MsgAtaVersions);
  PutBitNumbers(line, f.ata_major_versions);
  line.Close();
}

void PrintPioModes(const DecodedIdentify& f) {
  ValueLine line(MsgPioModes);
  PutBitNumbers(line, f.pio_modes);
  line.Close();
}

void PrintModes(const Message& label, const ModeSet& modes) {
  ValueLine line(label);
  if (modes.supported == 0) {
    line.Item(MsgNoMode);
  } else {
    PutBitNumbers(line, modes.supported);
  }
  if (modes.active >= 0) {
    const uint8_t active = static_cast<uint8_t>(modes.active);
    line.Item(ItemText().Put(MsgModeActiveOpen).Decimal(active).Put(MsgModeActiveClose));
  }
  line.Close();
}

void PrintFeatures(const DecodedIdentify& f) {
  if (f.features_supported == 0) return;
  ValueLine line(MsgFeatures);
  for (uint8_t i = 0; i < kFeatureCount; ++i) {
    const uint16_t bit = static_cast<uint16_t>(1u << i);
    if ((f.features_supported & bit) == 0) continue;
    const FeatureRow& row = kFeatureRows[i];
    ItemText item;
    item.Put(*row.name);
    if (f.enabled_valid && row.enabled_word != 0) {
      item.Put((f.features_enabled & bit) != 0 ? MsgFeatureOn : MsgFeatureOff);
    }
    line.Item(item);
  }
  line.Close();
}

void PrintSecurity(const DecodedIdentify& f) {
  if (!f.security_valid) return;
  ValueLine(MsgSecurity)
      .Item(f.security_enabled ? MsgSecurityEnabled : MsgSecurityNotEnabled)
      .Item(f.security_locked ? MsgSecurityLocked : MsgSecurityNotLocked)
      .Item(f.security_frozen ? MsgSecurityFrozen : MsgSecurityNotFrozen)
      .Close();
}

// Word 217: 1 for a device that does not rotate, 0401h-FFFEh a nominal
// rate in rpm; 0 (not reported) and the reserved values leave the line out.
constexpr uint16_t kRotationNone = 0x0001;
constexpr uint16_t kRotationFirstRate = 0x0401;
constexpr uint16_t kRotationLastRate = 0xFFFE;

void PrintNominalSpeed(const DecodedIdentify& f) {
  if (f.rotation_rate == kRotationNone) {
    ValueLine(MsgNominalSpeed).Item(MsgSolidState).Close();
  } else if (f.rotation_rate >= kRotationFirstRate && f.rotation_rate <= kRotationLastRate) {
    ValueLine(MsgNominalSpeed).Number(f.rotation_rate, MsgRpm).Close();
  }
}

void PrintWorldWideName(const DecodedIdentify& f) {
  if (!f.wwn_valid) return;
  ItemText item;
  for (uint16_t word : f.wwn) item.HexWord(word);
  ValueLine(MsgWorldWideName).Item(item).Close();
}

}  // namespace

void PrintVersionAndModeLines(const DecodedIdentify& f) {
  PrintAtaVersions(f);
  PrintPioModes(f);
  PrintModes(MsgMultiwordDma, f.multiword_dma);
  if (f.ultra_dma_valid) PrintModes(MsgUltraDma, f.ultra_dma);
}

void PrintChecksum(const DecodedIdentify& f) {
  const Message& value = f.checksum == ChecksumState::kCorrect ? MsgChecksumCorrect
                         : f.checksum == ChecksumState::kWrong ? MsgChecksumWrong
                                                               : MsgChecksumAbsent;
  ValueLine(MsgChecksum).Item(value).Close();
}

void ReportExtended(const IdentifyBlock& block) {
  DecodedIdentify f;
  DecodeIdentify(block, f);
  PrintDeviceType(f);
  if (f.lba28_valid) ValueLine(MsgLba28Sectors).Number(f.lba28_sectors).Close();
  if (f.lba48_valid) ValueLine(MsgLba48Sectors).Number(f.lba48_sectors).Close();
  PrintCapacity(f);
  PrintSectorSize(f);
  PrintCurrentGeometry(f);
  PrintBuffer(f);
  PrintVersionAndModeLines(f);
  PrintFeatures(f);
  PrintSecurity(f);
  PrintNominalSpeed(f);
  PrintWorldWideName(f);
  PrintChecksum(f);
}
