// Which BIOS disk (80h, 81h, ...) each drive found is: what DOS boots from
// and calls C:. The BIOS is asked, read-only, for the parameters of each of
// its hard disks (the count at 0040:0075), by INT 13h AH=48h, or AH=08h
// for a disk without the extensions; a disk is matched to a drive by
// the device path the BIOS gives (PCI function, interface, master/slave,
// SATA port or NVMe namespace), else by its total size when exactly one
// drive has that size. A BIOS disk that matches no drive gets a row of its
// own in the overview; one whose size several drives share is shown in
// each of their columns, marked as a guess.
//
// The parameter table of INT 13h AH=48h (enhanced disk drive services,
// EDD 3.0), as far as it is read here:
//
//   00h  word   size of the table (set by the caller, then by the BIOS)
//   10h  qword  total sectors          18h  word  bytes per sector
//   1Eh  word   BEDDh: the device path below is present
//   20h  byte   length of the device path information, from 1Eh (24h)
//   24h  4 ch.  host bus: "PCI " (or "ISA ", not matched here)
//   28h  8 ch.  interface: "ATA", "ATAPI", "SATA", "NVME", "USB", ...
//   30h  4 b.   PCI bus, device, function, channel (FFh: not given)
//   38h  8 b.   device path: ATA 0 master / 1 slave; SATA the port; NVMe
//               the namespace ID (dword)
//   41h  byte   checksum: bytes 1Eh to 41h sum to 0
//
// Everything in it comes from the BIOS and is checked before it is used.
#pragma once
#include <stdint.h>

#include "hw/platform.h"
#include "report/drive_list.h"

// Does the table hold a device path (key, length and checksum right)?
bool EddHasPath(const uint8_t table[kEddBufferBytes]);
// Does the table's device path name this drive? (Only with EddHasPath.)
bool EddPathNames(const uint8_t table[kEddBufferBytes], const DriveRecord& drive);
// Matches every BIOS hard disk against Drives, setting their `bios`, and
// adds the rows of the BIOS disks that matched none.
void MatchBiosDisks();
