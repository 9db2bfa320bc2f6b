// The sections of a drive report.
#pragma once
#include <stdint.h>

#include "common/text.h"

// Hexadecimal listing of the identify block (the /L option).
void ReportListing();
// The eight lines of the identification summary.
void ReportSummary();
// Spindle speed: the progress text, the measurement and the result line.
void ReportSpeed();

// Deletes leading codes up to 0x20, turns runs of blanks into one blank and
// drops one trailing blank.
void TrimText(Text& text);
// Revolutions per minute over 200 index pulses, 0 when it cannot measure.
uint16_t MeasureRotationSpeed();
