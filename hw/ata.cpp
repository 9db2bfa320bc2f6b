#include "hw/ata.h"

#include "hw/platform.h"
#include "hw/timer.h"

IdentifyBlock IdentifyBuffer;

// Polls BSY once per ShortDelay, at most 1000 times. A controller still
// busy after that is left as it is: the caller carries on regardless.
void WaitNotBusy() {
  uint16_t remaining = kBusyPollLimit;
  while ((PortInByte(kAtaStatus) & kAtaStatusBsy) != 0) {
    if (remaining == 0) return;
    --remaining;
    ShortDelay();
  }
}

// The error register means something only while status shows ERR.
uint8_t ReadErrorCode() {
  if ((PortInByte(kAtaStatus) & kAtaStatusErr) == 0) return 0;
  return PortInByte(kAtaError);
}

// Software reset of both drives on the channel: SRST held for one short
// delay, then released, then wait for the drives to finish their reset.
void ResetController() {
  PortOutByte(kAtaDeviceControl, kAtaControlSrst);
  ShortDelay();
  PortOutByte(kAtaDeviceControl, 0x00);
  WaitNotBusy();
}

// Only bit 0 of the drive number counts: 0xA0 for the master, 0xB0 for the slave.
void SelectDrive(uint8_t drive) {
  PortOutByte(kAtaDriveHead,
              static_cast<uint8_t>(kAtaSelectMaster | ((drive & 1) != 0 ? kAtaSelectSlaveBit : 0)));
  WaitNotBusy();
}

void IssueCommand(uint8_t code) {
  PortOutByte(kAtaCommand, code);
  WaitNotBusy();
}

// IDENTIFY DEVICE: 256 words by PIO, each one taken only while DRQ says a
// word is waiting. Words the drive does not deliver stay zero.
void IdentifyDrive() {
  for (uint16_t i = 0; i < kIdentifyWords; ++i) IdentifyBuffer.words[i] = 0;
  IssueCommand(kAtaCmdIdentifyDevice);
  if (ReadErrorCode() != 0) return;
  for (uint16_t i = 0;; ++i) {
    if ((PortInByte(kAtaStatus) & kAtaStatusDrq) == 0) return;
    if (i >= kIdentifyWords) return;
    IdentifyBuffer.words[i] = PortInWord(kAtaData);
  }
}
