#include "platform/sim/port_guard.h"

#include <cstdio>
#include <cstdlib>

#include "hw/ata.h"

namespace {
constexpr uint8_t kSmartCommand = 0xB0;
constexpr uint8_t kSmartKeyMid = 0x4F;
constexpr uint8_t kSmartKeyHigh = 0xC2;

// The three SMART subcommands that only read.
bool IsSmartRead(int16_t features) { return features == 0xD0 || features == 0xD1 || features == 0xDA; }

PortGuard program_guard;
}  // namespace

bool IsPermittedAtaCommand(uint8_t command, uint8_t features, uint8_t lba_mid, uint8_t lba_high) {
  if (command == kAtaCmdIdentifyDevice || command == kAtaCmdIdentifyPacketDevice) return true;
  return command == kSmartCommand && IsSmartRead(features) && lba_mid == kSmartKeyMid &&
         lba_high == kSmartKeyHigh;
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
  for (unsigned n = 0; n < 2; ++n) {
    const IdeChannel& channel = kIdeChannels[n];
    if (port == channel.Control) {  // device control: SRST set, then cleared
      return value == 0x04 || value == 0x00;
    }
    if (port == AtaPort(channel, kAtaRegDriveHead)) {  // select the master or the slave, head 0
      return value == 0xA0 || value == 0xB0;
    }
    if (port == AtaPort(channel, kAtaRegError)) return IsSmartRead(value);  // the features register
    // Sector count and number: the SMART reads take no parameter there.
    if (port == AtaPort(channel, 2) || port == AtaPort(channel, 3)) return value == 0x00;
    if (port == AtaPort(channel, kAtaRegCylinderLow)) return value == kSmartKeyMid;
    if (port == AtaPort(channel, kAtaRegCylinderHigh)) return value == kSmartKeyHigh;
    if (port == AtaPort(channel, kAtaRegCommand)) {
      const Latched& l = latched_[n];
      // A register not written since the last command counts as 00h, which
      // no SMART read is sent with.
      auto byte = [](int16_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v); };
      return IsPermittedAtaCommand(value, byte(l.features), byte(l.lba_mid), byte(l.lba_high));
    }
  }
  return false;  // data, any other port: never
}

// A command, or a reset, leaves the registers to the drive (which writes
// its answer or its signature there): the next command must set its own.
void PortGuard::Record(uint16_t port, uint8_t value) {
  for (unsigned n = 0; n < 2; ++n) {
    const IdeChannel& channel = kIdeChannels[n];
    Latched& l = latched_[n];
    if (port == AtaPort(channel, kAtaRegError)) l.features = value;
    if (port == AtaPort(channel, kAtaRegCylinderLow)) l.lba_mid = value;
    if (port == AtaPort(channel, kAtaRegCylinderHigh)) l.lba_high = value;
    if (port == AtaPort(channel, kAtaRegCommand) || port == channel.Control) l = Latched{};
  }
}

bool IsPermittedProgramWrite(uint16_t port, uint8_t value) { return PortGuard().Permits(port, value); }

void ResetProgramGuard() { program_guard = PortGuard(); }

void CheckProgramWrite(uint16_t port, uint8_t value) {
  if (program_guard.Permits(port, value)) {
    program_guard.Record(port, value);
    return;
  }
  std::fprintf(stderr,
               "drvscope: forbidden port write by the program: 0x%02X to port 0x%03X "
               "(the program may only set up the PIT, reset an ATA channel, select a "
               "drive, send IDENTIFY DEVICE or IDENTIFY PACKET DEVICE and read SMART "
               "data, thresholds and status)\n",
               value, port);
  std::abort();
}
