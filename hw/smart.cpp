#include "hw/smart.h"

CommandResult ReadSmart(const IdeChannel& channel, uint8_t drive, uint8_t subcommand, IdentifyBlock& sector) {
  const TaskFile task = {kAtaCmdSmart, subcommand, 0, 0, kSmartKeyMid, kSmartKeyHigh,
                         static_cast<uint8_t>(kAtaSelectMaster | ((drive & 1) != 0 ? kAtaSelectSlaveBit : 0))};
  if (subcommand == kSmartReturnStatus) return SendNoDataCommand(channel, task);
  return SendDataInCommand(channel, task, sector);
}
