#include "sim/ide/smart_sectors.h"

namespace {
constexpr unsigned kWordCommandSets = 82;
constexpr unsigned kWordEnabledSets = 85;
constexpr uint16_t kSmartBit = 0x0001;
constexpr uint8_t kIntegritySignature = 0xA5;

bool Filled(uint16_t word) { return word != 0x0000 && word != 0xFFFF; }
}  // namespace

void SetSectorChecksum(DriveSector& sector) {
  uint8_t sum = 0;
  for (unsigned k = 0; k < sector.size(); ++k) {
    sum = static_cast<uint8_t>(sum + (sector[k] & 0xFF));
    if (k + 1 < sector.size()) sum = static_cast<uint8_t>(sum + (sector[k] >> 8));
  }
  const uint8_t checksum = static_cast<uint8_t>(0x100 - sum);
  sector.back() = static_cast<uint16_t>(checksum << 8 | (sector.back() & 0xFF));
}

void ShowSmartInIdentify(bool enabled, DriveSector& identify) {
  identify[kWordCommandSets] |= kSmartBit;
  if (enabled) {
    identify[kWordEnabledSets] |= kSmartBit;
  } else {
    identify[kWordEnabledSets] = static_cast<uint16_t>(identify[kWordEnabledSets] & ~kSmartBit);
  }
  if ((identify.back() & 0xFF) == kIntegritySignature) SetSectorChecksum(identify);
}

bool IdentifySaysSmartEnabled(const DriveSector& identify) {
  const uint16_t supported = identify[kWordCommandSets], enabled = identify[kWordEnabledSets];
  return Filled(supported) && Filled(enabled) && (supported & kSmartBit) != 0 &&
         (enabled & kSmartBit) != 0;
}

DriveSector EmptySmartSector() {
  DriveSector sector{};
  sector[0] = 0x0010;  // data structure revision
  SetSectorChecksum(sector);
  return sector;
}

namespace {
constexpr unsigned kFirstEntry = 2;
constexpr unsigned kEntryBytes = 12;
constexpr unsigned kEntrySlots = 30;
constexpr unsigned kOfflineStatusByte = 362;
constexpr unsigned kSelfTestByte = 363;

void PutByte(DriveSector& sector, unsigned i, uint8_t value) {
  uint16_t& word = sector[i >> 1];
  word = (i & 1) != 0 ? static_cast<uint16_t>((word & 0x00FF) | value << 8)
                      : static_cast<uint16_t>((word & 0xFF00) | value);
}

DriveSector RevisionOnly() {
  DriveSector sector{};
  sector[0] = 0x0010;
  return sector;
}
}  // namespace

DriveSector BuildSmartData(std::span<const SmartAttributeEntry> attributes, uint8_t offline_status,
                           uint8_t self_test) {
  DriveSector sector = RevisionOnly();
  for (unsigned n = 0; n < attributes.size() && n < kEntrySlots; ++n) {
    const SmartAttributeEntry& a = attributes[n];
    const unsigned at = kFirstEntry + n * kEntryBytes;
    PutByte(sector, at, a.id);
    PutByte(sector, at + 1, static_cast<uint8_t>(a.flags));
    PutByte(sector, at + 2, static_cast<uint8_t>(a.flags >> 8));
    PutByte(sector, at + 3, a.value);
    PutByte(sector, at + 4, a.worst);
    for (unsigned b = 0; b < 6; ++b) PutByte(sector, at + 5 + b, static_cast<uint8_t>(a.raw >> (8 * b)));
  }
  PutByte(sector, kOfflineStatusByte, offline_status);
  PutByte(sector, kSelfTestByte, self_test);
  SetSectorChecksum(sector);
  return sector;
}

DriveSector BuildSmartThresholds(std::span<const SmartAttributeEntry> attributes) {
  DriveSector sector = RevisionOnly();
  for (unsigned n = 0; n < attributes.size() && n < kEntrySlots; ++n) {
    const unsigned at = kFirstEntry + n * kEntryBytes;
    PutByte(sector, at, attributes[n].id);
    PutByte(sector, at + 1, attributes[n].threshold);
  }
  SetSectorChecksum(sector);
  return sector;
}
