// The drives the scan found, one record each, in the order of their disk
// numbers: what the overview table, the choice of a drive by its number and
// the exit code read once the controllers have been looked at.
//
// A controller's report routine adds one record per drive that answered
// (or that gave an error line), right after identifying it: NewDrive(number,
// bus) hands out a cleared record; the routine sets the drive's place
// (`io_base` and `position`, or `pci_*` with the port or `nsid`), its kind,
// capacity in bytes, link and model (FillDriveFromIdentify does most of it
// for an ATA drive), and AddDrive keeps it and returns where, so that what
// is learnt later (the SMART verdict) can be set there. A drive that is not
// found gets no record. A new kind of drive needs nothing else: the table,
// the BIOS column and the exit code read any record.
//
// The list lives in static storage of a fixed bound, as the channel list
// does: a PC with more drives than that has the ones past the bound left
// out of the table, and the table says so in a line of its own.
#pragma once
#include <stdint.h>

#include "common/text.h"

inline constexpr uint8_t kMaxDrives = 16;
// The longest model text kept: more than the table ever shows.
inline constexpr uint8_t kDriveModelChars = 24;
// The number of a row that is no drive the program reads (a BIOS disk).
inline constexpr uint8_t kNoDiskNumber = 0xFF;

// Where a drive is.
enum DriveBus : uint8_t {
  kBusIde,   // an IDE channel: `io_base` and the unit in `position`
  kBusSata,  // an AHCI port: the controller's PCI address, the port in `position`
  kBusNvme,  // an NVMe namespace: the controller's PCI address, the namespace ID in `nsid`
  // The rows that are no drive the program read, last here:
  kBusBios,  // a BIOS disk that matched no drive found: only the BIOS knows it
  // A disk controller found and not read: its PCI address, its class codes
  // in `pci_subclass` and `pci_prog_if`, why in `reason`.
  kBusController,
};

// What it is.
enum DriveKind : uint8_t {
  kKindDisk,     // a hard disk or solid-state drive answering IDENTIFY DEVICE
  kKindPacket,   // an ATAPI device; `packet_type` says which
  kKindNvme,     // an NVMe namespace
  kKindUnknown,  // a drive that gave an error before saying what it is
};

// The transfer it runs at.
enum TransferKind : uint8_t {
  kLinkNone,   // not known
  kLinkPio,    // `link_value` the mode
  kLinkMwdma,  // `link_value` the mode
  kLinkUdma,   // `link_value` the mode
  kLinkSata,   // `link_value` the generation: 1 = 1.5, 2 = 3.0, 3 = 6.0 Gb/s
  kLinkPcie,   // `link_value` the generation (1 to 5), `link_width` the lanes (0: not known)
};

// The drive's own health verdict, read under /S.
enum DriveHealth : uint8_t {
  kHealthNotRead,  // /S not given, or not a disk
  kHealthPassed,
  kHealthFailing,  // SMART threshold exceeded, or an NVMe critical warning
  kHealthNotSupported,
  kHealthDisabled,
  kHealthUnknown,  // the command was refused or its answer made no sense
};

// Why a drive has no identification to show.
enum DriveFailure : uint8_t {
  kFailNone,
  kFailBeforeIdentify,  // the error register after the reset: `error`
  kFailDuringIdentify,  // IDENTIFY ended with an error: `error`
  kFailPortBusy,        // an AHCI port still busy with the BIOS's command
  kFailNoAnswer,        // the command never completed
  kFailController,      // the controller signalled an error of its own
  kFailFirmware,        // the firmware's pass-through refused the command
};

struct DriveRecord {
  uint8_t number;  // the disk number the report prints it under
  DriveBus bus;
  DriveKind kind;
  uint8_t packet_type;  // with kKindPacket: the SCSI peripheral device type
  uint16_t io_base;     // kBusIde: the command block's first port
  uint8_t position;     // kBusIde: 0 master, 1 slave; kBusSata: the port
  bool on_pci;          // the PCI address below is known
  uint8_t pci_bus;
  uint8_t pci_device;
  uint8_t pci_function;
  uint8_t ide_channel;  // kBusIde on PCI: 0 the function's primary, 1 its secondary
  uint32_t nsid;        // kBusNvme
  uint64_t bytes;       // the true size, 0 when it has none (a CD drive)
  TransferKind link;
  uint8_t link_value;
  uint8_t link_width;
  DriveHealth health;
  DriveFailure failure;
  uint8_t error;  // the error register with kFailBeforeIdentify / kFailDuringIdentify
  uint8_t bios;   // the BIOS disk it is (80h, 81h, ...), 0 when none matched
  bool bios_guess;  // `bios` is one of several drives of the BIOS disk's size
  bool hides;       // /X found capacity hidden (host protected area, overlay)
  uint8_t model_length;
  uint8_t model[kDriveModelChars];
  // A BIOS disk's own row: the interface the BIOS names ("ATA", "USB", ...).
  uint8_t bios_interface[8];
  // kBusController: the line the report gave under the controller's, whose
  // words before the colon the table shows; none: "not read" alone.
  const Message* reason;
  uint8_t pci_subclass;
  uint8_t pci_prog_if;
};

struct DriveList {
  DriveRecord drives[kMaxDrives];
  uint8_t count;
  bool overflow;  // some drive found was not kept in `drives`
  // The drive chosen by its number (/D under /A or /B), kNoDiskNumber for
  // none: set by the scan before the first drive is added.
  uint8_t wanted;
  // Past the records: the chosen drive when it comes there, so that it can
  // still be shown and counted; without a choice each drive in turn, until
  // the next comes, its verdict then kept in `past_failing`.
  bool past_kept;
  bool past_failing;
  DriveRecord past;
};

extern DriveList Drives;

// The record being filled in by the report routine that found a drive:
// cleared (no model, no link, no verdict, no capacity), with its
// number and bus set. One at a time: AddDrive copies it into the list.
DriveRecord& NewDrive(uint8_t number, DriveBus bus);
// Empties the list at the start of a scan.
void ClearDriveList();
// Puts the record at the end of the list and returns where it is; when
// the list is full (the overflow is noted) it goes to `past` instead, or,
// under a choice of another drive, nowhere (the caller's own record comes
// back). The scan finds the
// drives in the order of their numbers, and so adds them; the BIOS disks of
// their own come last, under kNoDiskNumber.
DriveRecord* AddDrive(const DriveRecord& drive);
// The PCI function the drive is behind: on_pci and the three numbers.
void SetDrivePci(DriveRecord& drive, uint8_t bus, uint8_t device, uint8_t function);
// The row of a disk controller the scan found and could not read, with the
// line that said why (nullptr: a kind the program does not read).
struct PciFunction;
void AddControllerRow(const PciFunction& function, const Message* reason);
// The record of disk `number`, or nullptr.
const DriveRecord* FindDrive(uint8_t number);
// Did a drive past the records (the chosen one, under a choice) say its
// health is failing?
bool PastDriveFailing();

// Fills the kind, capacity, transfer mode and model of a drive from its
// IDENTIFY DEVICE (or, with `packet`, IDENTIFY PACKET DEVICE) data: the
// true size (LBA48, else LBA28, else CHS) and the active Ultra DMA, else
// multiword DMA, else the fastest PIO mode. A SATA port's caller sets the
// link rate over it.
struct IdentifyBlock;
void FillDriveFromIdentify(DriveRecord& drive, const IdentifyBlock& block, bool packet, bool swap);
