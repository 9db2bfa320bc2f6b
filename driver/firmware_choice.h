// Which drives the program reads through the firmware (hw/firmware_pass_thru.h):
// every drive a firmware driver publishes, unless /R asks for direct access.
// Without the firmware's protocols (the DOS program) every answer here is
// "none", known when the program is compiled.
#pragma once
#include <stdint.h>

#include "driver/options.h"
#include "hw/channel.h"
#include "hw/drive_link.h"
#include "hw/firmware_pass_thru.h"
#include "hw/pci.h"

// The firmware's drive `unit` of the IDE channel, or kNoFirmwareDrive.
inline uint8_t FirmwareDriveOf(const IdeChannel& channel, uint8_t unit) {
  if constexpr (kFirmwarePassThru) {
    if (!Options.Raw) {
      const PciLocation& p = channel.pci;
      return FirmwareAtaDrive(FirmwarePlace{p.bus, p.device, p.function, channel.command_base, 0, unit});
    }
  }
  return kNoFirmwareDrive;
}

// The firmware's drive on port `n` of the AHCI function, or kNoFirmwareDrive.
inline uint8_t FirmwareDriveOf(const PciFunction& f, uint8_t n) {
  if constexpr (kFirmwarePassThru) {
    if (!Options.Raw) return FirmwareAtaDrive(FirmwarePlace{f.bus, f.device, f.function, 0, n, 0});
  }
  return kNoFirmwareDrive;
}

// The firmware's NVMe controller at the function, or kNoFirmwareDrive.
inline uint8_t FirmwareControllerOf(const PciFunction& f) {
  if constexpr (kFirmwarePassThru) {
    if (!Options.Raw) return FirmwareNvmeController(f.bus, f.device, f.function);
  }
  return kNoFirmwareDrive;
}

// How the drive `unit` of the channel is reached: the firmware's drive when
// there is one, else the channel's task file.
inline DriveLink ChannelLink(const IdeChannel& channel, uint8_t unit, uint8_t firmware) {
  return firmware != kNoFirmwareDrive ? FirmwareLink(firmware) : DriveLink{&channel, unit, nullptr};
}

// Does the firmware's driver own the channel: does it publish either of its
// drives? Then nothing of the channel is written: its drives are the
// firmware's, a unit it does not publish is not there.
inline bool FirmwareOwnsChannel(const IdeChannel& channel) {
  return FirmwareDriveOf(channel, 0) != kNoFirmwareDrive || FirmwareDriveOf(channel, 1) != kNoFirmwareDrive;
}
