#include "report/smart_fields.h"

#include "report/smart_layouts.h"

namespace {
constexpr uint16_t kWordCommandSets = 82;
constexpr uint16_t kWordEnabledSets = 85;
constexpr uint16_t kSmartBit = 0x0001;
constexpr uint8_t kEntryBytes = sizeof(SmartAttributeSlot);
static_assert(sizeof(SmartThresholdSlot) == kEntryBytes, "the two sectors' entries line up");
constexpr uint8_t kFirstEntry = offsetof(SmartDataSector, attributes);
constexpr uint16_t kOfflineStatusByte = offsetof(SmartDataSector, offline_status);
constexpr uint16_t kSelfTestByte = offsetof(SmartDataSector, self_test_status);
constexpr uint16_t kSectorBytes = sizeof(SmartDataSector);

bool Filled(uint16_t word) { return word != 0x0000 && word != 0xFFFF; }

uint16_t EntryOffset(uint8_t n) { return static_cast<uint16_t>(kFirstEntry + n * kEntryBytes); }

bool SumsToZero(const IdentifyBlock& sector) {
  uint8_t sum = 0;
  for (uint16_t i = 0; i < kSectorBytes; ++i) sum = static_cast<uint8_t>(sum + IdentifyByte(sector, i));
  return sum == 0;
}

// The threshold entry of this ID; the first one when the drive lists it
// twice.
uint8_t ThresholdOf(const IdentifyBlock& thresholds, uint8_t id) {
  for (uint8_t n = 0; n < kSmartAttributeSlots; ++n) {
    const uint16_t at = EntryOffset(n);
    if (IdentifyByte(thresholds, at) == id) return IdentifyByte(thresholds, static_cast<uint16_t>(at + 1));
  }
  return 0;
}

AttributeState StateOf(const SmartAttribute& a) {
  if (a.threshold == 0) return AttributeState::kOk;
  if (a.value <= a.threshold) return AttributeState::kFailingNow;
  if (a.worst <= a.threshold) return AttributeState::kFailedBefore;
  return AttributeState::kOk;
}
}  // namespace

SmartAvailability SmartAvailabilityOf(const IdentifyBlock& identify) {
  const uint16_t supported = identify.words[kWordCommandSets];
  const uint16_t enabled = identify.words[kWordEnabledSets];
  if (!Filled(supported) || (supported & kSmartBit) == 0) return SmartAvailability::kNotSupported;
  if (!Filled(enabled) || (enabled & kSmartBit) == 0) return SmartAvailability::kDisabled;
  return SmartAvailability::kEnabled;
}

SmartVerdict SmartVerdictOf(uint8_t lba_mid, uint8_t lba_high) {
  if (lba_mid == 0x4F && lba_high == 0xC2) return SmartVerdict::kPassed;
  if (lba_mid == 0xF4 && lba_high == 0x2C) return SmartVerdict::kExceeded;
  return SmartVerdict::kUnknown;
}

void DecodeSmart(const IdentifyBlock& data, const IdentifyBlock& thresholds, DecodedSmart& smart) {
  smart.count = 0;
  for (uint8_t n = 0; n < kSmartAttributeSlots; ++n) {
    uint8_t entry[kEntryBytes];
    for (uint8_t k = 0; k < kEntryBytes; ++k) entry[k] = IdentifyByte(data, static_cast<uint16_t>(EntryOffset(n) + k));
    if (entry[0] == 0) continue;  // an unused slot
    SmartAttribute& a = smart.attributes[smart.count++];
    a.id = entry[0];
    a.flags = static_cast<uint16_t>(entry[1] | entry[2] << 8);
    a.value = entry[3];
    a.worst = entry[4];
    a.raw = 0;
    for (uint8_t b = 10; b >= 5; --b) a.raw = a.raw << 8 | entry[b];
    for (uint8_t b = 0; b < 6; ++b) a.raw_bytes[b] = entry[5 + b];
    a.threshold = ThresholdOf(thresholds, a.id);
    a.state = StateOf(a);
  }
  smart.offline_status = IdentifyByte(data, kOfflineStatusByte);
  smart.self_test = IdentifyByte(data, kSelfTestByte);
  smart.self_test_result = static_cast<uint8_t>(smart.self_test >> 4);
  smart.self_test_left = static_cast<uint8_t>((smart.self_test & 0x0F) * 10);
  smart.data_checksum_ok = SumsToZero(data);
  smart.thresholds_checksum_ok = SumsToZero(thresholds);
}
