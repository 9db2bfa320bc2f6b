#include "hw/drive_link.h"

CommandResult SendDataIn(const DriveLink& link, const TaskFile& task, IdentifyBlock& block) {
  if constexpr (kFirmwarePassThru) {
    if (IsFirmwareLink(link)) return FirmwareAtaCommand(link.unit, task, &block);
  }
  return link.port != nullptr ? SendDataInCommand(*link.port, task, block)
                              : SendDataInCommand(*link.channel, task, block);
}

CommandResult SendNoData(const DriveLink& link, const TaskFile& task) {
  if constexpr (kFirmwarePassThru) {
    if (IsFirmwareLink(link)) return FirmwareAtaCommand(link.unit, task, nullptr);
  }
  return link.port != nullptr ? SendNoDataCommand(*link.port, task) : SendNoDataCommand(*link.channel, task);
}

uint64_t AnswerAddress(const DriveLink& link, bool ext) {
  uint8_t bytes[6];
  if (IsFirmwareLink(link)) {
    if constexpr (kFirmwarePassThru) FirmwareAtaAnswerAddress(ext, bytes);
  } else if (link.port != nullptr) {
    SataAnswerAddress(ext, bytes);
  } else {
    ReadAnswerAddress(*link.channel, ext, bytes);
  }
  uint64_t address = 0;
  for (uint8_t i = 6; i-- > 0;) address = address << 8 | bytes[i];
  return address;
}

CommandResult IdentifyOverLink(const DriveLink& link, IdentifyBlock& block) {
  const TaskFile task = {kAtaCmdIdentifyDevice, 0, 0, 0, 0, 0, DriveLinkDevice(link, 0)};
  CommandResult result = SendDataIn(link, task, block);
  if (result.outcome == kErrorDuring && result.lba_mid == kAtaPacketSignatureLow &&
      result.lba_high == kAtaPacketSignatureHigh) {
    result.outcome = kPacketDevice;
  }
  return result;
}

CommandResult IdentifyPacketOverLink(const DriveLink& link, IdentifyBlock& block) {
  const TaskFile task = {kAtaCmdIdentifyPacketDevice, 0, 0, 0, 0, 0, DriveLinkDevice(link, 0)};
  return SendDataIn(link, task, block);
}
