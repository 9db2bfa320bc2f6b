// A drive reached one of the ways the program knows: through an IDE
// channel's task file (`channel`, drive `unit`), through a SATA port
// (`port`; the device register then names drive 0), or, where the firmware
// drives the controller (hw/firmware_pass_thru.h), through the firmware's
// ATA pass-through (neither channel nor port; `unit` is the firmware's
// drive). The commands beyond IDENTIFY go through these three routines, so
// that each is written once for every transport.
#pragma once
#include <stdint.h>

#include "hw/ahci.h"
#include "hw/ata.h"
#include "hw/firmware_pass_thru.h"

struct DriveLink {
  const IdeChannel* channel;  // when port is null
  uint8_t unit;
  const SataPort* port;
};

// The drive the firmware's pass-through reaches as `drive`.
inline DriveLink FirmwareLink(uint8_t drive) { return DriveLink{nullptr, drive, nullptr}; }
inline bool IsFirmwareLink(const DriveLink& link) {
  return kFirmwarePassThru && link.channel == nullptr && link.port == nullptr;
}

// The drive/head value of the link's drive, with `lba` (kAtaSelectLba or 0).
// (Through the firmware the back end sets the slave bit from its own table.)
inline uint8_t DriveLinkDevice(const DriveLink& link, uint8_t lba) {
  return static_cast<uint8_t>(kAtaSelectMaster | lba | ((link.unit & 1) != 0 ? kAtaSelectSlaveBit : 0));
}

CommandResult SendDataIn(const DriveLink& link, const TaskFile& task, IdentifyBlock& block);
CommandResult SendNoData(const DriveLink& link, const TaskFile& task);
// The address the last command without data answered with (ReadAnswerAddress,
// SataAnswerAddress, FirmwareAtaAnswerAddress): 28 bits, or 48 with `ext`.
uint64_t AnswerAddress(const DriveLink& link, bool ext);

// IDENTIFY DEVICE and IDENTIFY PACKET DEVICE on a drive no reset comes
// before (the firmware's): the outcomes of IdentifyDrive and
// IdentifyPacketDevice, a refusal that shows the packet signature being
// kPacketDevice.
CommandResult IdentifyOverLink(const DriveLink& link, IdentifyBlock& block);
CommandResult IdentifyPacketOverLink(const DriveLink& link, IdentifyBlock& block);
