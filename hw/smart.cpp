#include "hw/smart.h"

namespace {
// A log is read one sector at a time, its address in the sector number.
TaskFile SmartTask(uint8_t unit, uint8_t subcommand, uint8_t log) {
  const uint8_t count = subcommand == kAtaSmartReadLog ? 1 : 0;
  return TaskFile{kAtaCmdSmart, subcommand, count, log, kAtaSmartKeyMid, kAtaSmartKeyHigh,
                  static_cast<uint8_t>(kAtaSelectMaster | ((unit & 1) != 0 ? kAtaSelectSlaveBit : 0))};
}
}  // namespace

CommandResult ReadSmart(const IdeChannel& channel, uint8_t unit, uint8_t subcommand, IdentifyBlock& sector) {
  const TaskFile task = SmartTask(unit, subcommand, 0);
  if (subcommand == kAtaSmartReturnStatus) return SendNoDataCommand(channel, task);
  return SendDataInCommand(channel, task, sector);
}

CommandResult ReadSmart(const SataPort& port, uint8_t subcommand, IdentifyBlock& sector) {
  const TaskFile task = SmartTask(0, subcommand, 0);
  if (subcommand == kAtaSmartReturnStatus) return SendNoDataCommand(port, task);
  return SendDataInCommand(port, task, sector);
}

CommandResult ReadSmartLog(const IdeChannel& channel, uint8_t unit, uint8_t address, IdentifyBlock& sector) {
  return SendDataInCommand(channel, SmartTask(unit, kAtaSmartReadLog, address), sector);
}

CommandResult ReadSmartLog(const SataPort& port, uint8_t address, IdentifyBlock& sector) {
  return SendDataInCommand(port, SmartTask(0, kAtaSmartReadLog, address), sector);
}
