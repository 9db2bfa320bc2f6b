// The firmware operations of hw/firmware_pass_thru.h on the simulated PC:
// no firmware publishes a drive, so every drive is read directly, as the
// DOS program reads it.
#include "hw/firmware_pass_thru.h"

namespace {
FirmwareRefusal none = {};
}

uint8_t FirmwareAtaDrive(const FirmwarePlace&) { return kNoFirmwareDrive; }
CommandResult FirmwareAtaCommand(uint8_t, const TaskFile&, IdentifyBlock*) {
  return CommandResult{kFirmwareRefused, 0, 0, 0, 0, 0};
}
void FirmwareAtaAnswerAddress(bool, uint8_t address[6]) {
  for (uint8_t i = 0; i < 6; ++i) address[i] = 0;
}
uint8_t FirmwareNvmeController(uint8_t, uint8_t, uint8_t) { return kNoFirmwareDrive; }
uint32_t FirmwareNvmeVersion(uint8_t) { return 0; }
NvmeOutcome FirmwareNvmeCommand(uint8_t, uint8_t, uint32_t, uint32_t, void*, uint16_t&) { return kNvmeRefused; }
const FirmwareRefusal& FirmwareLastRefusal() { return none; }
