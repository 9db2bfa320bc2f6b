#include "hw/capacity.h"

// The address comes back in LBA form only when asked for it in the
// drive/head register.
CommandResult ReadNativeMax(const DriveLink& link, bool ext, uint64_t& max) {
  const TaskFile task = {ext ? kAtaCmdReadNativeMaxExt : kAtaCmdReadNativeMax, 0, 0, 0, 0, 0,
                         DriveLinkDevice(link, kAtaSelectLba)};
  const CommandResult result = SendNoData(link, task);
  if (result.outcome == kIdentified) max = AnswerAddress(link, ext);
  return result;
}

CommandResult ReadConfigurationOverlay(const DriveLink& link, IdentifyBlock& sector) {
  const TaskFile task = {kAtaCmdConfigurationOverlay, kAtaOverlayIdentify, 0, 0, 0, 0, DriveLinkDevice(link, 0)};
  return SendDataIn(link, task, sector);
}
