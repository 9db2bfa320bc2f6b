#include "hw/pci.h"

#include "hw/platform.h"

namespace {

constexpr uint8_t kMechanism1 = 0x01;  // bit 0 of the PCI BIOS's AL

uint32_t ConfigAddress(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) {
  return kPciEnable | static_cast<uint32_t>(bus) << 16 | static_cast<uint32_t>(device & 0x1F) << 11 |
         static_cast<uint32_t>(function & 0x07) << 8 | (reg & 0xFCu);
}

// The rest of a mass-storage function's header.
void ReadFunction(uint32_t id, uint32_t class_reg, PciFunction& f) {
  f.vendor_id = static_cast<uint16_t>(id);
  f.device_id = static_cast<uint16_t>(id >> 16);
  f.class_code = static_cast<uint8_t>(class_reg >> 24);
  f.subclass = static_cast<uint8_t>(class_reg >> 16);
  f.prog_if = static_cast<uint8_t>(class_reg >> 8);
  f.command = static_cast<uint16_t>(ReadPciConfig(f.bus, f.device, f.function, kPciRegCommand));
  for (uint8_t i = 0; i < kPciBars; ++i) {
    f.bars[i] = ReadPciConfig(f.bus, f.device, f.function, static_cast<uint8_t>(kPciRegBar0 + 4 * i));
  }
}

// Function 0 answers for every device that is there; the others are
// looked at only when its header type says the device has several.
void ScanDevice(uint8_t bus, uint8_t device, StorageFunctions& found) {
  uint8_t functions = 1;
  for (uint8_t function = 0; function < functions; ++function) {
    const uint32_t id = ReadPciConfig(bus, device, function, kPciRegId);
    if (static_cast<uint16_t>(id) == kPciNoVendor) continue;
    if (function == 0 && ((ReadPciConfig(bus, device, 0, kPciRegHeader) >> 16) & kPciMultiFunction) != 0) {
      functions = kPciFunctions;
    }
    const uint32_t class_reg = ReadPciConfig(bus, device, function, kPciRegClass);
    if (static_cast<uint8_t>(class_reg >> 24) != kPciClassMassStorage) continue;
    if (found.count >= kMaxStorageFunctions) return;
    PciFunction& f = found.functions[found.count++];
    f.bus = bus;
    f.device = device;
    f.function = function;
    ReadFunction(id, class_reg, f);
  }
}

}  // namespace

uint32_t ReadPciConfig(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) {
  const uint16_t flags = InterruptsDisable();
  const uint32_t saved = PortInDword(kPortPciAddress);
  PortOutDword(kPortPciAddress, ConfigAddress(bus, device, function, reg));
  const uint32_t value = PortInDword(kPortPciData);
  PortOutDword(kPortPciAddress, saved);
  InterruptsRestore(flags);
  return value;
}

void ScanStorageFunctions(StorageFunctions& found) {
  found.count = 0;
  found.pci_present = false;
  PciBiosAnswer bios;
  if (!BiosPciPresent(bios) || (bios.mechanisms & kMechanism1) == 0) return;
  found.pci_present = true;
  // The bus number is 8 bits wide: the loop ends after the last bus, also
  // when that is bus 255.
  for (uint8_t bus = 0;; ++bus) {
    for (uint8_t device = 0; device < kPciDevices; ++device) ScanDevice(bus, device, found);
    if (bus == bios.last_bus) break;
  }
}
