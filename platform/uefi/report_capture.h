// The report of a boot-manager start, kept whole while it is shown one
// screen at a time, for the report file written at the end.
#pragma once
#include <stdint.h>

// From now on every byte of standard output is kept (and shown by the
// pager); false when no memory could be had for it.
bool ReportCaptureStart();
// Keeps the bytes and shows them; false when no capture runs.
bool ReportCaptureWrite(const uint8_t* data, uint16_t length);
bool ReportCaptureActive();
