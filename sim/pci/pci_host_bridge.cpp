#include "sim/pci/pci_host_bridge.h"

#include <algorithm>

namespace {

constexpr uint32_t kEnable = 0x80000000u;
constexpr uint32_t kBarIo = 0x01;
constexpr uint32_t kMultiFunction = 0x80;

bool SameDevice(const PciFunctionConfig& a, const PciFunctionConfig& b) {
  return a.bus == b.bus && a.device == b.device;
}

}  // namespace

PciHostBridge::PciHostBridge(const std::vector<PciFunctionConfig>& functions) {
  for (const PciFunctionConfig& f : functions) {
    Function out{f.bus, f.device, f.function, {}};
    out.config[0x00 / 4] = static_cast<uint32_t>(f.device_id) << 16 | f.vendor_id;
    out.config[0x04 / 4] = (f.io_enabled ? 0x0001u : 0x0000u) | (f.other_command_bits & ~1u);
    out.config[0x24 / 4] = f.bar5;
    out.config[0x08 / 4] = static_cast<uint32_t>(f.class_code) << 24 |
                           static_cast<uint32_t>(f.subclass) << 16 | static_cast<uint32_t>(f.prog_if) << 8;
    const bool several = std::any_of(functions.begin(), functions.end(), [&](const PciFunctionConfig& o) {
      return SameDevice(o, f) && o.function != 0;
    });
    if (f.function == 0 && several) out.config[0x0C / 4] = kMultiFunction << 16;
    // The native channels fill the BARs of the halves whose prog-if bit
    // says native, in order.
    size_t next = 0;
    for (uint8_t half = 0; half < 2 && next < f.channels.size(); ++half) {
      const uint8_t native = half == 0 ? 0x01 : 0x04;
      if ((f.prog_if & native) == 0) continue;
      const PciChannelConfig& c = f.channels[next++];
      out.config[(0x10 + 8 * half) / 4] = c.command | kBarIo;
      out.config[(0x14 + 8 * half) / 4] = static_cast<uint32_t>(c.control - 2) | kBarIo;
    }
    if (f.header) {
      const uint32_t multi = out.config[0x0C / 4] & (kMultiFunction << 16);
      out.config = *f.header;
      out.config[0x0C / 4] |= multi;
    }
    last_bus_ = std::max(last_bus_, f.bus);
    functions_.push_back(out);
  }
}

uint32_t PciHostBridge::ConfigDword(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) const {
  for (const Function& f : functions_) {
    if (f.bus == bus && f.device == device && f.function == function) return f.config[(reg & 0xFC) / 4];
  }
  return 0xFFFFFFFFu;
}

uint32_t PciHostBridge::DataDword() const {
  if ((address_ & kEnable) == 0) return 0xFFFFFFFFu;
  return ConfigDword(static_cast<uint8_t>(address_ >> 16), static_cast<uint8_t>((address_ >> 11) & 0x1F),
                     static_cast<uint8_t>((address_ >> 8) & 0x07), static_cast<uint8_t>(address_ & 0xFC));
}

uint8_t PciHostBridge::ReadByte(uint16_t port, SimTime) {
  if (port < kPortPciConfigData) return static_cast<uint8_t>(address_ >> (8 * (port - kPortPciConfigAddress)));
  return static_cast<uint8_t>(DataDword() >> (8 * (port - kPortPciConfigData)));
}

uint16_t PciHostBridge::ReadWord(uint16_t port, SimTime now) {
  return static_cast<uint16_t>(ReadByte(port, now) |
                               (Decodes(static_cast<uint16_t>(port + 1)) ? ReadByte(port + 1, now) : 0xFF) << 8);
}

uint32_t PciHostBridge::ReadDword(uint16_t port, SimTime now) {
  if (port == kPortPciConfigAddress) return address_;
  if (port == kPortPciConfigData) return DataDword();
  return PortDevice::ReadDword(port, now);
}

void PciHostBridge::WriteByte(uint16_t port, uint8_t, SimTime) {
  if (port >= kPortPciConfigData) {
    ++config_writes_;
  } else {
    ++narrow_address_writes_;
  }
}

void PciHostBridge::WriteDword(uint16_t port, uint32_t value, SimTime) {
  if (port == kPortPciConfigAddress) {
    address_ = value;
  } else if (port == kPortPciConfigData) {
    ++config_writes_;
  } else {
    ++narrow_address_writes_;  // a dword that straddles the two registers
  }
}
