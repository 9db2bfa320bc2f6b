// A drive as a parallel ATA channel sees it: its own copy of the command
// block registers, BSY while it works, and the PIO data-in transfer paced
// by DRQ. What a command does is the drive's (AtaDrive::Execute); this class
// holds the registers the host writes, hands them over when the command
// register is written, and shows the answer when the drive's busy time is
// over.
//
// While BSY is set the other status bits mean nothing on real drives; this
// drive shows BSY alone, plus IDX, which comes from the spindle's sensor and
// not from the drive's firmware.
//
// Timed steps (the end of a reset, the end of a command) are finished
// lazily, when a register is next looked at.
#pragma once
#include <cstdint>

#include "sim/config/machine_config.h"
#include "sim/ide/ata_drive.h"
#include "sim/ide/task_file_registers.h"
#include "sim/time/sim_time.h"

class TaskFileDevice {
 public:
  explicit TaskFileDevice(const DriveConfig& config);

  // SRST set: the drive drops whatever it was doing and stays busy.
  void HoldReset();
  // SRST cleared: the drive finishes its reset after reset_busy.
  void ReleaseReset(SimTime now);
  // A write to the command register, the drive/head register's value with
  // it. Ignored while the drive is busy.
  void Command(SimTime now, uint8_t code, uint8_t device);

  uint8_t Status(SimTime now);
  // After Status(now): the status reads the same at every time before this
  // one, while nothing is written (the end of BSY, the next index edge).
  SimTime StatusStableUntil(SimTime now) const;
  uint8_t Error(SimTime now);
  // A 16-bit read of the data register.
  uint16_t ReadData(SimTime now);
  // The features (1, write only), sector count (2), sector number (3),
  // cylinder low (4) and high (5) registers, by their offset in the command
  // block; with `hob` the previous contents of 3-5 (a 48-bit answer's
  // high bytes). The drive/head register (6) is the channel's, but its
  // head bits (3:0) are the drive's: the host writes them, a 28-bit answer
  // leaves an address's bits 24-27 there (HeadBits).
  uint8_t TaskFile(uint16_t reg, SimTime now, bool hob = false);
  void WriteTaskFile(uint16_t reg, uint8_t value, SimTime now);
  uint8_t HeadBits(SimTime now);

  uint16_t WordsTransferred() const { return words_sent_; }
  bool Busy(SimTime now);
  // SRST held, or released and the drive not through its reset yet.
  bool Resetting(SimTime now);
  AtaDrive& drive() { return drive_; }

 private:
  enum class Step : uint8_t {
    kIdle,        // nothing pending
    kResetHeld,   // SRST asserted
    kResetting,   // SRST released, busy until busy_until_
    kExecuting,   // a command accepted, busy until busy_until_
  };

  void CatchUp(SimTime now);
  void FinishReset();
  void FinishCommand();
  void Show(const ResultRegisters& r);

  AtaDrive drive_;
  Step step_ = Step::kIdle;
  SimTime busy_until_ = 0;
  uint8_t status_ = kStatusDrdy | kStatusDsc;  // without BSY and IDX
  uint8_t error_ = kDiagnosticOk;
  TaskFileRegisters written_;  // what the host wrote, for the next command
  DriveResponse pending_;      // the answer of the command being executed
  bool transferring_ = false;
  uint16_t words_sent_ = 0;
  uint8_t head_bits_ = 0;
  uint8_t hob_[3] = {0, 0, 0};  // LBA low, mid, high: bits 24-47
};
