// The sections of a drive report.
#pragma once
#include <stdint.h>

#include "common/text.h"
#include "hw/ata.h"

// Hexadecimal listing of the first size bytes of the block (1 to 512,
// rounded up to whole lines of 16): the /L option.
void ReportListing(const IdentifyBlock& block, uint16_t size);
// The eight lines of the identification summary. With swap the text fields
// are put in reading order, in texts of their own: the block is not changed.
void ReportSummary(const IdentifyBlock& block, bool swap);
// The serial number, reference (firmware revision) and model lines of the
// summary, which the ATAPI block prints too.
void ReportIdentifyTexts(const IdentifyBlock& block, bool swap);
// The extended identification (/X), after the summary.
void ReportExtended(const IdentifyBlock& block);
// The ATAPI block of a packet device (/X), from its IDENTIFY PACKET DEVICE
// data: device type, the three texts (put in reading order with swap),
// packet size, ATA versions, transfer modes and checksum.
void ReportPacketDevice(const IdentifyBlock& block, bool swap);
// Spindle speed of the drive selected last on the channel: the progress
// text, the measurement and the result line; with `synchronised` (the /X
// option), when a speed is shown, the line of the edge-to-edge measurement
// follows.
void ReportSpeed(const IdeChannel& channel, bool synchronised);
// The edge-to-edge measurement and its line.
void ReportMeasuredSpeed(const IdeChannel& channel);

// Revolutions per minute over 200 index pulses of the drive selected last
// on the channel, 0 when it cannot measure.
uint16_t MeasureRotationSpeed(const IdeChannel& channel);
// Hundredths of an rpm over 200 revolutions from rising edge to rising
// edge, 0 when a wait ran out or the time did not advance.
uint64_t MeasureSynchronisedSpeed(const IdeChannel& channel);
