#include "sim/ide/ata_drive.h"

#include "sim/ide/smart_sectors.h"

AtaDrive::AtaDrive(const DriveConfig& config) : config_(config), spindle_(config) {
  if (config_.smart) ShowSmartInIdentify(config_.smart->enabled, config_.identify);
}

ResultRegisters Unchanged(const TaskFileRegisters& command) {
  return ResultRegisters{.status = kStatusDrdy | kStatusDsc,
                         .error = 0,
                         .sector_count = command.sector_count,
                         .lba_low = command.lba_low,
                         .lba_mid = command.lba_mid,
                         .lba_high = command.lba_high,
                         .device = command.device};
}

ResultRegisters AtaDrive::AfterReset() const {
  ResultRegisters r{.status = kStatusDrdy | kStatusDsc,
                    // 01h: the drive passed its diagnostic.
                    .error = kDiagnosticOk,
                    .sector_count = 0x01,
                    .lba_low = 0x01,
                    .lba_mid = config_.packet ? kSignaturePacketLow : kSignatureDiskLow,
                    .lba_high = config_.packet ? kSignaturePacketHigh : kSignatureDiskHigh};
  // A faulty drive shows ERR and its code after every reset.
  if (config_.faults.error_before_identify) {
    r.status |= kStatusErr;
    r.error = *config_.faults.error_before_identify;
  }
  return r;
}

const AtaDrive::CommandTable& AtaDrive::Commands() {
  static const CommandTable table = [] {
    CommandTable t{};
    t[kCommandIdentifyPacket] = {&AtaDrive::IdentifyPacketDevice, kPacket};
    // A packet device refuses IDENTIFY DEVICE in a way of its own.
    t[kCommandIdentify] = {&AtaDrive::IdentifyDevice, kAnyDevice};
    // Packet devices have no SMART: they abort it.
    t[kCommandSmart] = {&AtaDrive::Smart, kDisk};
    t[kCommandReadNativeMax] = {&AtaDrive::ReadNativeMax, kDisk};
    t[kCommandReadNativeMaxExt] = {&AtaDrive::ReadNativeMaxExt, kDisk};
    t[kCommandConfigurationOverlay] = {&AtaDrive::ConfigurationOverlay, kDisk};
    return t;
  }();
  return table;
}

DriveResponse AtaDrive::Execute(const TaskFileRegisters& command) const {
  const CommandEntry& entry = Commands()[command.command];
  const uint8_t kind = config_.packet ? kPacket : kDisk;
  if (entry.run == nullptr || (entry.takers & kind) == 0) return Abort(command);
  return (this->*entry.run)(command);
}

// Every command the drive does not take ends at once with ABRT; the
// registers are left as the host wrote them.
DriveResponse AtaDrive::Abort(const TaskFileRegisters& command) const {
  DriveResponse response;
  response.registers = Unchanged(command);
  response.registers.status |= kStatusErr;
  response.registers.error = kErrorAbort;
  return response;
}

DriveResponse AtaDrive::IdentifyDevice(const TaskFileRegisters& command) const {
  if (!config_.packet) return SendIdentify(command);
  // Refused, and the signature put back so that the host can tell why; a
  // packet device shows no DSC.
  DriveResponse response;
  response.registers = AfterReset();
  response.registers.status = kStatusDrdy | kStatusErr;
  response.registers.error = kErrorAbort;
  response.registers.device = command.device;
  return response;
}

DriveResponse AtaDrive::IdentifyPacketDevice(const TaskFileRegisters& command) const {
  return SendIdentify(command);
}

// The identify block, after the time the drive takes to prepare it.
DriveResponse AtaDrive::SendIdentify(const TaskFileRegisters& command) const {
  DriveResponse response;
  response.busy = config_.identify_busy;
  response.registers = Unchanged(command);
  if (config_.faults.error_during_identify) {
    response.registers.status |= kStatusErr;
    response.registers.error = *config_.faults.error_during_identify;
    return response;
  }
  response.data_in = true;
  response.sector = config_.identify;
  return response;
}

// The address comes back in the LBA registers, in LBA form only (device
// bit 6 set by the host): bits 0-23 in LBA low, mid and high, bits 24-27 in
// the device register's head bits. A native maximum beyond 28 bits reads
// as the largest 28-bit address.
// A data-in command's answer: one sector, the registers as the command
// left them (SMART reads, their logs, the overlay's identify data).
DriveResponse AtaDrive::SendSector(const TaskFileRegisters& command, const DriveSector& sector) const {
  DriveResponse response;
  response.busy = config_.identify_busy;
  response.registers = Unchanged(command);
  response.data_in = true;
  response.sector = sector;
  return response;
}

DriveResponse AtaDrive::ReadNativeMax(const TaskFileRegisters& command) const {
  if (!config_.native_max || (command.device & kDeviceLba) == 0) return Abort(command);
  const uint64_t max = *config_.native_max < 0x0FFF'FFFF ? *config_.native_max : 0x0FFF'FFFF;
  DriveResponse response;
  response.busy = config_.identify_busy;
  response.registers = Unchanged(command);
  response.registers.lba_low = static_cast<uint8_t>(max);
  response.registers.lba_mid = static_cast<uint8_t>(max >> 8);
  response.registers.lba_high = static_cast<uint8_t>(max >> 16);
  response.registers.device = static_cast<uint8_t>((command.device & 0xF0) | ((max >> 24) & 0x0F));
  return response;
}

// The 48-bit form: bits 24-47 in the registers' previous contents.
DriveResponse AtaDrive::ReadNativeMaxExt(const TaskFileRegisters& command) const {
  if (!config_.native_max || (command.device & kDeviceLba) == 0) return Abort(command);
  const uint64_t max = *config_.native_max;
  DriveResponse response;
  response.busy = config_.identify_busy;
  response.registers = Unchanged(command);
  response.registers.lba_low = static_cast<uint8_t>(max);
  response.registers.lba_mid = static_cast<uint8_t>(max >> 8);
  response.registers.lba_high = static_cast<uint8_t>(max >> 16);
  response.registers.hob_lba_low = static_cast<uint8_t>(max >> 24);
  response.registers.hob_lba_mid = static_cast<uint8_t>(max >> 32);
  response.registers.hob_lba_high = static_cast<uint8_t>(max >> 40);
  return response;
}

// Of the overlay's features only IDENTIFY (C2h) is known: RESTORE (C0h),
// FREEZE LOCK (C1h) and SET (C3h) change the drive.
DriveResponse AtaDrive::ConfigurationOverlay(const TaskFileRegisters& command) const {
  if (command.features != kOverlayIdentify || !config_.configuration_overlay) return Abort(command);
  return SendSector(command, *config_.configuration_overlay);
}
