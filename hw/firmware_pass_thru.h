// Drives read through the firmware's own drivers instead of the controller's
// registers.
//
// On a UEFI PC the firmware's drivers own the AHCI, IDE and NVMe controllers
// while the program runs, and offer the very commands the program sends
// through two protocols of their own: ATA pass-through (IDENTIFY, SMART,
// READ LOG, READ NATIVE MAX, DCO IDENTIFY on AHCI ports and IDE channels)
// and NVMe pass-through (Identify, Get Log Page). Sending them there borrows
// nothing: no port is stopped, no admin queue is walked round, and a
// controller that no PCI scan shows (behind Intel VMD or a RAID mode) is
// reached too. The back end lists what the protocols reach; the core asks
// it, drive by drive, whether the firmware reaches a drive, and if so sends
// that drive's commands there. A drive no firmware driver reaches is read
// directly, as on DOS; `/R` reads every drive directly.
//
// The DOS program has no firmware to ask: kFirmwarePassThru is false there,
// and every use of these operations sits behind `if constexpr`, so that
// none of this reaches its image. The back ends that have it (UEFI, and the
// simulated PC, whose firmware is a stand-in for tests) define
// DRVSCOPE_FIRMWARE_PASS_THRU=1 and the operations below.
#pragma once
#include <stdint.h>

#include "hw/ata.h"
#include "hw/nvme.h"

#if defined(DRVSCOPE_FIRMWARE_PASS_THRU) && DRVSCOPE_FIRMWARE_PASS_THRU
inline constexpr bool kFirmwarePassThru = true;
#else
inline constexpr bool kFirmwarePassThru = false;
#endif

// The ATA drives of a controller the scan does not read (FirmwareUnaskedAta)
// are reported by the simulated PC's program, not yet by the UEFI programs:
// with that report (about 550 bytes) the French one no longer fits in
// 64 KiB. The table lists them all the same.
#if defined(DRVSCOPE_UEFI) && DRVSCOPE_UEFI
inline constexpr bool kFirmwareOnlyAta = false;
#else
inline constexpr bool kFirmwareOnlyAta = kFirmwarePassThru;
#endif

// No firmware driver reaches the drive or controller.
inline constexpr uint8_t kNoFirmwareDrive = 0xFF;

// Where the core looks for a drive, as its own scan found the place: the
// controller's PCI function, and either an IDE channel's command block (the
// channel's identity whatever mode the function runs in) or an AHCI port.
struct FirmwarePlace {
  uint8_t bus;
  uint8_t device;
  uint8_t function;
  uint16_t io_base;  // an IDE channel: its command block; 0 for an AHCI port
  uint8_t port;      // an AHCI port's number
  uint8_t unit;      // an IDE channel: 0 master, 1 slave
};

// What the firmware said when it did not carry a command out, for the
// refusal's line: the UEFI status, and the drive's own answer where the
// protocol returned one.
struct FirmwareRefusal {
  uint64_t efi_status;  // EFI_STATUS: the error bit (bit 63) and the code
  bool ata;             // the ATA status and error below are the drive's
  uint8_t ata_status;
  uint8_t ata_error;
  bool nvme;            // the NVMe status below is the controller's
  uint8_t nvme_type;    // SCT: status code type
  uint8_t nvme_code;    // SC: status code
  uint32_t transferred; // bytes the protocol said it moved (short data)
  uint32_t expected;    // bytes the command moves
};

// --- ATA (AHCI ports and IDE channels) ---

// The firmware's drive at `place`, or kNoFirmwareDrive when no firmware
// driver publishes one there: that drive is then read directly.
uint8_t FirmwareAtaDrive(const FirmwarePlace& place);
// One command through the protocol, with the data (512 bytes) into `data`
// when it reads any (nullptr for none). The outcome: kIdentified, or
// kErrorDuring (the drive ended it with ERR: status and error), kNoAnswer
// (the bound ran out), kFirmwareRefused (FirmwareLastRefusal says why).
// LBA mid and high are the drive's answer in both cases.
CommandResult FirmwareAtaCommand(uint8_t drive, const TaskFile& task, IdentifyBlock* data);
// The address the last command without data answered with, from the
// protocol's status block, low byte first as ReadAnswerAddress gives it.
void FirmwareAtaAnswerAddress(bool ext, uint8_t address[6]);

// The first ATA device from index `from` on whose controller the scan did
// not read (a SATA controller in RAID mode, class 01h/04h; one in a PCI
// segment of its own): no FirmwareAtaDrive matched any device of its
// protocol. Its controller's place, IDs and class go into `f` (no BAR), the
// protocol's port and port multiplier port (FFFFh: none) into `port`;
// kNoFirmwareDrive when there is none.
uint8_t FirmwareUnaskedAta(uint8_t from, PciFunction& f, uint16_t port[2]);

// --- NVMe ---

// The firmware's NVMe controller at bus/device/function, or kNoFirmwareDrive.
uint8_t FirmwareNvmeController(uint8_t bus, uint8_t device, uint8_t function);
// The first NVMe controller from index `from` on that no FirmwareNvmeController
// asked for (the scan did not show its function: behind VMD, in another
// PCI segment), its place and IDs in `f` (class 01h/08h/02h, no BAR); or
// kNoFirmwareDrive when there is none.
uint8_t FirmwareUnaskedNvme(uint8_t from, PciFunction& f);
// The NVMe version the protocol reports (VS), 0 when it gives none.
uint32_t FirmwareNvmeVersion(uint8_t controller);
// One admin command (Identify or Get Log Page), its data (up to 4096 bytes)
// into `data`. kNvmeDone with the completion's status field in `status`
// (0: success), kNvmeTimeout, or kNvmeRefused (FirmwareLastRefusal).
NvmeOutcome FirmwareNvmeCommand(uint8_t controller, uint8_t opcode, uint32_t nsid, uint32_t cdw10,
                                void* data, uint16_t& status);

// Why the last command the firmware did not carry out was refused.
const FirmwareRefusal& FirmwareLastRefusal();
