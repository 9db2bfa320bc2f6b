#include "hw/ata.h"

#include "hw/platform.h"
#include "hw/timer.h"

IdentifyBlock IdentifyBuffer;

namespace {

uint8_t ReadStatus(const IdeChannel& channel) { return PortInByte(AtaStatusPort(channel)); }

// The 256 words of an identify command by PIO, each one taken only while
// DRQ says a word is waiting. Words the drive does not deliver stay zero;
// `words` counts those it did. The outcome is read from the registers once
// the transfer is over.
IdentifyOutcome TransferIdentify(const IdeChannel& channel, uint8_t command, uint16_t& words) {
  for (uint16_t i = 0; i < kIdentifyWords; ++i) IdentifyBuffer.words[i] = 0;
  words = 0;
  IssueCommand(channel, command);
  if (ReadErrorCode(channel) == 0) {
    for (;; ++words) {
      if ((ReadStatus(channel) & kAtaStatusDrq) == 0) break;
      if (words >= kIdentifyWords) break;
      IdentifyBuffer.words[words] = PortInWord(AtaPort(channel, kAtaRegData));
    }
  }
  return ReadErrorCode(channel) != 0 ? kErrorDuring : kIdentified;
}

bool ShowsPacketSignature(const IdeChannel& channel) {
  return PortInByte(AtaPort(channel, kAtaRegCylinderLow)) == kAtaPacketSignatureLow &&
         PortInByte(AtaPort(channel, kAtaRegCylinderHigh)) == kAtaPacketSignatureHigh;
}

}  // namespace

// Polls BSY once per ShortDelay, at most 1000 times. A controller still
// busy after that is left as it is: the caller carries on regardless.
void WaitNotBusy(const IdeChannel& channel) {
  uint16_t remaining = kBusyPollLimit;
  while ((ReadStatus(channel) & kAtaStatusBsy) != 0) {
    if (remaining == 0) return;
    --remaining;
    ShortDelay();
  }
}

// The error register means something only while status shows ERR.
uint8_t ReadErrorCode(const IdeChannel& channel) {
  if ((ReadStatus(channel) & kAtaStatusErr) == 0) return 0;
  return PortInByte(AtaPort(channel, kAtaRegError));
}

// Software reset of both drives on the channel: SRST held for one short
// delay, then released, then wait for the drives to finish their reset.
// With no controller on the secondary channel nothing pulls the data lines
// down, so the status reads FFh at once (a drive in reset shows BSY with
// bits of its own); the wait would only run out, so it is skipped there.
// The primary channel always waits.
bool ResetController(const IdeChannel& channel) {
  PortOutByte(channel.Control, kAtaControlSrst);
  ShortDelay();
  PortOutByte(channel.Control, 0x00);
  if (channel.CommandBase != kAtaPrimary.CommandBase && ReadStatus(channel) == kAtaStatusFloating) {
    return false;
  }
  WaitNotBusy(channel);
  return true;
}

// Only bit 0 of the drive number counts: 0xA0 for the master, 0xB0 for the slave.
void SelectDrive(const IdeChannel& channel, uint8_t drive) {
  PortOutByte(AtaPort(channel, kAtaRegDriveHead),
              static_cast<uint8_t>(kAtaSelectMaster | ((drive & 1) != 0 ? kAtaSelectSlaveBit : 0)));
  WaitNotBusy(channel);
}

void IssueCommand(const IdeChannel& channel, uint8_t code) {
  PortOutByte(AtaPort(channel, kAtaRegCommand), code);
  WaitNotBusy(channel);
}

IdentifyOutcome IdentifyDrive(const IdeChannel& channel, uint8_t drive) {
  if (!ResetController(channel)) return kAbsent;
  SelectDrive(channel, drive);
  if (ReadErrorCode(channel) != 0) return kErrorBefore;
  uint16_t words = 0;
  const IdentifyOutcome outcome = TransferIdentify(channel, kAtaCmdIdentifyDevice, words);
  if (outcome == kErrorDuring && ShowsPacketSignature(channel)) return kPacketDevice;
  return outcome;
}

// Only a whole answer counts: a packet device that delivers fewer than its
// 256 words has not identified itself.
IdentifyOutcome IdentifyPacketDevice(const IdeChannel& channel) {
  uint16_t words = 0;
  const IdentifyOutcome outcome = TransferIdentify(channel, kAtaCmdIdentifyPacketDevice, words);
  return outcome == kIdentified && words == kIdentifyWords ? kIdentified : kErrorDuring;
}

void LeaveChannel(const IdeChannel& channel) {
  if (ResetController(channel)) {
    SelectDrive(channel, 0);
  } else {
    // Nothing to wait for on a floating bus; the select is still written.
    PortOutByte(AtaPort(channel, kAtaRegDriveHead), kAtaSelectMaster);
  }
}
