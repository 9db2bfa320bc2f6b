#include "firmware_disks.h"

#include "boot_option.h"
#include "firmware.h"
#include "hw/platform.h"

static_assert(kEddTableBytes == kEddBufferBytes);

FirmwareDisks Disks;

namespace {

// A disk as the BIOS counts hard disks: the whole disk, a medium in it,
// and not an optical disc (a removable medium of 2048-byte blocks).
bool IsHardDisk(const EFI_BLOCK_IO_MEDIA& media) {
  if (media.LogicalPartition || !media.MediaPresent) return false;
  return !(media.RemovableMedia && media.BlockSize != 512);
}

FirmwareDisk Describe(const EFI_BLOCK_IO_MEDIA& media, EFI_DEVICE_PATH_PROTOCOL* path) {
  FirmwareDisk disk{};
  disk.sectors = media.LastBlock + 1;
  disk.block_bytes = media.BlockSize;
  if (path == nullptr) return disk;
  // The deepest handle on the path with PCI I/O is the disk's controller;
  // what remains of the path after it names the disk on that controller.
  EFI_DEVICE_PATH_PROTOCOL* rest = path;
  EFI_HANDLE controller = nullptr;
  if (EfiError(Uefi.boot->LocateDevicePath(&kPciIoProtocolGuid, &rest, &controller))) return disk;
  auto* pci = ProtocolOf<EFI_PCI_IO_PROTOCOL>(controller, kPciIoProtocolGuid);
  UINTN segment = 0, bus = 0, device = 0, function = 0;
  if (pci == nullptr || EfiError(pci->GetLocation(pci, &segment, &bus, &device, &function)) ||
      segment != 0 || !PlaceOfNode(rest, disk.place)) {
    return disk;
  }
  disk.on_pci = true;
  disk.pci_bus = static_cast<uint8_t>(bus);
  disk.pci_device = static_cast<uint8_t>(device);
  disk.pci_function = static_cast<uint8_t>(function);
  return disk;
}

}  // namespace

void FindFirmwareDisks() {
  Disks.count = 0;
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EfiError(Uefi.boot->LocateHandleBuffer(ByProtocol, &kBlockIoProtocolGuid, nullptr, &count, &handles))) {
    return;
  }
  FirmwareDisk found[kMaxFirmwareDisks];
  const EFI_DEVICE_PATH_PROTOCOL* paths[kMaxFirmwareDisks];
  const EFI_DEVICE_PATH_PROTOCOL* partitions[kMaxFirmwarePartitions];
  uint8_t order[kMaxFirmwareDisks];
  uint8_t n = 0, parts = 0;
  for (UINTN i = 0; i < count && n < kMaxFirmwareDisks; ++i) {
    auto* block = ProtocolOf<EFI_BLOCK_IO_PROTOCOL>(handles[i], kBlockIoProtocolGuid);
    if (block == nullptr || block->Media == nullptr) continue;
    auto* path = ProtocolOf<EFI_DEVICE_PATH_PROTOCOL>(handles[i], kDevicePathProtocolGuid);
    if (block->Media->LogicalPartition && path != nullptr && parts < kMaxFirmwarePartitions) {
      partitions[parts++] = path;
    }
    if (!IsHardDisk(*block->Media)) continue;
    found[n] = Describe(*block->Media, path);
    paths[n] = path;
    order[n] = n;
    ++n;
  }
  Uefi.boot->FreePool(handles);
  BootOptionPath first;
  const EFI_DEVICE_PATH_PROTOCOL* boot = FirstBootOptionPath(first) ? first.path() : nullptr;
  MoveBootDiskFirst(paths, n, order, FullBootPath(boot, partitions, parts));
  for (uint8_t i = 0; i < n; ++i) Disks.disk[i] = found[order[i]];
  Disks.count = n;
}

bool BiosDiskParameters(uint8_t drive, uint8_t buffer[kEddBufferBytes]) {
  if (drive < 0x80 || drive - 0x80 >= Disks.count) return false;
  WriteEddTable(Disks.disk[drive - 0x80], buffer);
  return true;
}

// Every firmware disk has its table above: there is no older answer to ask.
bool BiosDiskGeometrySectors(uint8_t, uint32_t&) { return false; }
