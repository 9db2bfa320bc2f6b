#include "hw/drive_link.h"

CommandResult SendDataIn(const DriveLink& link, const TaskFile& task, IdentifyBlock& block) {
  return link.port != nullptr ? SendDataInCommand(*link.port, task, block)
                              : SendDataInCommand(*link.channel, task, block);
}

CommandResult SendNoData(const DriveLink& link, const TaskFile& task) {
  return link.port != nullptr ? SendNoDataCommand(*link.port, task) : SendNoDataCommand(*link.channel, task);
}

uint64_t AnswerAddress(const DriveLink& link, bool ext) {
  uint8_t bytes[6];
  if (link.port != nullptr) {
    SataAnswerAddress(ext, bytes);
  } else {
    ReadAnswerAddress(*link.channel, ext, bytes);
  }
  uint64_t address = 0;
  for (uint8_t i = 6; i-- > 0;) address = address << 8 | bytes[i];
  return address;
}
