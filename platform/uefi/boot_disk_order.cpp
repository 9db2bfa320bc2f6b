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
