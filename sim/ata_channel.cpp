#include "sim/ata_channel.h"

AtaChannel::AtaChannel(const MachineConfig& config) : present_(config.controller) {
  if (!present_) return;
  if (config.master) drives_[0].emplace(*config.master);
  if (config.slave) drives_[1].emplace(*config.slave);
}

uint8_t AtaChannel::ReadByte(uint16_t port, SimTime now) {
  if (!present_) return 0xFF;
  AtaDrive* drive = Drive(SelectedDrive());
  if (drive == nullptr) return 0x00;
  switch (port) {
    case kPortAtaData:
      // An 8-bit read of the data register still takes a whole word from
      // the drive; the upper half is lost.
      return static_cast<uint8_t>(drive->ReadData(now));
    case kPortAtaError:
      return drive->Error(now);
    case kPortAtaDriveHead:
      return drive_head_;
    case kPortAtaStatus:
    case kPortAtaControl:  // alternate status: the same bits
      return drive->Status(now);
    default:
      return task_file_[port - 0x1F1];
  }
}

uint16_t AtaChannel::ReadWord(uint16_t port, SimTime now) {
  if (!present_) return 0xFFFF;
  if (port == kPortAtaData) {
    AtaDrive* drive = Drive(SelectedDrive());
    return drive != nullptr ? drive->ReadData(now) : 0x0000;
  }
  // The other registers are 8 bits wide: a word read takes the next port
  // for its high byte, as the bus splits it.
  const uint8_t low = ReadByte(port, now);
  const uint16_t next = static_cast<uint16_t>(port + 1);
  const uint8_t high = Decodes(next) ? ReadByte(next, now) : 0xFF;
  return static_cast<uint16_t>(high << 8 | low);
}

void AtaChannel::WriteByte(uint16_t port, uint8_t value, SimTime now) {
  if (!present_) return;
  switch (port) {
    case kPortAtaControl: {
      const bool srst = (value & kControlSrst) != 0;
      if (srst && !srst_) {
        // A software reset resets both drives and clears the DEV bit.
        for (auto& d : drives_) {
          if (d) d->HoldReset();
        }
        drive_head_ = static_cast<uint8_t>(drive_head_ & ~kDriveHeadDev);
      } else if (!srst && srst_) {
        for (auto& d : drives_) {
          if (d) d->ReleaseReset(now);
        }
      }
      srst_ = srst;
      return;
    }
    case kPortAtaDriveHead:
      drive_head_ = value;
      return;
    case kPortAtaStatus: {  // the command register
      AtaDrive* drive = Drive(SelectedDrive());
      if (drive != nullptr) drive->Command(now, value);
      return;
    }
    case kPortAtaData:
      return;  // no command the drives know takes data from the host
    default:
      task_file_[port - 0x1F1] = value;
      return;
  }
}
