// The capacity a drive may hide from the BIOS, read and nothing else:
// - a host protected area (identify word 82 bit 10): the drive answers
//   READ NATIVE MAX ADDRESS (F8h), or READ NATIVE MAX ADDRESS EXT (27h) on
//   a drive with 48-bit addresses, with its highest address, beyond the
//   maximum that identify words 60-61 and 100-103 give when the area is set;
// - a device configuration overlay (word 83 bit 11): DEVICE CONFIGURATION
//   IDENTIFY (B1h, feature C2h) gives 512 bytes of what the drive could be
//   set to: its largest address, the transfer modes and features.
// The program never sends SET MAX (F9h, 37h), nor the overlay's RESTORE
// (C0h), FREEZE LOCK (C1h) or SET (C3h): each changes the drive.
#pragma once
#include <stdint.h>

#include "hw/drive_link.h"

inline constexpr uint8_t kAtaCmdReadNativeMax = 0xF8;
inline constexpr uint8_t kAtaCmdReadNativeMaxExt = 0x27;
inline constexpr uint8_t kAtaCmdConfigurationOverlay = 0xB1;
inline constexpr uint8_t kAtaOverlayIdentify = 0xC2;

// On the drive of the link (on a channel, the drive selected last): its
// highest address into `max` when the command ended without error (with
// `ext` the 48-bit form).
CommandResult ReadNativeMax(const DriveLink& link, bool ext, uint64_t& max);
// The overlay's 512 bytes into `sector`.
CommandResult ReadConfigurationOverlay(const DriveLink& link, IdentifyBlock& sector);
