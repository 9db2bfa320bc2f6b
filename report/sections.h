// The sections of a drive report.
#pragma once
#include <stdint.h>

#include "common/text.h"
#include "hw/ahci.h"
#include "hw/ata.h"
#include "hw/channel.h"
#include "hw/drive_link.h"
#include "hw/pci.h"
#include "report/drive_list.h"

// Hexadecimal listing of the first size bytes of the block (1 to 512,
// rounded up to whole lines of 16): the /L option.
void ReportListing(const IdentifyBlock& block, uint16_t size);
// The listing's lines alone, from offset 0.
void ListBlock(const IdentifyBlock& block, uint16_t size);
// The same lines for `size` bytes (whole lines of 16 are listed).
void ListBytes(const uint8_t* bytes, uint16_t size);
// The eight lines of the identification summary. With swap the text fields
// are put in reading order, in texts of their own: the block is not changed.
void ReportSummary(const IdentifyBlock& block, bool swap);
// The serial number, reference (firmware revision) and model lines of the
// summary, which the ATAPI block prints too.
void ReportIdentifyTexts(const IdentifyBlock& block, bool swap);
// The extended identification (/X), after the summary.
void ReportExtended(const IdentifyBlock& block);
// The SMART health and attributes (/S) of the drive of the channel
// identified last, after the summary and the extended block: a line saying
// why when SMART is not supported or not enabled in `identify`. Returns the
// drive's verdict, for the overview and the exit code.
DriveHealth ReportSmart(const IdeChannel& channel, uint8_t unit, const IdentifyBlock& identify);
// With /L: the health line, then the SMART data and thresholds sectors
// listed whole, each after a header line, following the identify listing.
// Returns the drive's verdict, as ReportSmart does.
DriveHealth ReportSmartListing(const IdeChannel& channel, uint8_t unit, const IdentifyBlock& identify);
// The same for a drive on a SATA port.
DriveHealth ReportSmart(const SataPort& port, const IdentifyBlock& identify);
DriveHealth ReportSmartListing(const SataPort& port, const IdentifyBlock& identify);
// The same on any link (the firmware's pass-through among them).
DriveHealth ReportSmart(const DriveLink& link, const IdentifyBlock& identify);
DriveHealth ReportSmartListing(const DriveLink& link, const IdentifyBlock& identify);
// The capacity the drive of the channel identified last may hide (/X),
// after the extended block: its native maximum (host protected area) and
// its configuration overlay's largest capacity and hidden modes and
// features, each when identify words 82-83 say the drive has it and the
// drive answers. True when either hides sectors, for the overview's mark.
bool ReportHiddenCapacity(const IdeChannel& channel, uint8_t unit, const IdentifyBlock& identify);
bool ReportHiddenCapacity(const SataPort& port, const IdentifyBlock& identify);
bool ReportHiddenCapacity(const DriveLink& link, const IdentifyBlock& identify);
// The ATAPI block of a packet device (/X), from its IDENTIFY PACKET DEVICE
// data: device type, the three texts (put in reading order with swap),
// packet size, ATA versions, transfer modes and checksum.
void ReportPacketDevice(const IdentifyBlock& block, bool swap);
// Spindle speed of the drive selected last on the channel: the progress
// text, the measurement and the result line; with `synchronised` (the /X
// option) the drive's 200 pulses also give the edge-to-edge figure, whose
// line follows when a speed is shown.
void ReportSpeed(const IdeChannel& channel, bool synchronised);
// The speed line of a disk on a link that carries no index pulse (SATA,
// NVMe): it says the speed cannot be timed there, and gives the drive's
// nominal rate (identify word 217) when it states one.
void ReportLinkSpeed(const IdentifyBlock& block);
// The edge-to-edge figure's line, from hundredths of an rpm (0: the
// measurement failed).
void ReportMeasuredSpeed(uint64_t hundredths);

// The start of a channel's header line under /A: its ports, and the PCI
// function that serves it. Flushed with the line left open: the caller
// ends it, after a suffix when the channel is not probed further.
void ReportChannelName(const IdeChannel& channel);
// Ends that line with the state of a channel that is not probed further:
// ", " and the state, or, where that would run past column 79, the line
// ends with the comma and the state stands on the next, indented.
void ReportChannelState(const Message& state);
// A port number as the channel lines write it: hexadecimal without leading
// zeros, then "h" (1F0h).
void PutPortNumber(uint16_t port);
// The name of a kind of mass-storage function ("SATA AHCI"), or nullptr
// when the program has none for its subclass and programming interface.
const Message* ControllerKindName(uint8_t subclass, uint8_t prog_if);
// The line of a mass-storage function that the program does not read.
void ReportUnreadController(const PciFunction& function);
// "00:02.0 1B36h:0010h": bus, device, function, vendor and device.
void ReportPciAddress(const PciFunction& function);
// "Controller PCI 00:02.0 1B36h:0010h", left open.
void ReportPciFunctionName(const PciFunction& function);
// That line up to its class codes, left open for what follows.
void ReportControllerName(const PciFunction& function);
// Both figures of the speed section.
struct SpeedFigures {
  uint16_t rpm;         // over 200 index pulses, 0 when it cannot measure
  uint64_t hundredths;  // of an rpm over 200 revolutions edge to edge (/X), 0
                        // without /X, when a wait ran out or the time did not
                        // advance
};
// The drive selected last on the channel turns 200 times for the first
// figure; with `synchronised` (/X) the same series of revolutions gives
// the second.
SpeedFigures MeasureSpeeds(const IdeChannel& channel, bool synchronised);
// Revolutions per minute over 200 index pulses, 0 when it cannot measure.
inline uint16_t MeasureRotationSpeed(const IdeChannel& channel) {
  return MeasureSpeeds(channel, false).rpm;
}
