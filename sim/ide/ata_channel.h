// One ATA channel: eight task-file ports from its base (0x1F0-0x1F7 on the
// primary, 0x170-0x177 on the secondary, 0x1E8 and 0x168 on the ISA
// tertiary and quaternary, anywhere for a PCI channel in native mode) and
// the device control / alternate status port (0x3F6, 0x376, 0x3EE, 0x36E,
// ...), shared by a master and a slave.
//
// Both drives see every write; the DEV bit (bit 4) of the drive/head
// register decides which one answers reads and takes commands. The sector
// and cylinder registers belong to each drive: after a reset each drive
// leaves its own signature there (a disk 00h/00h, a packet device 14h/EBh).
//
// Who answers when something is missing:
// - No controller: nothing drives the bus, every byte port reads 0xFF and
//   the data port 0xFFFF; writes go nowhere.
// - A selected drive that is absent: its partner answers for it with 0x00
//   in status and error, the data port reads 0x0000, and its commands are
//   ignored (QEMU behaves so).
// - A controller with no drive at all: the same 0x00 everywhere. The ATA
//   standard puts a pull-down on data line 7 at the host so that an empty
//   channel never reads as busy, and QEMU answers 0x00 there too.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "sim/bus/port_device.h"
#include "sim/config/machine_config.h"
#include "sim/ide/task_file_device.h"

// The primary channel's ports.
inline constexpr uint16_t kPortAtaData = 0x1F0;
inline constexpr uint16_t kPortAtaError = 0x1F1;
inline constexpr uint16_t kPortAtaCylinderLow = 0x1F4;
inline constexpr uint16_t kPortAtaCylinderHigh = 0x1F5;
inline constexpr uint16_t kPortAtaDriveHead = 0x1F6;
inline constexpr uint16_t kPortAtaStatus = 0x1F7;   // read: status
inline constexpr uint16_t kPortAtaCommand = 0x1F7;  // write: command
inline constexpr uint16_t kPortAtaControl = 0x3F6;
// The secondary channel's.
inline constexpr uint16_t kPortAta2Base = 0x170;
inline constexpr uint16_t kPortAta2Control = 0x376;
// The ISA tertiary and quaternary channels'.
inline constexpr uint16_t kPortAta3Base = 0x1E8;
inline constexpr uint16_t kPortAta3Control = 0x3EE;
inline constexpr uint16_t kPortAta4Base = 0x168;
inline constexpr uint16_t kPortAta4Control = 0x36E;

inline constexpr uint8_t kControlSrst = 0x04;
inline constexpr uint8_t kControlNien = 0x02;
// HOB: reads of the LBA registers show their previous contents (bits 24-47
// of a 48-bit answer) until the next write to the command block.
inline constexpr uint8_t kControlHob = 0x80;
inline constexpr uint8_t kDriveHeadDev = 0x10;

class AtaChannel : public PortDevice {
 public:
  // present false: no controller on the channel.
  // reset_keeps_select: the reset of MachineConfig::reset_keeps_select.
  AtaChannel(uint16_t base, uint16_t control, bool present, const std::optional<DriveConfig>& master,
             const std::optional<DriveConfig>& slave, bool reset_keeps_select = false);

  bool Decodes(uint16_t port) const override {
    return (port >= base_ && port <= base_ + kRegCommand) || port == control_;
  }
  uint8_t ReadByte(uint16_t port, SimTime now) override;
  uint16_t ReadWord(uint16_t port, SimTime now) override;
  // The status and alternate status registers hold until the selected
  // drive's next change; the channel with no controller, or no drive to
  // answer, reads the same until written.
  SimTime ReadStableUntil(uint16_t port, SimTime now) override;
  void WriteByte(uint16_t port, uint8_t value, SimTime now) override;

  uint16_t Base() const { return base_; }
  uint16_t Control() const { return control_; }
  bool Present() const { return present_; }
  // The device control register's nIEN bit, as last written.
  bool InterruptsMasked() const { return nien_; }

  // 0 (master) or 1 (slave): the drive the DEV bit selects.
  unsigned SelectedDrive() const { return (drive_head_ & kDriveHeadDev) != 0 ? 1 : 0; }
  bool ResetHeld() const { return srst_; }
  TaskFileDevice* Drive(unsigned n) { return drives_[n] ? &*drives_[n] : nullptr; }

 private:
  static constexpr uint16_t kRegData = 0;
  static constexpr uint16_t kRegError = 1;  // read: error; write: features
  static constexpr uint16_t kRegDriveHead = 6;
  static constexpr uint16_t kRegCommand = 7;  // read: status

  // With reset_keeps_select: a write to the task file is lost now.
  bool WriteLost(SimTime now);

  uint16_t base_;
  uint16_t control_;
  bool present_;
  bool reset_keeps_select_;
  std::array<std::optional<TaskFileDevice>, 2> drives_;
  uint8_t drive_head_ = 0xA0;
  bool srst_ = false;
  bool nien_ = false;
  bool hob_ = false;
};
