#include "hw/drive_link.h"

CommandResult SendDataIn(const DriveLink& link, const TaskFile& task, IdentifyBlock& block) {
  return link.port != nullptr ? SendDataInCommand(*link.port, task, block)
                              : SendDataInCommand(*link.channel, task, block);
}

CommandResult SendNoData(const DriveLink& link, const TaskFile& task) {
  return link.port != nullptr ? SendNoDataCommand(*link.port, task) : SendNoDataCommand(*link.channel, task);
}

uint64_t AnswerAddress(const DriveLink& link, bool ext) {
  return link.port != nullptr ? SataAnswerAddress(ext) : ReadAnswerAddress(*link.channel, ext);
}
