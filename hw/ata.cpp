#include "hw/ata.h"

#include "hw/platform.h"
#include "hw/timer.h"

IdentifyBlock IdentifyBuffer;

namespace {

constexpr uint8_t kRegisterTestCount = 0x55;  // alternating bits, one pattern
constexpr uint8_t kRegisterTestLba = 0xAA;    //   per register

uint8_t ReadStatus(const IdeChannel& channel) { return PortInByte(AtaStatusPort(channel)); }

// The device control value with SRST as asked: nIEN stays set on a channel
// whose interrupts nothing handles.
uint8_t ControlValue(const IdeChannel& channel, uint8_t srst) {
  return static_cast<uint8_t>(srst | ((channel.flags & kChannelNoInterrupts) != 0 ? kAtaControlNien : 0));
}

uint8_t DriveHeadValue(uint8_t drive) {
  return static_cast<uint8_t>(kAtaSelectMaster | ((drive & 1) != 0 ? kAtaSelectSlaveBit : 0));
}

// ReadErrorCode's reads, with the status kept: the status register, and
// the error register only when it shows ERR.
void ReadOutcome(const IdeChannel& channel, CommandResult& result) {
  result.status = ReadStatus(channel);
  result.error = (result.status & kAtaStatusErr) != 0 ? PortInByte(AtaPort(channel, kAtaRegError)) : 0;
}

// A command in LBA form needs its drive/head value written too.
bool HasParameters(const TaskFile& task) {
  return ((task.features | task.sector_count | task.lba_low | task.lba_mid | task.lba_high) != 0) ||
         (task.device & kAtaSelectLba) != 0;
}

// The parameter registers, then the device register last, as the ATA
// protocol loads a task file before its command.
void WriteParameters(const IdeChannel& channel, const TaskFile& task) {
  PortOutByte(AtaPort(channel, kAtaRegFeatures), task.features);
  PortOutByte(AtaPort(channel, kAtaRegSectorCount), task.sector_count);
  PortOutByte(AtaPort(channel, kAtaRegLbaLow), task.lba_low);
  PortOutByte(AtaPort(channel, kAtaRegCylinderLow), task.lba_mid);
  PortOutByte(AtaPort(channel, kAtaRegCylinderHigh), task.lba_high);
  PortOutByte(AtaPort(channel, kAtaRegDriveHead), task.device);
}

// LBA low, mid and high, in that order.
void ReadLbaBytes(const IdeChannel& channel, uint8_t* bytes) {
  for (uint16_t reg = kAtaRegLbaLow; reg <= kAtaRegCylinderHigh; ++reg) {
    *bytes++ = PortInByte(AtaPort(channel, reg));
  }
}

void ReadLbaRegisters(const IdeChannel& channel, CommandResult& result) {
  result.lba_mid = PortInByte(AtaPort(channel, kAtaRegCylinderLow));
  result.lba_high = PortInByte(AtaPort(channel, kAtaRegCylinderHigh));
}

// The data-in protocol, into a result the caller has cleared. Words the
// drive does not deliver stay zero. The outcome is read from the
// registers once the transfer is over.
void RunDataIn(const IdeChannel& channel, const TaskFile& task, IdentifyBlock& block, CommandResult& result) {
  for (uint16_t i = 0; i < kIdentifyWords; ++i) block.words[i] = 0;
  if (HasParameters(task)) WriteParameters(channel, task);
  IssueCommand(channel, task.command);
  if (ReadErrorCode(channel) == 0) {
    for (;; ++result.words) {
      if ((ReadStatus(channel) & kAtaStatusDrq) == 0) break;
      if (result.words >= kIdentifyWords) break;
      block.words[result.words] = PortInWord(AtaPort(channel, kAtaRegData));
    }
  }
  ReadOutcome(channel, result);
  result.outcome = result.error != 0 ? kErrorDuring : kIdentified;
}

// An identify command: no parameters, the device register as selected.
void RunIdentify(const IdeChannel& channel, uint8_t command, uint8_t drive, IdentifyBlock& block,
                 CommandResult& result) {
  TaskFile task{};
  task.command = command;
  task.device = DriveHeadValue(drive);
  RunDataIn(channel, task, block, result);
}

// WaitNotBusy, whose first status read, with `float_check`, also tells a
// floating bus (FFh): false then, and no wait.
bool WaitUnlessFloating(const IdeChannel& channel, bool float_check) {
  uint16_t remaining = kBusyPollLimit;
  uint8_t status = ReadStatus(channel);
  if (float_check && status == kAtaStatusFloating) return false;
  while ((status & kAtaStatusBsy) != 0) {
    if (remaining == 0) break;
    --remaining;
    ShortDelay();
    status = ReadStatus(channel);
  }
  return true;
}

bool RegistersKeep(const IdeChannel& channel) {
  PortOutByte(AtaPort(channel, kAtaRegSectorCount), kRegisterTestCount);
  PortOutByte(AtaPort(channel, kAtaRegLbaLow), kRegisterTestLba);
  return PortInByte(AtaPort(channel, kAtaRegSectorCount)) == kRegisterTestCount &&
         PortInByte(AtaPort(channel, kAtaRegLbaLow)) == kRegisterTestLba;
}

}  // namespace

// Polls BSY once per ShortDelay, at most 1000 times. A controller still
// busy after that is left as it is: the caller carries on regardless.
void WaitNotBusy(const IdeChannel& channel) { WaitUnlessFloating(channel, false); }

// The error register means something only while status shows ERR.
uint8_t ReadErrorCode(const IdeChannel& channel) {
  if ((ReadStatus(channel) & kAtaStatusErr) == 0) return 0;
  return PortInByte(AtaPort(channel, kAtaRegError));
}

// Software reset of both drives on the channel: SRST held for one short
// delay, then released, then wait for the drives to finish their reset.
// With no controller nothing pulls the data lines down, so the status
// reads FFh at once (a drive in reset shows BSY with bits of its own); the
// wait would only run out, so a channel that checks for it skips it.
bool ResetController(const IdeChannel& channel) {
  PortOutByte(channel.control, ControlValue(channel, kAtaControlSrst));
  ShortDelay();
  PortOutByte(channel.control, ControlValue(channel, 0));
  return WaitUnlessFloating(channel, (channel.flags & kChannelFloatCheck) != 0);
}

// Only bit 0 of the drive number counts: 0xA0 for the master, 0xB0 for the slave.
void SelectDrive(const IdeChannel& channel, uint8_t drive) {
  PortOutByte(AtaPort(channel, kAtaRegDriveHead), DriveHeadValue(drive));
  WaitNotBusy(channel);
}

void IssueCommand(const IdeChannel& channel, uint8_t code) {
  PortOutByte(AtaPort(channel, kAtaRegCommand), code);
  WaitNotBusy(channel);
}

CommandResult SendDataInCommand(const IdeChannel& channel, const TaskFile& task, IdentifyBlock& block) {
  CommandResult result{};
  RunDataIn(channel, task, block, result);
  return result;
}

CommandResult SendNoDataCommand(const IdeChannel& channel, const TaskFile& task) {
  CommandResult result{};
  if (HasParameters(task)) WriteParameters(channel, task);
  IssueCommand(channel, task.command);
  ReadOutcome(channel, result);
  result.outcome = result.error != 0 ? kErrorDuring : kIdentified;
  ReadLbaRegisters(channel, result);
  return result;
}

void ReadAnswerAddress(const IdeChannel& channel, bool ext, uint8_t address[6]) {
  ReadLbaBytes(channel, address);
  address[4] = address[5] = 0;
  if (!ext) {
    address[3] = static_cast<uint8_t>(PortInByte(AtaPort(channel, kAtaRegDriveHead)) & 0x0F);
    return;
  }
  PortOutByte(channel.control, static_cast<uint8_t>(ControlValue(channel, 0) | kAtaControlHob));
  ReadLbaBytes(channel, address + 3);
  PortOutByte(channel.control, ControlValue(channel, 0));
}

// On an error the code is read once more for the report: the drive's
// report prints the code the registers show after the outcome was known.
CommandResult IdentifyDrive(const IdeChannel& channel, uint8_t drive, IdentifyBlock& block) {
  CommandResult result{};
  const bool answered = ResetController(channel);
  if (!answered && (channel.flags & kChannelFloatReadAnyway) == 0) {
    result.outcome = kAbsent;
    result.status = kAtaStatusFloating;
    return result;
  }
  // SelectDrive, without its wait for a BSY that a floating bus never clears.
  PortOutByte(AtaPort(channel, kAtaRegDriveHead), DriveHeadValue(drive));
  if (answered) WaitNotBusy(channel);
  ReadOutcome(channel, result);
  if (result.error != 0) {
    result.outcome = kErrorBefore;
  } else {
    RunIdentify(channel, kAtaCmdIdentifyDevice, drive, block, result);
    if (result.outcome != kErrorDuring) return result;
    // A packet device refuses IDENTIFY DEVICE and leaves its signature in
    // the cylinder registers; the high one is read only when the low one
    // shows it.
    result.lba_mid = PortInByte(AtaPort(channel, kAtaRegCylinderLow));
    if (result.lba_mid == kAtaPacketSignatureLow) {
      result.lba_high = PortInByte(AtaPort(channel, kAtaRegCylinderHigh));
      if (result.lba_high == kAtaPacketSignatureHigh) result.outcome = kPacketDevice;
    }
  }
  result.error = ReadErrorCode(channel);
  return result;
}

// Only a whole answer counts: a packet device that delivers fewer than its
// 256 words has not identified itself.
CommandResult IdentifyPacketDevice(const IdeChannel& channel, uint8_t drive, IdentifyBlock& block) {
  CommandResult result{};
  RunIdentify(channel, kAtaCmdIdentifyPacketDevice, drive, block, result);
  if (result.outcome == kIdentified && result.words != kIdentifyWords) result.outcome = kErrorDuring;
  return result;
}

// A bus nobody drives reads FFh on every port, the alternate status
// included; a drive, even one busy in its reset, clears some bit of one of
// them. On ISA positions another card may decode the ports: its registers
// do not keep the values of a task file, and then no command is sent.
ChannelProbe ProbeChannel(const IdeChannel& channel) {
  if ((channel.flags & kChannelProbeFirst) == 0) return kProbeAnswered;
  const uint8_t status = ReadStatus(channel);
  const uint8_t alternate = PortInByte(channel.control);
  if (status == kAtaStatusFloating && alternate == kAtaStatusFloating) return kProbeFloating;
  if ((channel.flags & kChannelRegisterTest) != 0 && !RegistersKeep(channel)) return kProbeNotIde;
  return kProbeAnswered;
}

// The master is selected before the reset as well as after it. The ATA
// standard has a reset clear the DEV bit, but QEMU's channels keep the
// drive last selected, finish the reset later on their own schedule and
// drop register writes until then: with an absent slave still selected,
// the status polled after SRST reads 00h at once, the select after it is
// lost, and the BIOS's next read goes to the slave and fails. With the
// master selected the poll sees its BSY until the reset is over.
void LeaveChannel(const IdeChannel& channel) {
  const uint16_t drive_head = AtaPort(channel, kAtaRegDriveHead);
  PortOutByte(drive_head, kAtaSelectMaster);
  const bool answered = ResetController(channel);
  PortOutByte(drive_head, kAtaSelectMaster);
  // Nothing to wait for on a floating bus.
  if (answered) WaitNotBusy(channel);
}
