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
// option) the drive's 200 pulses also give the edge-to-edge figure, whose
// line follows when a speed is shown.
void ReportSpeed(const IdeChannel& channel, bool synchronised);
// The edge-to-edge figure's line, from hundredths of an rpm (0: the
// measurement failed).
void ReportMeasuredSpeed(uint64_t hundredths);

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
