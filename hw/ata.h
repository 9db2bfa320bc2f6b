// The ATA (IDE) channels, driven through their task-file registers by
// polling, with no interrupt and no BIOS service.
//
// A channel (hw/channel.h) holds a master and a slave drive behind a
// command block of eight ports and a device control register. Every
// routine here takes the channel it works on.
#pragma once
#include <stdint.h>

#include "hw/channel.h"

// Registers of the command block, as offsets from its base.
inline constexpr uint16_t kAtaRegData = 0;          // 16-bit data register
inline constexpr uint16_t kAtaRegError = 1;         // error register (read)
inline constexpr uint16_t kAtaRegFeatures = 1;      // features register (write)
inline constexpr uint16_t kAtaRegSectorCount = 2;
inline constexpr uint16_t kAtaRegLbaLow = 3;        // sector number
inline constexpr uint16_t kAtaRegCylinderLow = 4;   // LBA mid: carries the device signature
inline constexpr uint16_t kAtaRegCylinderHigh = 5;  // LBA high: after a reset or a refused IDENTIFY
inline constexpr uint16_t kAtaRegDriveHead = 6;     // drive/head register
inline constexpr uint16_t kAtaRegStatus = 7;        // status register (read)
inline constexpr uint16_t kAtaRegCommand = 7;       // command register (write)

inline constexpr uint16_t AtaPort(const IdeChannel& channel, uint16_t reg) {
  return static_cast<uint16_t>(channel.command_base + reg);
}
inline constexpr uint16_t AtaStatusPort(const IdeChannel& channel) {
  return AtaPort(channel, kAtaRegStatus);
}

inline constexpr uint8_t kAtaStatusBsy = 0x80;  // busy
inline constexpr uint8_t kAtaStatusDrq = 0x08;  // data request
inline constexpr uint8_t kAtaStatusIdx = 0x02;  // index pulse, once per revolution
inline constexpr uint8_t kAtaStatusErr = 0x01;  // error: see the error register
// Nothing drives the bus: every line floats high.
inline constexpr uint8_t kAtaStatusFloating = 0xFF;

// Error register: ABRT, the drive refused the command (or does not know it).
inline constexpr uint8_t kAtaErrorAbort = 0x04;
inline constexpr uint8_t kAtaControlSrst = 0x04;  // software reset held
inline constexpr uint8_t kAtaControlNien = 0x02;  // the drive's interrupt line held off
// HOB: the LBA registers read their previous contents, the high bytes of a
// 48-bit answer.
inline constexpr uint8_t kAtaControlHob = 0x80;
inline constexpr uint8_t kAtaSelectMaster = 0xA0;
inline constexpr uint8_t kAtaSelectSlaveBit = 0x10;
inline constexpr uint8_t kAtaSelectLba = 0x40;  // the address is an LBA, not CHS
inline constexpr uint8_t kAtaCmdIdentifyDevice = 0xEC;
inline constexpr uint8_t kAtaCmdIdentifyPacketDevice = 0xA1;

// A device that implements the PACKET feature set (CD/DVD drives, ZIP and
// tape drives) refuses IDENTIFY DEVICE and leaves this signature in the
// cylinder registers.
inline constexpr uint8_t kAtaPacketSignatureLow = 0x14;
inline constexpr uint8_t kAtaPacketSignatureHigh = 0xEB;

inline constexpr uint16_t kBusyPollLimit = 1000;
inline constexpr uint16_t kIdentifyWords = 256;

// The answer to IDENTIFY (PACKET) DEVICE: word i as read from the data
// register. Its words are laid out by the ATA command sets' "IDENTIFY
// DEVICE data" and "IDENTIFY PACKET DEVICE data" tables, whose offsets
// report/identify_fields.cpp names (kWord...). The SMART sectors and logs
// read into blocks of the same size (report/smart_layouts.h).
struct IdentifyBlock {
  uint16_t words[kIdentifyWords];
};
static_assert(sizeof(IdentifyBlock) == 512, "one sector of 256 words");

// The block of the drive being reported. The driver hands it to the
// identify routines, which fill it; the report sections read it through a
// const reference.
extern IdentifyBlock IdentifyBuffer;

// Byte i of the block in memory order: byte 2k is the low byte of word k.
inline uint8_t IdentifyByte(const IdentifyBlock& block, uint16_t i) {
  const uint16_t word = block.words[(i >> 1) & (kIdentifyWords - 1)];
  return static_cast<uint8_t>((i & 1) != 0 ? word >> 8 : word);
}

// The registers a command is written with, in the order of the ATA
// task file. `device` is the drive/head value (A0h master, B0h slave).
struct TaskFile {
  uint8_t command;
  uint8_t features;
  uint8_t sector_count;
  uint8_t lba_low;
  uint8_t lba_mid;
  uint8_t lba_high;
  uint8_t device;
};

// How a command, or the identification of a drive, went.
enum CommandOutcome : uint8_t {
  kIdentified,    // the command ended without error; the block holds its words
  kErrorBefore,   // ERR after the reset and the drive select: nothing was sent
  kErrorDuring,   // the command ended with ERR
  kAbsent,        // nothing drives the bus (a channel without controller)
  kPacketDevice,  // IDENTIFY DEVICE refused, and the packet signature shown
  // Over a SATA port (hw/ahci.h) only:
  kPortBusy,        // the port's engine would not stop: left as it was
  kNoAnswer,        // no answer within the bound
  kControllerError, // the HBA stopped with an interface or bus error
  // Through the firmware's pass-through (hw/firmware_pass_thru.h) only:
  kFirmwareRefused, // the protocol did not carry the command out
};

// What the drive's registers said when the command was over.
struct CommandResult {
  CommandOutcome outcome;
  uint8_t status;    // the status read that decided the outcome
  uint8_t error;     // the error register; 0 when status showed no ERR
  uint8_t lba_mid;   // cylinder low and high when the command ended: by
  uint8_t lba_high;  //   SendNoDataCommand always, by IdentifyDrive after
                     //   a refusal (a packet device's signature), else 0
  uint16_t words;    // data words transferred
};

// How the first, read-only look at a channel went.
enum ChannelProbe : uint8_t {
  kProbeAnswered,    // something that behaves as an IDE controller is there
  kProbeFloating,    // status and alternate status read FFh: nothing there
  kProbeNotIde,      // the registers do not keep what is written to them
};

void WaitNotBusy(const IdeChannel& channel);
uint8_t ReadErrorCode(const IdeChannel& channel);
// Returns false when the channel checks for a floating bus after its reset
// (kChannelFloatCheck) and nothing answers: the wait for the drives is
// then skipped.
bool ResetController(const IdeChannel& channel);
void SelectDrive(const IdeChannel& channel, uint8_t drive);
void IssueCommand(const IdeChannel& channel, uint8_t code);
// The one way a command that reads data is sent: the parameter registers
// (when any of features, sector count or the LBA registers is non-zero,
// each of them and the device register), the command, the wait, and the
// transfer of up to 256 words into `block`, each taken only while DRQ
// says a word is waiting; then status and error. The drive must have been
// selected (SelectDrive). The LBA registers are not read.
CommandResult SendDataInCommand(const IdeChannel& channel, const TaskFile& task, IdentifyBlock& block);
// The same for a command without data: the LBA registers are always read
// when it is over (SMART RETURN STATUS answers there).
CommandResult SendNoDataCommand(const IdeChannel& channel, const TaskFile& task);
// The address a command without data left in the LBA registers, into
// `address` low byte first: bits 0-23 in LBA low, mid and high, and bits
// 24-27 in the drive/head register, or with `ext` bits 24-47 in the same
// three read again with HOB set (device control is put back after). Reads
// only, apart from the HOB bit.
void ReadAnswerAddress(const IdeChannel& channel, bool ext, uint8_t address[6]);
// Reset, select, IDENTIFY DEVICE and its transfer into `block`. On an error
// the code in the result is read once more, for the report.
CommandResult IdentifyDrive(const IdeChannel& channel, uint8_t drive, IdentifyBlock& block);
// IDENTIFY PACKET DEVICE on the drive selected last, with the same waits
// and checks: kIdentified when it ended without error after all 256 words,
// else kErrorDuring.
CommandResult IdentifyPacketDevice(const IdeChannel& channel, uint8_t drive, IdentifyBlock& block);
// With kChannelProbeFirst: status and alternate status read, and with
// kChannelRegisterTest the register test, before anything else is written.
// Else kProbeAnswered without an access.
ChannelProbe ProbeChannel(const IdeChannel& channel);
// Drive 0 selected, reset, then drive 0 selected again: the state the
// program leaves a channel in, whichever drive it talked to last.
void LeaveChannel(const IdeChannel& channel);
