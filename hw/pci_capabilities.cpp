#include "hw/pci_capabilities.h"

namespace {

constexpr uint8_t kPciRegCapabilities = 0x34;
constexpr uint32_t kStatusCapabilityList = 1ul << (16 + 4);
constexpr uint8_t kCapMsi = 0x05, kCapExpress = 0x10, kCapMsix = 0x11;
constexpr uint8_t kMaxCapabilities = 48;

}  // namespace

void ReadPciCapabilities(const PciFunction& f, PciCapabilities& caps) {
  caps = PciCapabilities{false, false, false, 0, 0, 0, 0, 0};
  if ((ReadPciConfig(f.bus, f.device, f.function, kPciRegCommand) & kStatusCapabilityList) == 0) return;
  uint8_t at = static_cast<uint8_t>(ReadPciConfig(f.bus, f.device, f.function, kPciRegCapabilities));
  for (uint8_t n = 0; n < kMaxCapabilities; ++n) {
    at &= 0xFC;
    // The header takes the first 64 bytes: a pointer into it ends the list.
    if (at < 0x40) return;
    const uint32_t head = ReadPciConfig(f.bus, f.device, f.function, at);
    switch (static_cast<uint8_t>(head)) {
      case kCapMsi:
        caps.msi_on = caps.msi_on || (head & (1ul << 16)) != 0;
        break;
      case kCapMsix:
        caps.msix_on = caps.msix_on || (head & (1ul << 31)) != 0;
        if (at > 0xF4) break;  // the table and pending dwords would lie past the end
        caps.msix_vectors = static_cast<uint16_t>(((head >> 16) & 0x7FF) + 1);
        caps.msix_table = ReadPciConfig(f.bus, f.device, f.function, static_cast<uint8_t>(at + 4));
        caps.msix_pba = ReadPciConfig(f.bus, f.device, f.function, static_cast<uint8_t>(at + 8));
        break;
      case kCapExpress: {
        if (at > 0xEC) break;  // Link Status would lie past the end
        // Link Status: the upper half of the dword at +10h.
        const uint16_t status =
            static_cast<uint16_t>(ReadPciConfig(f.bus, f.device, f.function, static_cast<uint8_t>(at + 0x10)) >> 16);
        caps.express = true;
        caps.link_speed = static_cast<uint8_t>(status & 0x0F);
        caps.link_width = static_cast<uint8_t>((status >> 4) & 0x3F);
        break;
      }
      default:
        break;
    }
    at = static_cast<uint8_t>(head >> 8);
  }
}
