#include "device_path.h"

namespace {
const uint8_t* Bytes(const EFI_DEVICE_PATH_PROTOCOL* node) { return reinterpret_cast<const uint8_t*>(node); }
uint32_t Dword(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}
constexpr uint32_t Chars(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}
}  // namespace

uint16_t NodeLength(const EFI_DEVICE_PATH_PROTOCOL* node) {
  return static_cast<uint16_t>(node->Length[0] | node->Length[1] << 8);
}

bool IsPathEnd(const EFI_DEVICE_PATH_PROTOCOL* node) {
  return node->Type == kDevicePathEnd || NodeLength(node) < sizeof(EFI_DEVICE_PATH_PROTOCOL);
}

const EFI_DEVICE_PATH_PROTOCOL* NextNode(const EFI_DEVICE_PATH_PROTOCOL* node) {
  return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Bytes(node) + NodeLength(node));
}

bool PathBeginsWith(const EFI_DEVICE_PATH_PROTOCOL* path, const EFI_DEVICE_PATH_PROTOCOL* prefix) {
  if (IsPathEnd(prefix)) return false;  // an empty prefix names nothing
  for (; !IsPathEnd(prefix); prefix = NextNode(prefix), path = NextNode(path)) {
    if (IsPathEnd(path)) return false;
    const uint16_t length = NodeLength(prefix);
    if (NodeLength(path) != length) return false;
    for (uint16_t i = 0; i < length; ++i) {
      if (Bytes(path)[i] != Bytes(prefix)[i]) return false;
    }
  }
  return true;
}

bool PlaceOfNode(const EFI_DEVICE_PATH_PROTOCOL* node, DiskPlace& place) {
  if (IsPathEnd(node) || node->Type != kDevicePathMessaging) return false;
  const uint8_t* b = Bytes(node);
  const uint16_t length = NodeLength(node);
  switch (node->SubType) {
    case kMessagingAtapi:  // PrimarySecondary, SlaveMaster, LUN
      if (length < 8) return false;
      place = DiskPlace{Chars("ATA "), b[4], b[5]};
      return true;
    case kMessagingSata:  // HBA port, port multiplier port, LUN
      if (length < 10) return false;
      place = DiskPlace{Chars("SATA"), 0xFF, static_cast<uint32_t>(b[4] | b[5] << 8)};
      return true;
    case kMessagingNvme:  // namespace ID, EUI-64
      if (length < 16) return false;
      place = DiskPlace{Chars("NVME"), 0xFF, Dword(b + 4)};
      return true;
    default: return false;
  }
}
