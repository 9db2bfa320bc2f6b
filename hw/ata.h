// The primary ATA channel, driven through its task-file registers by
// polling, with no interrupt and no BIOS service.
#pragma once
#include <stdint.h>

inline constexpr uint16_t kAtaData = 0x1F0;           // 16-bit data register
inline constexpr uint16_t kAtaError = 0x1F1;          // error register (read)
inline constexpr uint16_t kAtaDriveHead = 0x1F6;      // drive/head register
inline constexpr uint16_t kAtaStatus = 0x1F7;         // status register (read)
inline constexpr uint16_t kAtaCommand = 0x1F7;        // command register (write)
inline constexpr uint16_t kAtaDeviceControl = 0x3F6;  // device control (write)

inline constexpr uint8_t kAtaStatusBsy = 0x80;  // busy
inline constexpr uint8_t kAtaStatusDrq = 0x08;  // data request
inline constexpr uint8_t kAtaStatusIdx = 0x02;  // index pulse, once per revolution
inline constexpr uint8_t kAtaStatusErr = 0x01;  // error: see the error register

inline constexpr uint8_t kAtaControlSrst = 0x04;  // software reset held; nIEN clear
inline constexpr uint8_t kAtaSelectMaster = 0xA0;
inline constexpr uint8_t kAtaSelectSlaveBit = 0x10;
inline constexpr uint8_t kAtaCmdIdentifyDevice = 0xEC;

inline constexpr uint16_t kBusyPollLimit = 1000;
inline constexpr uint16_t kIdentifyWords = 256;

// The answer to IDENTIFY DEVICE: word i as read from the data register.
struct IdentifyBlock {
  uint16_t words[kIdentifyWords];
};

// The block of the last IDENTIFY DEVICE. Only IdentifyDrive writes it; the
// report sections read it through a const reference.
extern IdentifyBlock IdentifyBuffer;

// Byte i of the block in memory order: byte 2k is the low byte of word k.
inline uint8_t IdentifyByte(const IdentifyBlock& block, uint16_t i) {
  const uint16_t word = block.words[(i >> 1) & (kIdentifyWords - 1)];
  return static_cast<uint8_t>((i & 1) != 0 ? word >> 8 : word);
}

void WaitNotBusy();
uint8_t ReadErrorCode();
void ResetController();
void SelectDrive(uint8_t drive);
void IssueCommand(uint8_t code);
void IdentifyDrive();
