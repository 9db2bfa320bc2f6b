// The PCI host bridge's configuration mechanism #1 at 0CF8h-0CFFh, over
// the configuration space of the machine's PCI functions.
//
// 0CF8h is the address register, taken by dword writes only: bit 31
// enables, bits 23:16 bus, 15:11 device, 10:8 function, 7:2 register. A
// dword read of 0CFCh (or a narrower one of 0CFCh-0CFFh) then gives that
// register of that function, FFFFFFFFh where no function is, or while bit
// 31 is clear. The functions' registers are fixed: a write to 0CFCh
// changes nothing and is only counted, as are byte and word writes to the
// address ports (0CF9h is the reset control register of Intel chipsets;
// nothing here resets).
//
// Each function's header: vendor and device IDs; command (bit 0 set with
// io_enabled), status 0; revision 0, prog-if, subclass, class; header type
// 0, bit 7 set on function 0 of a device that has others; BAR0-BAR3 the
// native channels' I/O blocks (command block, then control block = device
// control - 2, each with bit 0 set), 0 for a channel in compatibility
// mode; everything else 0. A function whose model brings its own header
// (an NVMe controller) has that header instead.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "sim/bus/port_device.h"
#include "sim/config/machine_config.h"

inline constexpr uint16_t kPortPciConfigAddress = 0x0CF8;
inline constexpr uint16_t kPortPciConfigData = 0x0CFC;

class PciHostBridge : public PortDevice {
 public:
  explicit PciHostBridge(const std::vector<PciFunctionConfig>& functions);

  bool Decodes(uint16_t port) const override { return port >= kPortPciConfigAddress && port <= 0x0CFF; }
  uint8_t ReadByte(uint16_t port, SimTime now) override;
  uint16_t ReadWord(uint16_t port, SimTime now) override;
  uint32_t ReadDword(uint16_t port, SimTime now) override;
  void WriteByte(uint16_t port, uint8_t value, SimTime now) override;
  void WriteDword(uint16_t port, uint32_t value, SimTime now) override;

  // The configuration dword at `reg` of a function, FFFFFFFFh for none.
  uint32_t ConfigDword(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) const;
  uint32_t Address() const { return address_; }
  uint8_t LastBus() const { return last_bus_; }
  // Writes that would have changed a function's registers: to 0CFCh-0CFFh.
  uint64_t ConfigWrites() const { return config_writes_; }
  // Byte or word writes to 0CF8h-0CFBh, which the address register ignores.
  uint64_t NarrowAddressWrites() const { return narrow_address_writes_; }

 private:
  struct Function {
    uint8_t bus, device, function;
    std::array<uint32_t, 64> config{};
  };

  // The dword 0CFCh answers with, from the address register.
  uint32_t DataDword() const;

  std::vector<Function> functions_;
  uint32_t address_ = 0;
  uint8_t last_bus_ = 0;
  uint64_t config_writes_ = 0;
  uint64_t narrow_address_writes_ = 0;
};
