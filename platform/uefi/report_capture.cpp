#include "report_capture.h"

namespace {
bool active = false;
}

bool ReportCaptureStart() { return false; }
bool ReportCaptureWrite(const uint8_t*, uint16_t) { return active; }
bool ReportCaptureActive() { return active; }
