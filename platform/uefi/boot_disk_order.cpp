#include "device_path.h"
#include "firmware_disks.h"

bool MoveBootDiskFirst(const EFI_DEVICE_PATH_PROTOCOL* const* paths, uint8_t count, uint8_t* order,
                       const EFI_DEVICE_PATH_PROTOCOL* boot_path) {
  if (boot_path == nullptr) return false;
  for (uint8_t i = 0; i < count; ++i) {
    const EFI_DEVICE_PATH_PROTOCOL* path = paths[order[i]];
    if (path == nullptr || !PathBeginsWith(boot_path, path)) continue;
    const uint8_t boot = order[i];
    for (uint8_t j = i; j > 0; --j) order[j] = order[j - 1];
    order[0] = boot;
    return true;
  }
  return false;
}

namespace {
bool SameNode(const EFI_DEVICE_PATH_PROTOCOL* a, const EFI_DEVICE_PATH_PROTOCOL* b) {
  const uint16_t length = NodeLength(a);
  if (NodeLength(b) != length) return false;
  const uint8_t* x = reinterpret_cast<const uint8_t*>(a);
  const uint8_t* y = reinterpret_cast<const uint8_t*>(b);
  for (uint16_t i = 0; i < length; ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}
}  // namespace

const EFI_DEVICE_PATH_PROTOCOL* FullBootPath(const EFI_DEVICE_PATH_PROTOCOL* boot_path,
                                             const EFI_DEVICE_PATH_PROTOCOL* const* partitions, uint8_t count) {
  if (boot_path == nullptr || IsPathEnd(boot_path) || boot_path->Type != kDevicePathMedia ||
      boot_path->SubType != kMediaHardDrive) {
    return boot_path;
  }
  for (uint8_t i = 0; i < count; ++i) {
    for (const EFI_DEVICE_PATH_PROTOCOL* node = partitions[i]; node != nullptr && !IsPathEnd(node);
         node = NextNode(node)) {
      if (node->Type == kDevicePathMedia && node->SubType == kMediaHardDrive && SameNode(node, boot_path)) {
        return partitions[i];
      }
    }
  }
  return boot_path;
}
