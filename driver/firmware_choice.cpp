#include "driver/firmware_choice.h"

#include "driver/options.h"

// Asked only where there is a firmware (the callers' `if constexpr`); a
// build without it links these to no firmware operation at all.

uint8_t AskFirmwareDrive(const IdeChannel& channel, uint8_t unit) {
  if constexpr (kFirmwarePassThru) {
    if (Options.Raw) return kNoFirmwareDrive;
    const PciLocation& p = channel.pci;
    return FirmwareAtaDrive(FirmwarePlace{p.bus, p.device, p.function, channel.command_base, 0, unit});
  }
  return kNoFirmwareDrive;
}

uint8_t AskFirmwareDrive(const PciFunction& f, uint8_t n) {
  if constexpr (kFirmwarePassThru) {
    if (Options.Raw) return kNoFirmwareDrive;
    return FirmwareAtaDrive(FirmwarePlace{f.bus, f.device, f.function, 0, n, 0});
  }
  return kNoFirmwareDrive;
}

uint8_t AskFirmwareController(const PciFunction& f) {
  if constexpr (kFirmwarePassThru) {
    if (Options.Raw) return kNoFirmwareDrive;
    return FirmwareNvmeController(f.bus, f.device, f.function);
  }
  return kNoFirmwareDrive;
}

uint8_t AskFirmwareUnits(const IdeChannel& channel) {
  return static_cast<uint8_t>((AskFirmwareDrive(channel, 0) != kNoFirmwareDrive ? 1 : 0) |
                              (AskFirmwareDrive(channel, 1) != kNoFirmwareDrive ? 2 : 0));
}
