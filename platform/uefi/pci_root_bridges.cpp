// What INT 1Ah AX=B101h tells a DOS program, from the firmware: the
// configuration mechanism is #1 on every PC that boots UEFI (the program
// reads PCI through 0CF8h/0CFCh itself), and the last bus is the highest
// bus number any root bridge of segment 0 decodes, from the bus-number
// descriptor of its resources.
#include "firmware.h"
#include "hw/platform.h"

bool BiosPciPresent(PciBiosAnswer& answer) {
  answer.mechanisms = 1;
  answer.last_bus = 0;
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EfiError(Uefi.boot->LocateHandleBuffer(ByProtocol, &kPciRootBridgeIoProtocolGuid, nullptr,
                                              &count, &handles))) {
    return true;
  }
  for (UINTN i = 0; i < count; ++i) {
    auto* bridge = ProtocolOf<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL>(handles[i], kPciRootBridgeIoProtocolGuid);
    void* resources = nullptr;
    if (bridge == nullptr || bridge->SegmentNumber != 0 ||
        EfiError(bridge->Configuration(bridge, &resources)) || resources == nullptr) {
      continue;
    }
    for (auto* d = static_cast<const EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR*>(resources);
         d->Descriptor == kAcpiQwordDescriptor; ++d) {
      if (d->ResourceType == kAcpiBusRange && d->RangeMaximum > answer.last_bus) {
        answer.last_bus = static_cast<uint8_t>(d->RangeMaximum > 0xFF ? 0xFF : d->RangeMaximum);
      }
    }
  }
  Uefi.boot->FreePool(handles);
  return true;
}
