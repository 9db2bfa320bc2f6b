// The report of one NVMe controller under /A: its line (kind, version,
// PCI Express link, number of namespaces), then every active namespace as
// a drive of its own, with its header and the summary, /L listing, /X
// block and /S health that ATA drives have (no speed section).
#pragma once
#include <stdint.h>

#include "hw/pci.h"

// Reports the controller's namespaces, numbering the drives from
// `next_disk` on, which it advances past the last one it numbered, and
// adds each to the drive list. When /D chose a drive
// (driver/drive_choice.h) only that namespace is printed, with its
// controller's line.
void ReportNvmeController(const PciFunction& function, uint8_t& next_disk);
// After the scan's controllers: each NVMe controller the firmware's
// pass-through reaches that the scan did not show (behind Intel VMD, in a
// PCI segment of its own), reported as the scan's are with what the
// protocol gives: its PCI function's place and IDs, its namespaces. Asked
// for only without /R; nothing where there is no firmware.
void ReportFirmwareOnlyNvme(uint8_t& next_disk);
