#include "console_output.h"

#include "os/os_services.h"
#include "report_capture.h"

bool SystemStdoutIsDevice() { return true; }

uint16_t SystemStdoutWrite(const uint8_t* data, uint16_t length, uint16_t* written) {
  if (!ReportCaptureWrite(data, length)) ConsoleShow(data, length);
  *written = length;
  return 0;
}

void SystemStdoutPutChar(uint8_t c) {
  uint16_t written;
  SystemStdoutWrite(&c, 1, &written);
}

// Ctrl-C under the Shell only signals an event the program would have to
// poll; the DOS program's Ctrl-Break handler has no counterpart, and a run
// ends by itself within the waits' bounds.
void SystemInstallBreakHandler() {}
