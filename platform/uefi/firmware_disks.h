// The firmware's disks as the program's BIOS column sees them: every
// Block I/O handle of a whole disk with a medium (no partition, no
// optical disc), in the firmware's handle order, the disk the boot manager
// boots first (the first BootOrder entry) moved to the front, so that it
// is disk 80h as a BIOS makes its boot disk. Each is described by its
// device path: the PCI function, then the ATA, SATA or NVMe node.
#pragma once
#include <stdint.h>

#include "edd_table.h"

inline constexpr uint8_t kMaxFirmwareDisks = 16;

struct FirmwareDisks {
  FirmwareDisk disk[kMaxFirmwareDisks];
  uint8_t count;
};
extern FirmwareDisks Disks;

// Fills Disks; called once at start, after every controller is connected.
void FindFirmwareDisks();

// The entry of `order` (indexes into a list of `count` paths) that the
// boot path names, moved to the front; the others keep their order.
// Returns whether one did. Separate from the firmware calls for its tests.
bool MoveBootDiskFirst(const EFI_DEVICE_PATH_PROTOCOL* const* paths, uint8_t count, uint8_t* order,
                       const EFI_DEVICE_PATH_PROTOCOL* boot_path);

// A boot option in short form begins with its partition's hard drive node
// (HD(): partition number, start, size, signature), as an operating
// system's boot manager entry often does: the full path of the partition
// with that very node, which begins with its disk's path; any other path
// as it is.
const EFI_DEVICE_PATH_PROTOCOL* FullBootPath(const EFI_DEVICE_PATH_PROTOCOL* boot_path,
                                             const EFI_DEVICE_PATH_PROTOCOL* const* partitions, uint8_t count);
inline constexpr uint8_t kMaxFirmwarePartitions = 32;
