// The end of the program: the exit code goes to the caller as the image's
// status, which the Shell shows as %lasterror% (0 success, 3 a failing
// drive under /S, ...), and to the debug port's control stream. A
// boot-manager start first writes its report file and waits for a key.
#include "debug_port.h"
#include "firmware.h"
#include "os/os_services.h"
#include "report_capture.h"

void SystemExit(uint8_t code) {
  ReportCaptureFinish();
  DebugControlNumber("EXIT", code);
  Uefi.boot->Exit(Uefi.image, code, 0, nullptr);
  for (;;) asm volatile("hlt");
}
