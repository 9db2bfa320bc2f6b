#include "hw/smart.h"

CommandResult ReadSmart(const IdeChannel& channel, uint8_t unit, uint8_t subcommand, IdentifyBlock& sector) {
  const TaskFile task = {kAtaCmdSmart, subcommand, 0, 0, kAtaSmartKeyMid, kAtaSmartKeyHigh,
                         static_cast<uint8_t>(kAtaSelectMaster | ((unit & 1) != 0 ? kAtaSelectSlaveBit : 0))};
  if (subcommand == kAtaSmartReturnStatus) return SendNoDataCommand(channel, task);
  return SendDataInCommand(channel, task, sector);
}

CommandResult ReadSmart(const SataPort& port, uint8_t subcommand, IdentifyBlock& sector) {
  const TaskFile task = {kAtaCmdSmart, subcommand, 0, 0, kAtaSmartKeyMid, kAtaSmartKeyHigh, kAtaSelectMaster};
  if (subcommand == kAtaSmartReturnStatus) return SendNoDataCommand(port, task);
  return SendDataInCommand(port, task, sector);
}
