#include "hw/smart.h"

namespace {
// A log is read one sector at a time, its address in the sector number.
TaskFile SmartTask(const DriveLink& link, uint8_t subcommand, uint8_t log) {
  const uint8_t count = subcommand == kAtaSmartReadLog ? 1 : 0;
  return TaskFile{kAtaCmdSmart, subcommand, count, log, kAtaSmartKeyMid, kAtaSmartKeyHigh, DriveLinkDevice(link, 0)};
}
}  // namespace

CommandResult ReadSmart(const DriveLink& link, uint8_t subcommand, IdentifyBlock& sector) {
  const TaskFile task = SmartTask(link, subcommand, 0);
  if (subcommand == kAtaSmartReturnStatus) return SendNoData(link, task);
  return SendDataIn(link, task, sector);
}

CommandResult ReadSmartLog(const DriveLink& link, uint8_t address, IdentifyBlock& sector) {
  return SendDataIn(link, SmartTask(link, kAtaSmartReadLog, address), sector);
}
