// The parts of a load option that are plain bytes, apart from the
// variable services (boot_option.cpp) for the host's tests.
#include "boot_option.h"
#include "device_path.h"

const EFI_DEVICE_PATH_PROTOCOL* LoadOptionPath(const uint8_t* option, uint64_t size) {
  if (size < 6) return nullptr;
  const uint16_t list_bytes = static_cast<uint16_t>(option[4] | option[5] << 8);
  uint64_t at = 6;
  for (;; at += 2) {  // the description, UCS-2 up to its NUL
    if (at + 2 > size) return nullptr;
    if (option[at] == 0 && option[at + 1] == 0) break;
  }
  at += 2;
  if (list_bytes < sizeof(EFI_DEVICE_PATH_PROTOCOL) || at + list_bytes > size) return nullptr;
  // Every node inside the list, the last an end node.
  const uint64_t end = at + list_bytes;
  for (uint64_t node = at;;) {
    if (node + 4 > end) return nullptr;
    const uint16_t length = static_cast<uint16_t>(option[node + 2] | option[node + 3] << 8);
    if (length < 4 || node + length > end) return nullptr;
    if (option[node] == kDevicePathEnd) break;
    node += length;
  }
  return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(option + at);
}

void BootOptionName(uint16_t number, CHAR16 name[9]) {
  const char* prefix = "Boot";
  for (int i = 0; i < 4; ++i) name[i] = static_cast<CHAR16>(prefix[i]);
  for (int i = 0; i < 4; ++i) {
    const uint8_t digit = static_cast<uint8_t>(number >> (12 - 4 * i) & 0xF);
    name[4 + i] = static_cast<CHAR16>(digit < 10 ? '0' + digit : 'A' + digit - 10);
  }
  name[8] = 0;
}
