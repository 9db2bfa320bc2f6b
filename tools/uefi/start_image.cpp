// STARTIMG.EFI, the test runner's launcher (tools/uefi-run --boot-manager
// --read-disks-after): started by the Shell, it starts \DRVSCOPE.EFI from
// the same medium as the firmware's boot manager starts a boot option:
// LoadImage from the file's device path, StartImage, no Shell parameters,
// no load options. The Shell then goes on with its script (READDISK.EFI),
// where the boot manager would have gone to its menu.
#include "efi_types.h"

namespace {
constexpr char kFile[] = "\\DRVSCOPE.EFI";

uint16_t Length(const EFI_DEVICE_PATH_PROTOCOL* n) { return static_cast<uint16_t>(n->Length[0] | n->Length[1] << 8); }
void Control(const char* s) {
  for (; *s != 0; ++s) asm volatile("outb %b0, %w1" : : "a"(static_cast<uint8_t>(*s)), "Nd"(static_cast<uint16_t>(0xEA)));
}
}  // namespace

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system) {
  EFI_BOOT_SERVICES* bs = system->BootServices;
  void* interface = nullptr;
  if (EfiError(bs->HandleProtocol(image, &kLoadedImageProtocolGuid, &interface))) return kEfiNotFound;
  const auto* self = static_cast<EFI_LOADED_IMAGE_PROTOCOL*>(interface);
  void* device_path = nullptr;
  if (EfiError(bs->HandleProtocol(self->DeviceHandle, &kDevicePathProtocolGuid, &device_path))) return kEfiNotFound;
  // The medium's path without its end node, then the file's node, then an end.
  const uint8_t* medium = static_cast<const uint8_t*>(device_path);
  UINTN medium_bytes = 0;
  for (auto* n = static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(device_path); n->Type != kDevicePathEnd;
       n = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(reinterpret_cast<const uint8_t*>(n) + Length(n))) {
    medium_bytes += Length(n);
  }
  const UINTN file_node = 4 + 2 * sizeof kFile;
  void* buffer = nullptr;
  if (EfiError(bs->AllocatePool(EfiLoaderData, medium_bytes + file_node + 4, &buffer))) return kEfiNotFound;
  uint8_t* path = static_cast<uint8_t*>(buffer);
  for (UINTN i = 0; i < medium_bytes; ++i) path[i] = medium[i];
  uint8_t* node = path + medium_bytes;
  node[0] = kDevicePathMedia;
  node[1] = kMediaFilePath;
  node[2] = static_cast<uint8_t>(file_node);
  node[3] = static_cast<uint8_t>(file_node >> 8);
  for (UINTN i = 0; i < sizeof kFile; ++i) {
    node[4 + 2 * i] = static_cast<uint8_t>(kFile[i]);
    node[5 + 2 * i] = 0;
  }
  uint8_t* end = node + file_node;
  end[0] = kDevicePathEnd;
  end[1] = kEndEntireDevicePath;
  end[2] = 4;
  end[3] = 0;
  EFI_HANDLE child = nullptr;
  if (EfiError(bs->LoadImage(0, image, reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(path), nullptr, 0, &child))) {
    Control("STARTIMG cannot load \\DRVSCOPE.EFI\n");
    return kEfiNotFound;
  }
  bs->StartImage(child, nullptr, nullptr);
  bs->FreePool(buffer);
  return kEfiSuccess;
}
