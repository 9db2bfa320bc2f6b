// The capacity a drive hides from the BIOS (/X), read only: its native
// maximum when it has the host protected area feature, and what its device
// configuration overlay allows when it has one. A drive that refuses either
// command gets no line for it: a refusal says nothing about the drive.
#include "hw/capacity.h"
#include "hw/shared_buffers.h"
#include "messages/catalogue.h"
#include "report/identify_fields.h"
#include "report/sections.h"
#include "report/value_line.h"

namespace {
constexpr uint16_t kWordCommandSet2 = 83;
constexpr uint16_t kOverlaySupported = 0x0800;  // word 83 bit 11
constexpr uint8_t kRowHostProtectedArea = 5;    // of kFeatureRows

// The overlay's words: the Multiword DMA and Ultra DMA modes it allows,
// its largest address (words 3-6), the features it allows (word 7); word
// 255 is checked as the identify data's is.
constexpr uint16_t kOverlayMultiwordDma = 1;
constexpr uint16_t kOverlayUltraDma = 2;
constexpr uint16_t kOverlayMaxAddress = 3;
constexpr uint16_t kOverlayFeatures = 7;

// Bits of overlay word 7 and the row of kFeatureRows the identify data
// shows the same feature in.
struct OverlayFeature {
  uint8_t bit;
  uint8_t row;
};
constexpr OverlayFeature kOverlayFeatureRows[] = {{0, 0}, {3, 1}, {7, 5}, {6, 7}, {8, 8}};

IdentifyBlock& Overlay = SharedBuffers.ata.overlay;

// "N sectors", then how many of them lie beyond the sectors the identify
// data offers, in sectors and MB; true when some do.
bool PrintSectors(const Message& label, uint64_t sectors, const DecodedIdentify& f) {
  ValueLine line(label);
  line.Number(sectors, MsgSectorsUnit);
  const uint64_t hidden = sectors - f.user_sectors;
  // Only what a drive can have is multiplied: below 2^48 sectors of at most
  // 64 KiB each, the bytes fit 64 bits. Words 117-118 and the overlay's
  // address are the drive's to fill with anything.
  if (sectors > f.user_sectors && hidden < (uint64_t{1} << 48) && f.logical_sector_bytes <= 0x10000) {
    line.Item(ItemText().Decimal(hidden).Put(MsgHiddenOpen).Size(hidden * f.logical_sector_bytes).Put(MsgClose));
  }
  line.Close();
  return sectors > f.user_sectors;
}

// The modes (bits 0-7) the overlay allows and the identify data does not
// show, each as the mode's name and number; true when there is one.
bool PutHiddenModes(ValueLine& line, const Message& name, uint16_t allowed, uint16_t shown) {
  const uint8_t hidden = static_cast<uint8_t>(allowed & ~shown);
  for (uint8_t n = 0; n < 8; ++n) {
    if ((hidden >> n & 1) != 0) line.Item(ItemText().Put(name).Decimal(n));
  }
  return hidden != 0;
}

// True when the overlay hides sectors.
bool PrintOverlay(const DecodedIdentify& f) {
  if (BlockChecksum(Overlay) != ChecksumState::kCorrect) {
    ValueLine(MsgOverlayMaximum).Item(MsgOverlayUnchecked).Close();
    return false;
  }
  uint64_t max = 0;
  for (uint8_t k = 4; k-- > 0;) max = max << 16 | Overlay.words[kOverlayMaxAddress + k];
  // An address takes 48 bits: a maximum beyond is no drive's (and the
  // count, one more, could wrap to 0); it is not believed to hide any.
  bool hides = false;
  if ((max >> 48) != 0) {
    ValueLine(MsgOverlayMaximum).Item(MsgOverlayBeyond48).Close();
  } else {
    hides = PrintSectors(MsgOverlayMaximum, max + 1, f);
  }

  ValueLine line(MsgOverlayHides);
  bool any = PutHiddenModes(line, MsgMultiwordDmaMode, Overlay.words[kOverlayMultiwordDma] & 0x07,
                            f.multiword_dma.supported);
  any |= PutHiddenModes(line, MsgUltraDmaMode, Overlay.words[kOverlayUltraDma] & 0x7F,
                        f.ultra_dma_valid ? f.ultra_dma.supported : 0);
  for (const OverlayFeature& o : kOverlayFeatureRows) {
    if ((Overlay.words[kOverlayFeatures] >> o.bit & 1) != 0 && (f.features_supported >> o.row & 1) == 0) {
      line.Item(*kFeatureRows[o.row].name);
      any = true;
    }
  }
  if (!any) line.Item(MsgOverlayNothing);
  line.Close();
  return hides;
}

bool CapacitySection(const DriveLink& d, const IdentifyBlock& identify) {
  DecodedIdentify f;
  DecodeIdentify(identify, f);
  bool hides = false;
  if ((f.features_supported >> kRowHostProtectedArea & 1) != 0) {
    uint64_t max = 0;
    if (ReadNativeMax(d, f.lba48_valid, max).outcome == kIdentified) hides = PrintSectors(MsgNativeMaximum, max + 1, f);
  }
  if (f.command_sets_valid && (identify.words[kWordCommandSet2] & kOverlaySupported) != 0) {
    if (ReadConfigurationOverlay(d, Overlay).outcome == kIdentified && PrintOverlay(f)) hides = true;
  }
  return hides;
}
}  // namespace

bool ReportHiddenCapacity(const IdeChannel& channel, uint8_t unit, const IdentifyBlock& identify) {
  return CapacitySection(DriveLink{&channel, unit, nullptr}, identify);
}

bool ReportHiddenCapacity(const SataPort& port, const IdentifyBlock& identify) {
  return CapacitySection(DriveLink{nullptr, 0, &port}, identify);
}

bool ReportHiddenCapacity(const DriveLink& link, const IdentifyBlock& identify) {
  return CapacitySection(link, identify);
}
