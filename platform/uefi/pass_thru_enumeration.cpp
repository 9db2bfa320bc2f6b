/*
 * Fills the PassThru table from the handles that carry the two pass-through protocols.
 * ForEachHandle hands each one to AddAtaDevices or AddNvmeController, which find the controller's
 * PCI function through PlaceOf and append entries while there is room. A handle without the
 * physical attribute or a readable PCI function is passed over without an error.
 */
#include "pass_thru_enumeration.h"

#include "firmware.h"
#include "pass_thru_drives.h"

namespace {

// The PCI function a protocol's controller is: the PCI I/O on its own
// handle, as the firmware's drivers install both there, else on the
// handle its device path leads to.
EFI_PCI_IO_PROTOCOL* PciIoOf(EFI_HANDLE handle) {
  if (auto* io = ProtocolOf<EFI_PCI_IO_PROTOCOL>(handle, kPciIoProtocolGuid)) return io;
  auto* path = ProtocolOf<EFI_DEVICE_PATH_PROTOCOL>(handle, kDevicePathProtocolGuid);
  EFI_HANDLE pci = nullptr;
  // LocateDevicePath finds the handle with PCI I/O whose path is the longest leading part of this
  // one. It advances `path` past that part, so the variable no longer names the whole path
  // afterwards.
  if (path == nullptr || EfiError(Uefi.boot->LocateDevicePath(&kPciIoProtocolGuid, &path, &pci))) return nullptr;
  return ProtocolOf<EFI_PCI_IO_PROTOCOL>(pci, kPciIoProtocolGuid);
}

struct PciPlace {
  UINTN segment, bus, device, function;
  uint32_t ids;          // offset 00h: vendor, device
  uint32_t class_dword;  // offset 08h: revision, prog-if, subclass, class
  uint32_t bars[6];
};

bool PlaceOf(EFI_HANDLE handle, PciPlace& p) {
  EFI_PCI_IO_PROTOCOL* io = PciIoOf(handle);
  if (io == nullptr || EfiError(io->GetLocation(io, &p.segment, &p.bus, &p.device, &p.function))) return false;
  // All three reads must succeed, as a place with unread BARs or class would be matched wrongly.
  // The last reads six dwords, 10h to 24h, the whole BAR array.
  return !EfiError(io->PciRead(io, PciWidthUint32, 0x00, 1, &p.ids)) &&
         !EfiError(io->PciRead(io, PciWidthUint32, 0x08, 1, &p.class_dword)) &&
         !EfiError(io->PciRead(io, PciWidthUint32, 0x10, 6, p.bars));
}

// The function as the core's scan would have read it, its BARs aside.
void FunctionOf(const PciPlace& p, PciFunction& f) {
  f.bus = static_cast<uint8_t>(p.bus);
  f.device = static_cast<uint8_t>(p.device);
  f.function = static_cast<uint8_t>(p.function);
  f.vendor_id = static_cast<uint16_t>(p.ids);
  f.device_id = static_cast<uint16_t>(p.ids >> 16);
  // For example, 01060100h is class 01h, subclass 06h, prog-if 01h, revision 00h: an AHCI
  // controller.
  f.class_code = static_cast<uint8_t>(p.class_dword >> 24);
  f.subclass = static_cast<uint8_t>(p.class_dword >> 16);
  f.prog_if = static_cast<uint8_t>(p.class_dword >> 8);
}

void AddAtaDevices(EFI_HANDLE handle) {
  auto* ata = ProtocolOf<EFI_ATA_PASS_THRU_PROTOCOL>(handle, kAtaPassThruProtocolGuid);
  PciPlace pci;
  // A physical channel's devices only: a RAID driver's logical volumes
  // answer no IDENTIFY of a drive.
  if (ata == nullptr || ata->Mode == nullptr || (ata->Mode->Attributes & kAtaPassThruPhysical) == 0 ||
      !PlaceOf(handle, pci)) {
    return;
  }
  // FFFFh asks the protocol for its first port, and likewise for the first device below; each call
  // replaces the value with the next one until an error ends the list.
  uint16_t port = 0xFFFF;
  while (!EfiError(ata->GetNextPort(ata, &port))) {
    uint16_t multiplier = 0xFFFF;
    while (!EfiError(ata->GetNextDevice(ata, port, &multiplier))) {
      // A full table ends the listing, and further devices are left out.
      if (PassThru.ata_count == kMaxPassThruAta) return;
      PassThruAta& d = PassThru.ata[PassThru.ata_count++];
      d.protocol = ata;
      d.port = port;
      d.multiplier = multiplier;
      d.segment = static_cast<uint16_t>(pci.segment);
      d.place = AtaPlaceOf(static_cast<uint8_t>(pci.bus), static_cast<uint8_t>(pci.device),
                           static_cast<uint8_t>(pci.function), static_cast<uint8_t>(pci.class_dword >> 16),
                           static_cast<uint8_t>(pci.class_dword >> 8), pci.bars, port, multiplier);
      FunctionOf(pci, d.function);
    }
  }
}

void AddNvmeController(EFI_HANDLE handle) {
  auto* nvme = ProtocolOf<EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL>(handle, kNvmExpressPassThruProtocolGuid);
  PciPlace pci;
  // The count is tested before PlaceOf, so a full table costs no PCI reads.
  if (nvme == nullptr || nvme->Mode == nullptr || (nvme->Mode->Attributes & kNvmePassThruPhysical) == 0 ||
      PassThru.nvme_count == kMaxPassThruNvme || !PlaceOf(handle, pci)) {
    return;
  }
  PassThruNvme& c = PassThru.nvme[PassThru.nvme_count++];
  c.protocol = nvme;
  c.segment = static_cast<uint16_t>(pci.segment);
  FunctionOf(pci, c.function);
  // Set later by FirmwareNvmeController, when the scan looks this function up.
  c.asked = false;
}

void ForEachHandle(const EFI_GUID& guid, void (*add)(EFI_HANDLE)) {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  // No handle with the protocol is also an error status here, which leaves that part of the table
  // empty.
  if (EfiError(Uefi.boot->LocateHandleBuffer(ByProtocol, &guid, nullptr, &count, &handles))) return;
  for (UINTN i = 0; i < count; ++i) add(handles[i]);
  Uefi.boot->FreePool(handles);
}

}  // namespace

void FindPassThruDrives() {
  // Zeroing the counts makes a repeated call rebuild the table instead of adding to it.
  PassThru.ata_count = 0;
  PassThru.nvme_count = 0;
  ForEachHandle(kAtaPassThruProtocolGuid, AddAtaDevices);
  ForEachHandle(kNvmExpressPassThruProtocolGuid, AddNvmeController);
}
