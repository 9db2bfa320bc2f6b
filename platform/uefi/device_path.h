// Walking a device path (UEFI chapter 10): a chain of nodes, each with its
// own length, ended by an end node. Every walk is bounded by the lengths it
// reads: a node shorter than its header ends the path.
#pragma once
#include <stdint.h>

#include "efi_types.h"

uint16_t NodeLength(const EFI_DEVICE_PATH_PROTOCOL* node);
// The end of the path, or a node too short to be one.
bool IsPathEnd(const EFI_DEVICE_PATH_PROTOCOL* node);
const EFI_DEVICE_PATH_PROTOCOL* NextNode(const EFI_DEVICE_PATH_PROTOCOL* node);

// Does `path` begin with every node of `prefix` (up to its end node),
// byte for byte? A boot option names a whole disk by its path, or a file
// on it by the disk's path followed by a partition and the file.
bool PathBeginsWith(const EFI_DEVICE_PATH_PROTOCOL* path, const EFI_DEVICE_PATH_PROTOCOL* prefix);

// What a BIOS's device path says of a disk, read from the firmware's node
// after the PCI function's: the interface as the parameter table spells
// its first four characters, the IDE channel (FFh: none), and the device
// (0 master / 1 slave, the SATA port, the NVMe namespace).
struct DiskPlace {
  uint32_t interface;
  uint8_t channel;
  uint32_t device;
};
// False for a node that is none of ATA, SATA and NVMe (SCSI, USB, ...).
bool PlaceOfNode(const EFI_DEVICE_PATH_PROTOCOL* node, DiskPlace& place);
