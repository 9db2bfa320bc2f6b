#include "driver/firmware_choice.h"

#include "driver/options.h"

uint8_t AskFirmwareDrive(const IdeChannel& channel, uint8_t unit) {
  if (Options.Raw) return kNoFirmwareDrive;
  const PciLocation& p = channel.pci;
  return FirmwareAtaDrive(FirmwarePlace{p.bus, p.device, p.function, channel.command_base, 0, unit});
}

uint8_t AskFirmwareDrive(const PciFunction& f, uint8_t n) {
  if (Options.Raw) return kNoFirmwareDrive;
  return FirmwareAtaDrive(FirmwarePlace{f.bus, f.device, f.function, 0, n, 0});
}

uint8_t AskFirmwareController(const PciFunction& f) {
  if (Options.Raw) return kNoFirmwareDrive;
  return FirmwareNvmeController(f.bus, f.device, f.function);
}

uint8_t AskFirmwareUnits(const IdeChannel& channel) {
  return static_cast<uint8_t>((AskFirmwareDrive(channel, 0) != kNoFirmwareDrive ? 1 : 0) |
                              (AskFirmwareDrive(channel, 1) != kNoFirmwareDrive ? 2 : 0));
}
