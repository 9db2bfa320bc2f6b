// A drive reached either way the program knows: through an IDE channel's
// task file (`channel`, drive `unit`), or through a SATA port (`port`; the
// device register then names drive 0). The commands beyond IDENTIFY go
// through these three routines, so that each is written once for both.
#pragma once
#include <stdint.h>

#include "hw/ahci.h"
#include "hw/ata.h"

struct DriveLink {
  const IdeChannel* channel;  // when port is null
  uint8_t unit;
  const SataPort* port;
};

// The drive/head value of the link's drive, with `lba` (kAtaSelectLba or 0).
inline uint8_t DriveLinkDevice(const DriveLink& link, uint8_t lba) {
  return static_cast<uint8_t>(kAtaSelectMaster | lba | ((link.unit & 1) != 0 ? kAtaSelectSlaveBit : 0));
}

CommandResult SendDataIn(const DriveLink& link, const TaskFile& task, IdentifyBlock& block);
CommandResult SendNoData(const DriveLink& link, const TaskFile& task);
// The address the last command without data answered with (ReadAnswerAddress,
// SataAnswerAddress): 28 bits, or 48 with `ext`.
uint64_t AnswerAddress(const DriveLink& link, bool ext);
