// What the firmware handed the program at its entry, kept for every part
// of the back end: the system table, its boot services, the program's own
// image handle and loaded-image protocol.
#pragma once
#include "efi_types.h"

struct Firmware {
  EFI_SYSTEM_TABLE* system;
  EFI_BOOT_SERVICES* boot;
  EFI_HANDLE image;
  EFI_LOADED_IMAGE_PROTOCOL* loaded;
};
// Zero until the entry fills it: constant-initialised, as everything at
// namespace scope must be (no constructor runs before the entry).
extern Firmware Uefi;

bool SameGuid(const EFI_GUID& a, const EFI_GUID& b);

// The protocol `guid` on `handle`, or nullptr.
template <typename Protocol>
Protocol* ProtocolOf(EFI_HANDLE handle, const EFI_GUID& guid) {
  void* interface = nullptr;
  if (EfiError(Uefi.boot->HandleProtocol(handle, &guid, &interface))) return nullptr;
  return static_cast<Protocol*>(interface);
}
