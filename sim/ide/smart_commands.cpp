// SMART (B0h) on the simulated disk: the three reads and READ LOG of the
// error and self-test logs, and nothing that changes the drive. ENABLE, DISABLE, SAVE, the offline and self-tests are
// refused like an unknown subcommand, so a program that sent one would see
// ABRT (and the port guard stops it before that).
#include "sim/ide/ata_drive.h"
#include "sim/ide/smart_sectors.h"

namespace {
constexpr unsigned kAttributeSlots = 30;
constexpr unsigned kEntryBytes = 12;
constexpr unsigned kFirstEntry = 2;
constexpr uint8_t kPreFailureFlag = 0x01;

uint8_t ByteOf(const DriveSector& sector, unsigned i) {
  const uint16_t word = sector[(i >> 1) % sector.size()];
  return static_cast<uint8_t>((i & 1) != 0 ? word >> 8 : word);
}

// The threshold the thresholds sector gives this ID, 0 when none.
uint8_t ThresholdOf(const DriveSector& thresholds, uint8_t id) {
  for (unsigned n = 0; n < kAttributeSlots; ++n) {
    const unsigned at = kFirstEntry + n * kEntryBytes;
    if (ByteOf(thresholds, at) == id) return ByteOf(thresholds, at + 1);
  }
  return 0;
}

// Is some pre-failure attribute's current value at or below its non-zero
// threshold? A life-span (old-age) attribute at its threshold says the drive
// is worn, not failing: real drives keep the passed answer for it. The
// pre-failure flag is bit 0 of the entry's first flag byte.
bool ThresholdExceeded(const DriveSector& data, const DriveSector& thresholds) {
  for (unsigned n = 0; n < kAttributeSlots; ++n) {
    const unsigned at = kFirstEntry + n * kEntryBytes;
    const uint8_t id = ByteOf(data, at);
    if (id == 0 || (ByteOf(data, at + 1) & kPreFailureFlag) == 0) continue;
    const uint8_t threshold = ThresholdOf(thresholds, id);
    if (threshold != 0 && ByteOf(data, at + 3) <= threshold) return true;
  }
  return false;
}
}  // namespace

bool AtaDrive::SmartEnabled() const {
  if (config_.smart) return config_.smart->enabled && !config_.smart->abort;
  return IdentifySaysSmartEnabled(config_.identify);
}

DriveResponse AtaDrive::Smart(const TaskFileRegisters& command) const {
  // A drive takes a SMART command only with the key in the cylinder
  // registers, and none at all while SMART is disabled.
  if (!SmartEnabled() || command.lba_mid != kSmartKeyMid || command.lba_high != kSmartKeyHigh) {
    return Abort(command);
  }
  switch (command.features) {
    case kSmartReadData:
      return SendSector(command, config_.smart ? config_.smart->data : EmptySmartSector());
    case kSmartReadThresholds:
      return SendSector(command, config_.smart ? config_.smart->thresholds : EmptySmartSector());
    case kSmartReturnStatus:
      return ReturnSmartStatus(command);
    case kSmartReadLog:
      return ReadSmartLog(command);
    default:
      return Abort(command);
  }
}

// The verdict is the drive's own: worked out from its attributes and
// thresholds, and left in the cylinder registers.
DriveResponse AtaDrive::ReturnSmartStatus(const TaskFileRegisters& command) const {
  DriveResponse response;
  response.busy = config_.identify_busy;
  response.registers = Unchanged(command);
  const bool exceeded = config_.smart && ThresholdExceeded(config_.smart->data, config_.smart->thresholds);
  response.registers.lba_mid = exceeded ? kSmartExceededMid : kSmartKeyMid;
  response.registers.lba_high = exceeded ? kSmartExceededHigh : kSmartKeyHigh;
  return response;
}

// One sector of a log the drive keeps; a log it does not keep, an address
// other than the two it has, or more than one sector, is refused.
DriveResponse AtaDrive::ReadSmartLog(const TaskFileRegisters& command) const {
  if (!config_.smart) return Abort(command);
  const SmartConfig& smart = *config_.smart;
  const std::optional<DriveSector>* log = command.lba_low == kLogSummaryError ? &smart.error_log
                                          : command.lba_low == kLogSelfTest    ? &smart.self_test_log
                                                                               : nullptr;
  if (log == nullptr || !*log || command.sector_count != 1) return Abort(command);
  return SendSector(command, **log);
}
