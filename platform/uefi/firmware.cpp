/*
 * Defines the shared firmware record and compares GUIDs byte by byte, stopping at the first
 * difference.
 */
#include "firmware.h"

Firmware Uefi;

bool SameGuid(const EFI_GUID& a, const EFI_GUID& b) {
  const uint8_t* x = reinterpret_cast<const uint8_t*>(&a);
  const uint8_t* y = reinterpret_cast<const uint8_t*>(&b);
  for (int i = 0; i < 16; ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}
