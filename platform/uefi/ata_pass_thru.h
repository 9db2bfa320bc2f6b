// The program's ATA commands as the firmware's ATA pass-through protocol
// takes them (UEFI 13.13), and its answer as the core's command path gives
// it (hw/ata.h): the same task file in the command block, the same
// registers back from the status block.
//
// Only the commands the program sends an ATA drive are ever passed, each
// bounded by the direct path's 5 s: IDENTIFY (PACKET) DEVICE, SMART READ
// DATA, READ THRESHOLDS, RETURN STATUS and READ LOG with the SMART key,
// READ NATIVE MAX ADDRESS (EXT) and DEVICE CONFIGURATION IDENTIFY. Anything
// that writes, sets or starts is refused here before the firmware sees it.
#pragma once
#include <stdint.h>

#include "efi_types.h"
#include "hw/ata.h"
#include "hw/firmware_pass_thru.h"

// 5 s in the protocols' 100 ns units.
inline constexpr uint64_t kPassThruTimeout = 50'000'000;
inline constexpr uint32_t kAtaSectorBytes = 512;

// Is the task one of the commands above? `data_in`: it is sent as one
// that reads a sector (only those that do are allowed so).
bool AtaCommandAllowed(const TaskFile& task, bool data_in);

// One call's packet and the blocks it points to. The firmware checks the
// status block against IoAlign as it checks the data (OVMF: 8), so both
// blocks stand on 16 bytes.
struct AtaPacket {
  alignas(16) EFI_ATA_COMMAND_BLOCK acb;
  alignas(16) EFI_ATA_STATUS_BLOCK asb;
  EFI_ATA_PASS_THRU_COMMAND_PACKET packet;
};
// The packet of `task`: PIO data-in of one 512-byte sector into `buffer`,
// or no data when `buffer` is null. The device register's slave bit is
// `slave_bit`, not the task's: the core names the drive by the protocol's
// port and port multiplier port, and on an IDE channel the firmware takes
// the drive's select from the command block alone (0 for a SATA port).
void BuildAtaPacket(const TaskFile& task, uint8_t slave_bit, void* buffer, AtaPacket& p);
// What the call's status and status block say, as the core's outcomes:
// kIdentified; kErrorDuring when the drive ended the command with ERR;
// kNoAnswer when the bound ran out; else kFirmwareRefused, and `refusal`
// says why (short data included).
CommandResult AtaResultOf(EFI_STATUS status, const AtaPacket& p, bool data_in, FirmwareRefusal& refusal);

// The whole call on `port` / `multiplier` of the protocol: the check, the
// packet, the transfer through a buffer aligned for any IoAlign, the
// result. `answer` keeps the status block (the address a command without
// data answers with).
CommandResult SendAtaPassThru(EFI_ATA_PASS_THRU_PROTOCOL* protocol, uint16_t port, uint16_t multiplier,
                              uint8_t slave_bit, const TaskFile& task, IdentifyBlock* data,
                              EFI_ATA_STATUS_BLOCK& answer, FirmwareRefusal& refusal);
