// Which drives the program reads through the firmware (hw/firmware_pass_thru.h):
// every drive a firmware driver publishes, unless /R asks for direct access.
// Without the firmware's protocols (the DOS program) every answer here is
// "none", known when the program is compiled: the questions themselves
// are out of line, asked only where there is a firmware to ask.
#pragma once
#include <stdint.h>

#include "hw/channel.h"
#include "hw/drive_link.h"
#include "hw/firmware_pass_thru.h"
#include "hw/pci.h"

uint8_t AskFirmwareDrive(const IdeChannel& channel, uint8_t unit);
uint8_t AskFirmwareDrive(const PciFunction& f, uint8_t n);
uint8_t AskFirmwareController(const PciFunction& f);
uint8_t AskFirmwareUnits(const IdeChannel& channel);

// The firmware's drive `unit` of the IDE channel, or kNoFirmwareDrive.
inline uint8_t FirmwareDriveOf(const IdeChannel& channel, uint8_t unit) {
  if constexpr (kFirmwarePassThru) return AskFirmwareDrive(channel, unit);
  return kNoFirmwareDrive;
}

// The firmware's drive on port `n` of the AHCI function, or kNoFirmwareDrive.
inline uint8_t FirmwareDriveOf(const PciFunction& f, uint8_t n) {
  if constexpr (kFirmwarePassThru) return AskFirmwareDrive(f, n);
  return kNoFirmwareDrive;
}

// The firmware's NVMe controller at the function, or kNoFirmwareDrive.
inline uint8_t FirmwareControllerOf(const PciFunction& f) {
  if constexpr (kFirmwarePassThru) return AskFirmwareController(f);
  return kNoFirmwareDrive;
}

// The drives of the channel the firmware publishes: bit 0 the master, bit 1
// the slave. A drive it does not publish (a CD drive: the ATA pass-through
// carries no packet commands) is read directly, as on DOS.
inline constexpr uint8_t kBothUnits = 3;
inline uint8_t FirmwareUnitsOf(const IdeChannel& channel) {
  if constexpr (kFirmwarePassThru) return AskFirmwareUnits(channel);
  return 0;
}

// How the drive `unit` of the channel is reached: the firmware's drive when
// there is one, else the channel's task file.
inline DriveLink ChannelLink(const IdeChannel& channel, uint8_t unit, uint8_t firmware) {
  return firmware != kNoFirmwareDrive ? FirmwareLink(firmware) : DriveLink{&channel, unit, nullptr};
}
