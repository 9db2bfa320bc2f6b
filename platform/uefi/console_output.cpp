#include "console_output.h"

#include "cp437_ucs2.h"
#include "debug_port.h"
#include "firmware.h"
#include "os/os_services.h"
#include "report_capture.h"

void ConsoleShow(const uint8_t* data, uint16_t length) {
  constexpr uint16_t kPiece = 128;
  CHAR16 text[kPiece + 1];
  uint16_t done = 0;
  while (done < length) {
    uint16_t n = 0;
    for (; n < kPiece && done < length; ++n, ++done) text[n] = Cp437ToUcs2(data[done]);
    text[n] = 0;
    Uefi.system->ConOut->OutputString(Uefi.system->ConOut, text);
  }
}

void ConsoleShowText(const char* text) {
  uint16_t length = 0;
  while (text[length] != 0) ++length;
  ConsoleShow(reinterpret_cast<const uint8_t*>(text), length);
}

bool SystemStdoutIsDevice() { return true; }

uint16_t SystemStdoutWrite(const uint8_t* data, uint16_t length, uint16_t* written) {
  for (uint16_t i = 0; i < length; ++i) DebugOutput(data[i]);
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
