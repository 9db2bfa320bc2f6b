// The program's largest buffers, which are never in use at the same time,
// share one piece of memory: the whole program, its .bss and its stack
// must fit in the one 64 KiB segment of a .COM.
//
// An NVMe controller's command data takes all of it; an ATA drive's
// report takes the AHCI command structures and the SMART and overlay
// sectors side by side. One controller's report ends before the next
// controller is looked at, and what outlives a report (the drive list the
// overview reads) is kept elsewhere.
#pragma once
#include <stdint.h>

#include "hw/ata.h"

// The AHCI command list (1 KiB aligned), received-FIS area (256 bytes
// aligned) and command table with one PRDT entry (128 bytes aligned), cut
// from this many bytes at run time where the alignments fall.
inline constexpr uint16_t kAhciListBytes = 0x400, kAhciFisBytes = 0x100, kAhciTableBytes = 0x90;
inline constexpr uint16_t kAhciAreaBytes = 0x3FF + kAhciListBytes + kAhciFisBytes + kAhciTableBytes;
inline constexpr uint16_t kNvmeDataBytes = 4096;

union DriveBuffers {
  alignas(4) uint8_t nvme[kNvmeDataBytes];
  struct {
    uint8_t ahci[kAhciAreaBytes];
    IdentifyBlock smart_data;
    IdentifyBlock smart_thresholds;
    IdentifyBlock overlay;
  } ata;
};
static_assert(sizeof(DriveBuffers) == kNvmeDataBytes, "the ATA buffers fit in the NVMe data buffer");

extern DriveBuffers SharedBuffers;
