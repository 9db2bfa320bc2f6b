#include "hw/task_file.h"

#include "hw/platform.h"

namespace {
constexpr uint16_t kAtaRegFeatures = 1;  // features register (write)
constexpr uint16_t kAtaRegSectorCount = 2;
constexpr uint16_t kAtaRegLbaLow = 3;

void WriteTaskFile(const IdeChannel& channel, const TaskFile& task) {
  if ((task.features | task.sector_count | task.lba_low | task.lba_mid | task.lba_high) != 0) {
    PortOutByte(AtaPort(channel, kAtaRegFeatures), task.features);
    PortOutByte(AtaPort(channel, kAtaRegSectorCount), task.sector_count);
    PortOutByte(AtaPort(channel, kAtaRegLbaLow), task.lba_low);
    PortOutByte(AtaPort(channel, kAtaRegCylinderLow), task.lba_mid);
    PortOutByte(AtaPort(channel, kAtaRegCylinderHigh), task.lba_high);
    PortOutByte(AtaPort(channel, kAtaRegDriveHead), task.device);
  }
  IssueCommand(channel, task.command);
}

CommandResult ReadResult(const IdeChannel& channel, uint16_t words) {
  CommandResult r;
  r.status = PortInByte(AtaStatusPort(channel));
  r.error = (r.status & kAtaStatusErr) != 0 ? PortInByte(AtaPort(channel, kAtaRegError)) : 0;
  r.outcome = (r.status & kAtaStatusErr) != 0 ? kErrorDuring : kIdentified;
  r.lba_mid = PortInByte(AtaPort(channel, kAtaRegCylinderLow));
  r.lba_high = PortInByte(AtaPort(channel, kAtaRegCylinderHigh));
  r.words = words;
  return r;
}
}  // namespace

CommandResult SendDataInCommand(const IdeChannel& channel, const TaskFile& task, IdentifyBlock& block) {
  for (uint16_t i = 0; i < kIdentifyWords; ++i) block.words[i] = 0;
  WriteTaskFile(channel, task);
  uint16_t words = 0;
  if (ReadErrorCode(channel) == 0) {
    for (; words < kIdentifyWords; ++words) {
      if ((PortInByte(AtaStatusPort(channel)) & kAtaStatusDrq) == 0) break;
      block.words[words] = PortInWord(AtaPort(channel, kAtaRegData));
    }
  }
  return ReadResult(channel, words);
}

CommandResult SendNoDataCommand(const IdeChannel& channel, const TaskFile& task) {
  WriteTaskFile(channel, task);
  return ReadResult(channel, 0);
}
