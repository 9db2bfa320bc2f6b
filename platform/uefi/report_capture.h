// A boot-manager start (no Shell, no arguments): the report of /A /S is
// kept whole while it is shown one screen at a time (any key for the next,
// Esc to skip to the overview table), then written as \DRVSCOPE.TXT, and
// the program says so and waits for a key before it returns.
#pragma once
#include <stdint.h>

// From now on every byte of standard output is kept and paged.
void ReportCaptureStart();
// Keeps the bytes and pages them; false when no capture runs.
bool ReportCaptureWrite(const uint8_t* data, uint16_t length);
// At the end: the table if it was skipped to, the file, the last lines,
// the key. Nothing when no capture runs.
void ReportCaptureFinish();
