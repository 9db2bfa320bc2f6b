// The device parameter table INT 13h AH=48h fills, as the enhanced disk
// drive services lay it out (EDD-3, T13/1572D, "Get Drive Parameters":
// the result buffer and its device path information). Multi-byte fields are
// little-endian; the layout names their offsets, which are read through
// common/little_endian.h.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "hw/platform.h"

struct [[gnu::packed]] EddTable {
  uint16_t size;               // 00h: set by the caller, then by the BIOS
  uint16_t flags;              // 02h: information flags
  uint32_t cylinders;          // 04h
  uint32_t heads;              // 08h
  uint32_t sectors_per_track;  // 0Ch
  uint64_t sectors;            // 10h: total sectors
  uint16_t sector_bytes;       // 18h
  uint32_t dpte;               // 1Ah: the device parameter table extension, FFFFFFFFh none
  uint16_t key;                // 1Eh: BEDDh when the device path below is present
  uint8_t path_length;         // 20h: from the key to the checksum, 24h
  uint8_t reserved1[3];        // 21h
  uint8_t host_bus[4];         // 24h: "PCI " or "ISA "
  uint8_t interface[8];        // 28h: "ATA", "ATAPI", "SATA", "NVME", "USB", ... blank-padded
  uint8_t interface_path[8];   // 30h: PCI bus, device, function, channel (FFh: not given)
  uint8_t device_path[8];      // 38h: ATA 0 master / 1 slave; SATA the port; NVMe the namespace ID
  uint8_t reserved2;           // 40h
  uint8_t checksum;            // 41h: bytes 1Eh to 41h sum to 0
};
static_assert(sizeof(EddTable) == kEddBufferBytes, "the EDD 3.0 table is 42h bytes");

inline constexpr uint8_t kEddSectors = offsetof(EddTable, sectors);
inline constexpr uint8_t kEddSectorBytes = offsetof(EddTable, sector_bytes);
inline constexpr uint8_t kEddKey = offsetof(EddTable, key);
inline constexpr uint8_t kEddPathLength = offsetof(EddTable, path_length);
inline constexpr uint8_t kEddHostBus = offsetof(EddTable, host_bus);
inline constexpr uint8_t kEddInterface = offsetof(EddTable, interface);
inline constexpr uint8_t kEddInterfacePath = offsetof(EddTable, interface_path);
inline constexpr uint8_t kEddDevicePath = offsetof(EddTable, device_path);
static_assert(kEddKey == 0x1E && kEddDevicePath == 0x38, "the offsets of EDD 3.0");
