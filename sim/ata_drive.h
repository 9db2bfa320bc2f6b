// One drive on an ATA channel: its status, error, sector and cylinder
// registers, the command it is working on and the PIO transfer of IDENTIFY
// DEVICE (a disk) or IDENTIFY PACKET DEVICE (a packet device).
//
// Status bits: BSY 0x80, DRDY 0x40, DSC 0x10, DRQ 0x08, IDX 0x02, ERR 0x01.
// While BSY is set the other bits mean nothing on real drives; this drive
// shows BSY alone, plus IDX, which comes from the spindle's sensor and not
// from the drive's firmware.
//
// Timed steps (the end of a reset, the preparation of the identify data)
// are finished lazily, when a register is next looked at.
#pragma once
#include <array>
#include <cstdint>

#include "sim/machine_config.h"
#include "sim/sim_time.h"
#include "sim/spindle.h"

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
// What a reset leaves in the cylinder registers: the device's signature.
inline constexpr uint8_t kSignatureDiskLow = 0x00;
inline constexpr uint8_t kSignatureDiskHigh = 0x00;
inline constexpr uint8_t kSignaturePacketLow = 0x14;
inline constexpr uint8_t kSignaturePacketHigh = 0xEB;

class AtaDrive {
 public:
  explicit AtaDrive(const DriveConfig& config);

  // SRST set: the drive drops whatever it was doing and stays busy.
  void HoldReset();
  // SRST cleared: the drive finishes its reset after reset_busy.
  void ReleaseReset(SimTime now);
  // A write to the command register. Ignored while the drive is busy.
  void Command(SimTime now, uint8_t code);

  uint8_t Status(SimTime now);
  uint8_t Error(SimTime now);
  // A 16-bit read of the data register.
  uint16_t ReadData(SimTime now);
  // The sector count (2), sector number (3), cylinder low (4) and high (5)
  // registers, by their offset in the command block.
  uint8_t TaskFile(uint16_t reg, SimTime now);
  void WriteTaskFile(uint16_t reg, uint8_t value, SimTime now);

  uint16_t WordsTransferred() const { return words_sent_; }
  bool Busy(SimTime now);
  Spindle& spindle() { return spindle_; }

 private:
  enum class Step : uint8_t {
    kIdle,          // nothing pending
    kResetHeld,     // SRST asserted
    kResetting,     // SRST released, busy until busy_until_
    kIdentifying,   // IDENTIFY DEVICE accepted, busy until busy_until_
  };

  void CatchUp(SimTime now);
  void FinishReset();
  void FinishIdentify();
  void SetSignature();

  DriveConfig config_;
  Spindle spindle_;
  Step step_ = Step::kIdle;
  SimTime busy_until_ = 0;
  uint8_t status_ = kStatusDrdy | kStatusDsc;  // without BSY and IDX
  uint8_t error_ = kDiagnosticOk;
  bool transferring_ = false;
  uint16_t words_sent_ = 0;
  // Sector count, sector number, cylinder low, cylinder high.
  std::array<uint8_t, 4> task_file_{};
};
