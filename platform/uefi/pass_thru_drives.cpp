// The core's firmware operations over the table of pass-through drives.
#include "pass_thru_drives.h"

#include "ata_pass_thru.h"
#include "nvme_pass_thru.h"

PassThruDrives PassThru;

namespace {

constexpr uint8_t kSubclassIde = 0x01;
constexpr uint16_t kPrimaryBase = 0x1F0, kSecondaryBase = 0x170;

// Shared by ATA and NVMe commands: each one passes it on to be overwritten, so FirmwareLastRefusal
// must be read before the next command.
FirmwareRefusal last_refusal;
EFI_ATA_STATUS_BLOCK last_answer;

bool SamePlace(const FirmwarePlace& a, const FirmwarePlace& b) {
  // An I/O base names an IDE channel by itself, so the PCI address is not compared. An AHCI place
  // has base 0 and therefore never equals an IDE one.
  if (a.io_base != 0 || b.io_base != 0) return a.io_base == b.io_base && a.unit == b.unit;
  return a.bus == b.bus && a.device == b.device && a.function == b.function && a.port == b.port;
}

}  // namespace

FirmwarePlace AtaPlaceOf(uint8_t bus, uint8_t device, uint8_t function, uint8_t subclass, uint8_t prog_if,
                         const uint32_t bars[6], uint16_t port, uint16_t multiplier) {
  FirmwarePlace place = {bus, device, function, 0, 0, 0};
  if (subclass == kSubclassIde && port < 2) {
    // Bit 0 of prog_if is port 0's mode, bit 2 port 1's. With prog_if 04h, port 1 is native and
    // BAR 2 holding C001h gives C000h, the mask removing the I/O space flag; port 0 stays at 1F0h.
    const bool native = (prog_if >> (2 * port) & 1) != 0;
    place.io_base = native ? static_cast<uint16_t>(bars[2 * port] & 0xFFFC)
                           : (port == 0 ? kPrimaryBase : kSecondaryBase);
    place.unit = static_cast<uint8_t>(multiplier & 1);
    return place;
  }
  place.port = static_cast<uint8_t>(port);
  return place;
}

// The index returned is the drive number FirmwareAtaCommand takes. A FirmwarePlace has no segment,
// so entries of other segments are excluded here, or they could match a device of segment 0 at the
// same address.
uint8_t FirmwareAtaDrive(const FirmwarePlace& place) {
  for (uint8_t i = 0; i < PassThru.ata_count; ++i) {
    if (PassThru.ata[i].segment == 0 && SamePlace(PassThru.ata[i].place, place)) return i;
  }
  return kNoFirmwareDrive;
}

// The scan reads IDE functions (class 01h/01h) and AHCI ones (01h/06h/01h)
// of segment 0: the devices of any other controller are the firmware's alone.
uint8_t FirmwareUnaskedAta(uint8_t from, PciFunction& f, uint16_t port[2]) {
  for (uint8_t i = from; i < PassThru.ata_count; ++i) {
    const PassThruAta& d = PassThru.ata[i];
    const PciFunction& c = d.function;
    if (d.segment == 0 && c.class_code == kPciClassMassStorage &&
        (c.subclass == kPciSubclassIde || (c.subclass == 0x06 && c.prog_if == 0x01))) {
      continue;
    }
    // Written only when a drive is found. To list them all, a caller passes the returned index
    // plus one as the next `from`.
    f = c;
    port[0] = d.port;
    port[1] = d.multiplier;
    return i;
  }
  return kNoFirmwareDrive;
}

// `drive` indexes the table unchecked: kNoFirmwareDrive has to be ruled out by the caller.
CommandResult FirmwareAtaCommand(uint8_t drive, const TaskFile& task, IdentifyBlock* data) {
  const PassThruAta& d = PassThru.ata[drive];
  // An IDE channel's slave: its select in the command block.
  const uint8_t slave_bit = d.place.io_base != 0 && d.place.unit != 0 ? kAtaSelectSlaveBit : 0;
  return SendAtaPassThru(d.protocol, d.port, d.multiplier, slave_bit, task, data, last_answer, last_refusal);
}

// Reads the block left by the last ATA command, least significant byte first. In the 28-bit form
// the top four bits sit in the device register: 56h, 34h, 12h and E7h give 7123456h.
void FirmwareAtaAnswerAddress(bool ext, uint8_t address[6]) {
  const EFI_ATA_STATUS_BLOCK& a = last_answer;
  address[0] = a.AtaSectorNumber;
  address[1] = a.AtaCylinderLow;
  address[2] = a.AtaCylinderHigh;
  address[3] = ext ? a.AtaSectorNumberExp : static_cast<uint8_t>(a.AtaDeviceHead & 0x0F);
  address[4] = ext ? a.AtaCylinderLowExp : 0;
  address[5] = ext ? a.AtaCylinderHighExp : 0;
}

uint8_t FirmwareNvmeController(uint8_t bus, uint8_t device, uint8_t function) {
  for (uint8_t i = 0; i < PassThru.nvme_count; ++i) {
    PassThruNvme& c = PassThru.nvme[i];
    const PciFunction& f = c.function;
    if (c.segment == 0 && f.bus == bus && f.device == device && f.function == function) {
      // The mark keeps this controller out of FirmwareUnaskedNvme, so the scan's lookups must come
      // before that listing.
      c.asked = true;
      return i;
    }
  }
  return kNoFirmwareDrive;
}

uint8_t FirmwareUnaskedNvme(uint8_t from, PciFunction& f) {
  for (uint8_t i = from; i < PassThru.nvme_count; ++i) {
    const PassThruNvme& c = PassThru.nvme[i];
    if (c.asked) continue;
    f = c.function;
    return i;
  }
  return kNoFirmwareDrive;
}

uint32_t FirmwareNvmeVersion(uint8_t controller) {
  const EFI_NVM_EXPRESS_PASS_THRU_MODE* mode = PassThru.nvme[controller].protocol->Mode;
  // A version of 0 stands for a protocol that publishes no mode.
  return mode != nullptr ? mode->NvmeVersion : 0;
}

NvmeOutcome FirmwareNvmeCommand(uint8_t controller, uint8_t opcode, uint32_t nsid, uint32_t cdw10,
                                void* data, uint16_t& status) {
  return SendNvmePassThru(PassThru.nvme[controller].protocol, opcode, nsid, cdw10, data, status, last_refusal);
}

const FirmwareRefusal& FirmwareLastRefusal() { return last_refusal; }
