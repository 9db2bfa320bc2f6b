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
// The parameter table of INT 13h AH=48h is laid out in hw/edd_table.h.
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
