// The report of one AHCI controller under /A: its line, then every port
// with a device, each with its header and, for a disk or a packet device,
// the drive's report as the IDE drives have it under /A (a packet device
// is asked IDENTIFY PACKET DEVICE; no speed section: a SATA link carries
// no index pulse).
#pragma once
#include <stdint.h>

#include "hw/ahci.h"
#include "report/drive_list.h"

// Reports the controller's ports, numbering the drives from `next_disk`
// on, which it advances past the last one it numbered, and adds each to
// the drive list. When /D chose a drive (driver/drive_choice.h) only that
// one is printed, under its controller's line and its port's header.
void ReportAhciController(const PciFunction& function, uint8_t& next_disk);
// After the scan's controllers: each ATA drive the firmware's pass-through
// reaches on a controller the scan did not read (a SATA controller in RAID
// mode, one in a PCI segment of its own), under its controller's line, with
// what the protocol gives: the PCI function of its device path, the port
// and port multiplier port. Asked for only without /R; nothing where there is
// no firmware.
void ReportFirmwareOnlyAta(uint8_t& next_disk);
