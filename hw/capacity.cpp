#include "hw/capacity.h"

namespace {
uint8_t DeviceValue(uint8_t unit, uint8_t lba) {
  return static_cast<uint8_t>(kAtaSelectMaster | lba | ((unit & 1) != 0 ? kAtaSelectSlaveBit : 0));
}

// The address comes back in LBA form only when asked for it in the
// drive/head register.
TaskFile NativeMaxTask(uint8_t unit, bool ext) {
  return TaskFile{ext ? kAtaCmdReadNativeMaxExt : kAtaCmdReadNativeMax, 0, 0, 0, 0, 0, DeviceValue(unit, kAtaSelectLba)};
}

TaskFile OverlayTask(uint8_t unit) {
  return TaskFile{kAtaCmdConfigurationOverlay, kAtaOverlayIdentify, 0, 0, 0, 0, DeviceValue(unit, 0)};
}
}  // namespace

CommandResult ReadNativeMax(const IdeChannel& channel, uint8_t unit, bool ext, uint64_t& max) {
  const CommandResult result = SendNoDataCommand(channel, NativeMaxTask(unit, ext));
  if (result.outcome == kIdentified) max = ReadAnswerAddress(channel, ext);
  return result;
}

CommandResult ReadNativeMax(const SataPort& port, bool ext, uint64_t& max) {
  const CommandResult result = SendNoDataCommand(port, NativeMaxTask(0, ext));
  if (result.outcome == kIdentified) max = SataAnswerAddress(ext);
  return result;
}

CommandResult ReadConfigurationOverlay(const IdeChannel& channel, uint8_t unit, IdentifyBlock& sector) {
  return SendDataInCommand(channel, OverlayTask(unit), sector);
}

CommandResult ReadConfigurationOverlay(const SataPort& port, IdentifyBlock& sector) {
  return SendDataInCommand(port, OverlayTask(0), sector);
}
