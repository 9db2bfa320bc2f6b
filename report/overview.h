// The overview at the end of a scan of the whole PC: one line per drive of
// the drive list, in disk-number order, then the BIOS disks that matched
// none of them, every line within 79 columns.
//
//   Disk Where            Kind Model           Capacity Link     BIOS SMART
//      0 IDE 1F0h master  disk QEMU HARDDISK     528 MB UDMA 5   80h  passed
//      9 SATA 00:1F.2 p1  CD   QEMU DVD-ROM           - 1.5 Gb/s -    -
#pragma once
#include <stdint.h>

#include "hw/ata.h"
#include "report/drive_list.h"

// The capacity as drive labels print it: three significant digits, rounded,
// in decimal kB, MB, GB, TB or PB (the build's decimal separator). Writes at
// most 8 characters to `out` and returns how many.
uint8_t FormatCapacity(uint64_t bytes, uint8_t out[8]);

// The table of Drives. With `only` below kNoDiskNumber just that drive's
// line (the BIOS disks of their own are then left out).
void ReportOverview(uint8_t only);

// Why a command failed, in words, with the line left open: "command
// aborted by the drive", "drive error 10h", "no answer within 5 s", ...
void PutFailureWords(const CommandResult& result);
