#include "platform/sim/port_guard.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "hw/ata.h"
#include "hw/capacity.h"
#include "hw/pci.h"
#include "hw/smart.h"
#include "platform/sim/sim_platform.h"

namespace {

// The three SMART subcommands that only read, and READ LOG.
bool IsSmartRead(int16_t features) {
  return features == kAtaSmartReadData || features == kAtaSmartReadThresholds || features == kAtaSmartReturnStatus;
}
bool IsSmartLogRead(const AtaCommandRegisters& r) {
  return r.features == kAtaSmartReadLog && r.sector_count == 1 &&
         (r.lba_low == kAtaLogSummaryError || r.lba_low == kAtaLogSelfTest);
}

PortGuard program_guard;

}  // namespace

// The four ISA positions, whatever the machine has there, and the native
// channels that decode I/O on the machine installed. The ports come from
// the machine, not from the program, so a base the program got wrong is
// caught.
const std::vector<PortGuard::Channel>& PortGuard::Channels() const {
  if (!channels_) {
    std::vector<Channel> channels;
    for (uint8_t k = kChannelPrimary; k <= kChannelQuaternary; ++k) {
      const IdeChannel fixed = FixedChannel(static_cast<ChannelKind>(k));
      const bool legacy = k == kChannelPrimary || k == kChannelSecondary;
      channels.push_back(Channel{fixed.command_base, fixed.control, legacy, !legacy});
    }
    if (Machine* machine = CurrentMachine()) {
      for (const auto& native : machine->native_channels()) {
        channels.push_back(Channel{native->Base(), native->Control(), false, false});
      }
    }
    channels_ = std::move(channels);
  }
  return *channels_;
}

const PortGuard::Channel* PortGuard::ChannelOf(uint16_t port) const {
  for (const Channel& c : Channels()) {
    if (port == c.control || (port >= c.command_base && port <= c.command_base + kAtaRegCommand)) return &c;
  }
  return nullptr;
}

bool IsPermittedAtaCommand(const AtaCommandRegisters& r) {
  switch (r.command) {
    case kAtaCmdIdentifyDevice:
    case kAtaCmdIdentifyPacketDevice:
    case kAtaCmdReadNativeMax:
    case kAtaCmdReadNativeMaxExt:
      return true;
    case kAtaCmdConfigurationOverlay:
      return r.features == kAtaOverlayIdentify;
    case kAtaCmdSmart:
      return r.lba_mid == kAtaSmartKeyMid && r.lba_high == kAtaSmartKeyHigh &&
             ((IsSmartRead(r.features) && r.sector_count == 0 && r.lba_low == 0) || IsSmartLogRead(r));
    default:
      return false;
  }
}

bool PortGuard::Permits(uint16_t port, uint8_t value) const {
  switch (port) {
    case 0x43:  // PIT mode: channel 0 in mode 2, or latch channel 0
      return value == 0x34 || value == 0x04;
    case 0x40:  // PIT channel 0 reload count, both bytes 0 (65536)
      return value == 0x00;
    default:
      break;
  }
  const Channel* c = ChannelOf(port);
  if (c == nullptr) return false;  // any other port (0CF8h-0CFFh included): never a byte
  if (port == c->control) {  // device control: SRST set, then cleared; or HOB
    const uint8_t nien = c->legacy ? 0x00 : kAtaControlNien;
    return value == (kAtaControlSrst | nien) || value == nien || value == (kAtaControlHob | nien);
  }
  switch (port - c->command_base) {
    case kAtaRegDriveHead:  // the master or the slave, head 0, CHS or LBA
      return value == 0xA0 || value == 0xB0 || value == 0xE0 || value == 0xF0;
    case kAtaRegFeatures:  // a SMART read, the overlay's IDENTIFY, or 00h beside an LBA select
      return IsSmartRead(value) || value == kAtaSmartReadLog || value == kAtaOverlayIdentify || value == 0x00;
    case kAtaRegSectorCount:  // the register test's pattern, or a SMART read's
      return value == 0x00 || value == 0x01 || (c->register_test && value == 0x55);
    case kAtaRegLbaLow:  // the register test's pattern, a log address or 00h
      return value == 0x00 || value == kAtaLogSummaryError || value == kAtaLogSelfTest ||
             (c->register_test && value == 0xAA);
    case kAtaRegCylinderLow:  // the SMART key, or 00h beside an LBA drive select
      return value == kAtaSmartKeyMid || value == 0x00;
    case kAtaRegCylinderHigh:
      return value == kAtaSmartKeyHigh || value == 0x00;
    case kAtaRegCommand: {
      const auto it = latched_.find(c->command_base);
      const Latched l = it == latched_.end() ? Latched{} : it->second;
      // A register not written since the last command counts as 00h, which
      // no SMART read is sent with.
      auto byte = [](int16_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v); };
      return IsPermittedAtaCommand(AtaCommandRegisters{value, byte(l.features), byte(l.sector_count),
                                                       byte(l.lba_low), byte(l.lba_mid), byte(l.lba_high)});
    }
    default:
      return false;  // the data register: never
  }
}

// A command, or a reset, leaves the registers to the drive (which writes
// its answer or its signature there): the next command must set its own.
void PortGuard::Record(uint16_t port, uint8_t value) {
  if (port == 0x40 || port == 0x43) return;  // the timer's: no channel's register
  const Channel* c = ChannelOf(port);
  if (c == nullptr) return;
  Latched& l = latched_[c->command_base];
  if (port == c->control || port == c->command_base + kAtaRegCommand) {
    l = Latched{};
  } else if (port == c->command_base + kAtaRegFeatures) {
    l.features = value;
  } else if (port == c->command_base + kAtaRegSectorCount) {
    l.sector_count = value;
  } else if (port == c->command_base + kAtaRegLbaLow) {
    l.lba_low = value;
  } else if (port == c->command_base + kAtaRegCylinderLow) {
    l.lba_mid = value;
  } else if (port == c->command_base + kAtaRegCylinderHigh) {
    l.lba_high = value;
  }
}

bool IsPermittedProgramWrite(uint16_t port, uint8_t value) { return PortGuard().Permits(port, value); }

// The address register selects what the data register shows; it changes
// nothing by itself, and the program puts back what it found there.
bool IsPermittedProgramDwordWrite(uint16_t port, uint32_t) { return port == kPortPciAddress; }

void ResetProgramGuard() { program_guard = PortGuard(); }

void CheckProgramWrite(uint16_t port, uint8_t value) {
  if (program_guard.Permits(port, value)) {
    program_guard.Record(port, value);
    return;
  }
  std::fprintf(stderr,
               "drvscope: forbidden port write by the program: 0x%02X to port 0x%03X "
               "(the program may only set up the PIT, reset an ATA channel, select a "
               "drive, send IDENTIFY DEVICE or IDENTIFY PACKET DEVICE, read SMART "
               "data, thresholds, status and two logs, the native maximum address and "
               "the configuration overlay)\n",
               value, port);
  std::abort();
}

void CheckProgramDwordWrite(uint16_t port, uint32_t value) {
  if (IsPermittedProgramDwordWrite(port, value)) return;
  std::fprintf(stderr,
               "drvscope: forbidden port write by the program: dword 0x%08X to port 0x%03X "
               "(the program writes whole dwords only to the PCI address register 0xCF8)\n",
               value, port);
  std::abort();
}
