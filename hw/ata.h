// The ATA (IDE) channels, driven through their task-file registers by
// polling, with no interrupt and no BIOS service.
//
// A PC has two channels, each with a master and a slave drive: the primary
// decodes the command block 0x1F0-0x1F7 and the device control register
// 0x3F6, the secondary 0x170-0x177 and 0x376. Every routine here takes the
// channel it works on.
#pragma once
#include <stdint.h>

// One channel: where its command block starts and its device control port.
struct IdeChannel {
  uint16_t CommandBase;  // data register; the others follow it
  uint16_t Control;      // device control (write) / alternate status (read)
};

inline constexpr IdeChannel kAtaPrimary = {0x1F0, 0x3F6};
inline constexpr IdeChannel kAtaSecondary = {0x170, 0x376};
inline constexpr IdeChannel kIdeChannels[] = {kAtaPrimary, kAtaSecondary};

// Registers of the command block, as offsets from its base.
inline constexpr uint16_t kAtaRegData = 0;          // 16-bit data register
inline constexpr uint16_t kAtaRegError = 1;         // error register (read)
inline constexpr uint16_t kAtaRegCylinderLow = 4;   // carries the device signature
inline constexpr uint16_t kAtaRegCylinderHigh = 5;  // after a reset or a refused IDENTIFY
inline constexpr uint16_t kAtaRegDriveHead = 6;     // drive/head register
inline constexpr uint16_t kAtaRegStatus = 7;        // status register (read)
inline constexpr uint16_t kAtaRegCommand = 7;       // command register (write)

inline constexpr uint16_t AtaPort(const IdeChannel& channel, uint16_t reg) {
  return static_cast<uint16_t>(channel.CommandBase + reg);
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

inline constexpr uint8_t kAtaControlSrst = 0x04;  // software reset held; nIEN clear
inline constexpr uint8_t kAtaSelectMaster = 0xA0;
inline constexpr uint8_t kAtaSelectSlaveBit = 0x10;
inline constexpr uint8_t kAtaCmdIdentifyDevice = 0xEC;
inline constexpr uint8_t kAtaCmdIdentifyPacketDevice = 0xA1;

// A device that implements the PACKET feature set (CD/DVD drives, ZIP and
// tape drives) refuses IDENTIFY DEVICE and leaves this signature in the
// cylinder registers.
inline constexpr uint8_t kAtaPacketSignatureLow = 0x14;
inline constexpr uint8_t kAtaPacketSignatureHigh = 0xEB;

inline constexpr uint16_t kBusyPollLimit = 1000;
inline constexpr uint16_t kIdentifyWords = 256;

// The answer to IDENTIFY (PACKET) DEVICE: word i as read from the data register.
struct IdentifyBlock {
  uint16_t words[kIdentifyWords];
};

// The block of the last identify command. Only hw/ writes it; the
// report sections read it through a const reference.
extern IdentifyBlock IdentifyBuffer;

// Byte i of the block in memory order: byte 2k is the low byte of word k.
inline uint8_t IdentifyByte(const IdentifyBlock& block, uint16_t i) {
  const uint16_t word = block.words[(i >> 1) & (kIdentifyWords - 1)];
  return static_cast<uint8_t>((i & 1) != 0 ? word >> 8 : word);
}

// How the identification of one drive went.
enum IdentifyOutcome : uint8_t {
  kIdentified,    // the command ended without error; the block holds its words
  kErrorBefore,   // ERR after the reset and the drive select
  kErrorDuring,   // IDENTIFY ended with ERR
  kAbsent,        // nothing drives the bus (a secondary channel without controller)
  kPacketDevice,  // IDENTIFY DEVICE refused, and the packet signature shown
};

void WaitNotBusy(const IdeChannel& channel);
uint8_t ReadErrorCode(const IdeChannel& channel);
// Returns false when the bus of a secondary channel floats (nothing
// answers): the wait for the drives is then skipped.
bool ResetController(const IdeChannel& channel);
void SelectDrive(const IdeChannel& channel, uint8_t drive);
void IssueCommand(const IdeChannel& channel, uint8_t code);
// Reset, select, IDENTIFY DEVICE and its transfer into IdentifyBuffer.
IdentifyOutcome IdentifyDrive(const IdeChannel& channel, uint8_t drive);
// IDENTIFY PACKET DEVICE on the drive selected last, with the same waits
// and checks: kIdentified when it ended without error after all 256 words,
// else kErrorDuring.
IdentifyOutcome IdentifyPacketDevice(const IdeChannel& channel);
// Reset, then drive 0 selected: the state the program leaves a channel in.
void LeaveChannel(const IdeChannel& channel);
