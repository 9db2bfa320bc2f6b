// One drive's firmware: what it answers to each command, whatever carries
// the command to it. The drive looks a command up in its command table, one
// entry per command code, as a drive's firmware (or an emulator's IDE core)
// dispatches; a code it does not know, or one its kind of device does not
// take, is refused with ABRT.
//
// The wire is another class's business: TaskFileDevice gives the drive the
// registers of a parallel ATA channel, with their BSY and DRQ pacing; a SATA
// port would hand the same drive the registers of a Register FIS.
#pragma once
#include <array>
#include <cstdint>

#include "sim/config/machine_config.h"
#include "sim/ide/spindle.h"
#include "sim/ide/task_file_registers.h"

// Status bits: BSY 0x80, DRDY 0x40, DSC 0x10, DRQ 0x08, IDX 0x02, ERR 0x01.
inline constexpr uint8_t kStatusBsy = 0x80;
inline constexpr uint8_t kStatusDrdy = 0x40;
inline constexpr uint8_t kStatusDsc = 0x10;
inline constexpr uint8_t kStatusDrq = 0x08;
inline constexpr uint8_t kStatusIdx = 0x02;
inline constexpr uint8_t kStatusErr = 0x01;
inline constexpr uint8_t kErrorAbort = 0x04;     // ABRT: command not done
inline constexpr uint8_t kDiagnosticOk = 0x01;   // error register after a reset
inline constexpr uint8_t kCommandIdentify = 0xEC;
inline constexpr uint8_t kCommandIdentifyPacket = 0xA1;
inline constexpr uint8_t kCommandSmart = 0xB0;
// SMART subcommands, in the features register, and the key a SMART command
// carries in the cylinder registers.
inline constexpr uint8_t kSmartReadData = 0xD0;
inline constexpr uint8_t kSmartReadThresholds = 0xD1;
inline constexpr uint8_t kSmartReturnStatus = 0xDA;
inline constexpr uint8_t kSmartReadLog = 0xD5;
inline constexpr uint8_t kLogSummaryError = 0x01;
inline constexpr uint8_t kLogSelfTest = 0x06;
// The host protected area and the device configuration overlay, read only:
// the commands that set a maximum, or set, freeze or restore an overlay,
// are unknown to the drive (and the port guard stops them).
inline constexpr uint8_t kCommandReadNativeMax = 0xF8;
inline constexpr uint8_t kCommandReadNativeMaxExt = 0x27;
inline constexpr uint8_t kCommandConfigurationOverlay = 0xB1;
inline constexpr uint8_t kOverlayIdentify = 0xC2;
inline constexpr uint8_t kDeviceLba = 0x40;  // device register bit 6
inline constexpr uint8_t kSmartKeyMid = 0x4F;
inline constexpr uint8_t kSmartKeyHigh = 0xC2;
// RETURN STATUS puts the key back when every attribute is above its
// threshold, and these two bytes when one is at or below it.
inline constexpr uint8_t kSmartExceededMid = 0xF4;
inline constexpr uint8_t kSmartExceededHigh = 0x2C;
// What a reset leaves in the cylinder registers: the device's signature.
inline constexpr uint8_t kSignatureDiskLow = 0x00;
inline constexpr uint8_t kSignatureDiskHigh = 0x00;
inline constexpr uint8_t kSignaturePacketLow = 0x14;
inline constexpr uint8_t kSignaturePacketHigh = 0xEB;

class AtaDrive {
 public:
  explicit AtaDrive(const DriveConfig& config);

  // The registers a reset leaves: the signature (sector count and number
  // 01h, the cylinder registers telling a disk from a packet device) and the
  // diagnostic code in the error register.
  ResultRegisters AfterReset() const;
  // Runs one command written with these registers.
  DriveResponse Execute(const TaskFileRegisters& command) const;

  const DriveConfig& config() const { return config_; }
  bool packet() const { return config_.packet; }
  Spindle& spindle() { return spindle_; }
  const Spindle& spindle() const { return spindle_; }

 private:
  using Handler = DriveResponse (AtaDrive::*)(const TaskFileRegisters&) const;
  // Which kinds of device take a command.
  enum Takers : uint8_t { kDisk = 1, kPacket = 2, kAnyDevice = kDisk | kPacket };
  struct CommandEntry {
    Handler run = nullptr;  // nullptr: not a command this drive knows
    uint8_t takers = 0;
  };
  using CommandTable = std::array<CommandEntry, 256>;
  static const CommandTable& Commands();

  DriveResponse IdentifyDevice(const TaskFileRegisters& command) const;
  DriveResponse IdentifyPacketDevice(const TaskFileRegisters& command) const;
  DriveResponse Abort(const TaskFileRegisters& command) const;
  DriveResponse SendIdentify(const TaskFileRegisters& command) const;
  DriveResponse Smart(const TaskFileRegisters& command) const;
  DriveResponse SendSector(const TaskFileRegisters& command, const DriveSector& sector) const;
  DriveResponse ReturnSmartStatus(const TaskFileRegisters& command) const;
  DriveResponse ReadSmartLog(const TaskFileRegisters& command) const;
  DriveResponse ReadNativeMax(const TaskFileRegisters& command) const;
  DriveResponse ReadNativeMaxExt(const TaskFileRegisters& command) const;
  DriveResponse ConfigurationOverlay(const TaskFileRegisters& command) const;
  bool SmartEnabled() const;

  DriveConfig config_;
  Spindle spindle_;
};

// The registers as the host wrote them, to start an answer from.
ResultRegisters Unchanged(const TaskFileRegisters& command);
