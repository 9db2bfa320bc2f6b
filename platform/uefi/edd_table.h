// A firmware disk described as INT 13h AH=48h describes a BIOS disk (the
// EDD 3.0 parameter table driver/bios_disks.h reads): its size, and when
// its place is known the device path part, key, length and checksum
// included, exactly as a BIOS that fills it writes it.
#pragma once
#include <stdint.h>

#include "device_path.h"

inline constexpr uint8_t kEddTableBytes = 0x42;

struct FirmwareDisk {
  uint64_t sectors;
  uint32_t block_bytes;
  bool on_pci;  // pci_* and place hold what the device path said
  uint8_t pci_bus, pci_device, pci_function;
  DiskPlace place;
};

void WriteEddTable(const FirmwareDisk& disk, uint8_t table[kEddTableBytes]);
