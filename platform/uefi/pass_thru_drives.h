// The drives the firmware's pass-through protocols reach, as the core asks
// for them (hw/firmware_pass_thru.h): one entry per ATA device (the
// protocol, its port and port multiplier port, and the place the core's
// own scan knows it by) and per NVMe controller. Filled once at start by
// FindPassThruDrives (pass_thru_enumeration.h); the operations here only
// read the table, so the host's unit tests fill it with fake protocols.
#pragma once
#include <stdint.h>

#include "efi_types.h"
#include "hw/firmware_pass_thru.h"

inline constexpr uint8_t kMaxPassThruAta = 16;
inline constexpr uint8_t kMaxPassThruNvme = 8;

struct PassThruAta {
  EFI_ATA_PASS_THRU_PROTOCOL* protocol;
  uint16_t port;
  uint16_t multiplier;
  uint16_t segment;  // the PCI segment: only segment 0 is the core's scan
  FirmwarePlace place;
  PciFunction function;  // its controller's place, IDs and class (no BAR)
};

struct PassThruNvme {
  EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL* protocol;
  uint16_t segment;
  PciFunction function;  // its place, IDs and class (no BAR)
  bool asked;            // the scan found its function and asked for it
};

struct PassThruDrives {
  PassThruAta ata[kMaxPassThruAta];
  uint8_t ata_count;
  PassThruNvme nvme[kMaxPassThruNvme];
  uint8_t nvme_count;
};
extern PassThruDrives PassThru;

// Where the scan finds the ATA device on `port` / `multiplier` of a
// controller: an IDE function (class 01h/01h) names its channels by port
// (0 primary, 1 secondary), at 1F0h / 170h in compatibility mode or at
// their BAR (0 / 2) in native mode (prog-if bit 0 / bit 2), and its drives
// by multiplier port (0 master, 1 slave); an AHCI function (and any other)
// by port alone.
FirmwarePlace AtaPlaceOf(uint8_t bus, uint8_t device, uint8_t function, uint8_t subclass, uint8_t prog_if,
                         const uint32_t bars[6], uint16_t port, uint16_t multiplier);
