#include "sim/ata_drive.h"

AtaDrive::AtaDrive(const DriveConfig& config) : config_(config), spindle_(config) {
  // At power-on the drive has been through a reset long ago.
  FinishReset();
}

void AtaDrive::HoldReset() {
  step_ = Step::kResetHeld;
  transferring_ = false;
}

void AtaDrive::ReleaseReset(SimTime now) {
  if (step_ != Step::kResetHeld) return;
  step_ = Step::kResetting;
  busy_until_ = config_.faults.busy_stuck ? kSimNever : now + config_.reset_busy;
}

void AtaDrive::CatchUp(SimTime now) {
  if (busy_until_ == kSimNever || now < busy_until_) return;
  if (step_ == Step::kResetting) {
    FinishReset();
  } else if (step_ == Step::kIdentifying) {
    FinishIdentify();
  }
}

bool AtaDrive::Busy(SimTime now) {
  CatchUp(now);
  return step_ != Step::kIdle;
}

// Sector count and number 01h, then the cylinder registers tell a disk
// from a packet device.
void AtaDrive::SetSignature() {
  task_file_ = {0x01, 0x01, config_.packet ? kSignaturePacketLow : kSignatureDiskLow,
                config_.packet ? kSignaturePacketHigh : kSignatureDiskHigh};
}

void AtaDrive::FinishReset() {
  step_ = Step::kIdle;
  transferring_ = false;
  words_sent_ = 0;
  SetSignature();
  status_ = kStatusDrdy | kStatusDsc;
  // After a reset the error register holds the diagnostic code, 01h when
  // the drive passed; ERR stays clear unless the drive is faulty.
  error_ = kDiagnosticOk;
  if (config_.faults.error_before_identify) {
    status_ |= kStatusErr;
    error_ = *config_.faults.error_before_identify;
  }
}

void AtaDrive::FinishIdentify() {
  step_ = Step::kIdle;
  words_sent_ = 0;
  status_ = kStatusDrdy | kStatusDsc;
  error_ = 0;
  const DriveFaults& faults = config_.faults;
  if (faults.error_during_identify) {
    status_ |= kStatusErr;
    error_ = *faults.error_during_identify;
  } else if (faults.drq_never || (faults.drq_drop_after && *faults.drq_drop_after == 0)) {
    // The command ends as if it had worked, but no data is offered.
  } else {
    status_ |= kStatusDrq;
    transferring_ = true;
  }
}

void AtaDrive::Command(SimTime now, uint8_t code) {
  CatchUp(now);
  if (step_ != Step::kIdle) return;  // a busy drive takes no command
  transferring_ = false;
  // A disk knows IDENTIFY DEVICE, a packet device IDENTIFY PACKET DEVICE.
  if (code == (config_.packet ? kCommandIdentifyPacket : kCommandIdentify)) {
    step_ = Step::kIdentifying;
    busy_until_ = now + config_.identify_busy;
    return;
  }
  if (config_.packet && code == kCommandIdentify) {
    // Refused, and the signature put back so that the host can tell why.
    SetSignature();
    status_ = kStatusDrdy | kStatusErr;
    error_ = kErrorAbort;
    return;
  }
  // Every other command is refused at once.
  status_ = kStatusDrdy | kStatusDsc | kStatusErr;
  error_ = kErrorAbort;
}

uint8_t AtaDrive::Status(SimTime now) {
  CatchUp(now);
  // A packet device has no index sensor.
  const uint8_t index = !config_.packet && spindle_.IndexAt(now) ? kStatusIdx : 0;
  if (step_ != Step::kIdle) return kStatusBsy | index;
  return static_cast<uint8_t>(status_ | index);
}

uint8_t AtaDrive::Error(SimTime now) {
  CatchUp(now);
  return error_;
}

uint16_t AtaDrive::ReadData(SimTime now) {
  CatchUp(now);
  if (!transferring_) return 0;
  const uint16_t word = words_sent_ < config_.identify.size() ? config_.identify[words_sent_] : 0;
  if (words_sent_ < 0xFFFF) ++words_sent_;
  const DriveFaults& faults = config_.faults;
  const bool dropped = faults.drq_drop_after && words_sent_ >= *faults.drq_drop_after;
  const bool complete = words_sent_ >= config_.identify.size() && !faults.drq_stuck;
  if (dropped || complete) {
    transferring_ = false;
    status_ = static_cast<uint8_t>(status_ & ~kStatusDrq);
  }
  return word;
}

uint8_t AtaDrive::TaskFile(uint16_t reg, SimTime now) {
  CatchUp(now);
  return reg >= 2 && reg <= 5 ? task_file_[reg - 2] : 0x00;
}

void AtaDrive::WriteTaskFile(uint16_t reg, uint8_t value, SimTime now) {
  CatchUp(now);
  if (reg >= 2 && reg <= 5) task_file_[reg - 2] = value;
}
