#include "sim/ide/task_file_device.h"

#include <algorithm>

namespace {
// The drive's DRQ faults are those of its IDENTIFY transfer.
bool IsIdentify(uint8_t command) { return command == kCommandIdentify || command == kCommandIdentifyPacket; }
}  // namespace

TaskFileDevice::TaskFileDevice(const DriveConfig& config) : drive_(config) {
  // At power-on the drive has been through a reset long ago.
  FinishReset();
}

void TaskFileDevice::HoldReset() {
  step_ = Step::kResetHeld;
  transferring_ = false;
}

void TaskFileDevice::ReleaseReset(SimTime now) {
  if (step_ != Step::kResetHeld) return;
  step_ = Step::kResetting;
  busy_until_ = drive_.config().faults.busy_stuck ? kSimNever : now + drive_.config().reset_busy;
}

void TaskFileDevice::CatchUp(SimTime now) {
  if (busy_until_ == kSimNever || now < busy_until_) return;
  if (step_ == Step::kResetting) {
    FinishReset();
  } else if (step_ == Step::kExecuting) {
    FinishCommand();
  }
}

bool TaskFileDevice::Busy(SimTime now) {
  CatchUp(now);
  return step_ != Step::kIdle;
}

bool TaskFileDevice::Resetting(SimTime now) {
  CatchUp(now);
  return step_ == Step::kResetHeld || step_ == Step::kResetting;
}

// The registers the drive answers with become the ones the host reads.
void TaskFileDevice::Show(const ResultRegisters& r) {
  status_ = r.status;
  error_ = r.error;
  written_.sector_count = r.sector_count;
  written_.lba_low = r.lba_low;
  written_.lba_mid = r.lba_mid;
  written_.lba_high = r.lba_high;
  head_bits_ = static_cast<uint8_t>(r.device & 0x0F);
  hob_[0] = r.hob_lba_low;
  hob_[1] = r.hob_lba_mid;
  hob_[2] = r.hob_lba_high;
}

void TaskFileDevice::FinishReset() {
  step_ = Step::kIdle;
  transferring_ = false;
  words_sent_ = 0;
  Show(drive_.AfterReset());
}

void TaskFileDevice::FinishCommand() {
  step_ = Step::kIdle;
  words_sent_ = 0;
  Show(pending_.registers);
  if (!pending_.data_in) return;
  // The faults of the drive's bus interface: the IDENTIFY transfer ends
  // without data, or DRQ drops or sticks (ReadData).
  const DriveFaults& faults = drive_.config().faults;
  if (IsIdentify(written_.command) && (faults.drq_never || (faults.drq_drop_after && *faults.drq_drop_after == 0))) {
    return;  // the command ends as if it had worked, but no data is offered
  }
  status_ |= kStatusDrq;
  transferring_ = true;
}

void TaskFileDevice::Command(SimTime now, uint8_t code, uint8_t device) {
  CatchUp(now);
  if (step_ != Step::kIdle) return;  // a busy drive takes no command
  transferring_ = false;
  written_.command = code;
  written_.device = device;
  pending_ = drive_.Execute(written_);
  if (pending_.busy == 0) {
    FinishCommand();
    return;
  }
  step_ = Step::kExecuting;
  busy_until_ = now + pending_.busy;
}

uint8_t TaskFileDevice::Status(SimTime now) {
  CatchUp(now);
  // A packet device has no index sensor.
  const uint8_t index = !drive_.packet() && drive_.spindle().IndexAt(now) ? kStatusIdx : 0;
  if (step_ != Step::kIdle) return kStatusBsy | index;
  return static_cast<uint8_t>(status_ | index);
}

SimTime TaskFileDevice::StatusStableUntil(SimTime now) const {
  // Status(now) has caught up: a reset or a command still running ends at
  // busy_until_ (kSimNever for a drive stuck busy); a held reset and an
  // idle drive change only when the host writes.
  const bool timed = step_ == Step::kResetting || step_ == Step::kExecuting;
  const SimTime until = timed ? busy_until_ : kSimNever;
  return drive_.packet() ? until : std::min(until, drive_.spindle().IndexStableUntil(now));
}

uint8_t TaskFileDevice::Error(SimTime now) {
  CatchUp(now);
  return error_;
}

uint16_t TaskFileDevice::ReadData(SimTime now) {
  CatchUp(now);
  if (!transferring_) return 0;
  const uint16_t word = words_sent_ < pending_.sector.size() ? pending_.sector[words_sent_] : 0;
  if (words_sent_ < 0xFFFF) ++words_sent_;
  const DriveFaults& faults = drive_.config().faults;
  const bool identify = IsIdentify(written_.command);
  const bool dropped = identify && faults.drq_drop_after && words_sent_ >= *faults.drq_drop_after;
  const bool complete = words_sent_ >= pending_.sector.size() && !(identify && faults.drq_stuck);
  if (dropped || complete) {
    transferring_ = false;
    status_ = static_cast<uint8_t>(status_ & ~kStatusDrq);
  }
  return word;
}

uint8_t TaskFileDevice::TaskFile(uint16_t reg, SimTime now, bool hob) {
  CatchUp(now);
  if (hob && reg >= 3 && reg <= 5) return hob_[reg - 3];
  switch (reg) {
    case 2: return written_.sector_count;
    case 3: return written_.lba_low;
    case 4: return written_.lba_mid;
    case 5: return written_.lba_high;
    default: return 0x00;
  }
}

void TaskFileDevice::WriteTaskFile(uint16_t reg, uint8_t value, SimTime now) {
  CatchUp(now);
  switch (reg) {
    case 1: written_.features = value; return;
    case 2: written_.sector_count = value; return;
    case 3: written_.lba_low = value; return;
    case 4: written_.lba_mid = value; return;
    case 5: written_.lba_high = value; return;
    case 6: head_bits_ = static_cast<uint8_t>(value & 0x0F); return;
    default: return;
  }
}

uint8_t TaskFileDevice::HeadBits(SimTime now) {
  CatchUp(now);
  return head_bits_;
}
