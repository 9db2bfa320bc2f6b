#include "driver/program.h"

#include "common/console_writer.h"
#include "driver/options.h"
#include "hw/os_services.h"
#include "hw/ata.h"
#include "hw/timer.h"
#include "messages/catalogue.h"
#include "report/sections.h"

namespace {

void PrintBanner() {
  Console.Put(MsgTitle).Line();
  Console.Put(MsgSetupNote).Line();
#if defined(DRVSCOPE_FRENCH) && DRVSCOPE_FRENCH
  Console.Put(MsgSetupNote2).Line();
#endif
  Console.Line();
}

void PrintErrorLine(const Message& when) {
  // The code is read again for printing: the registers are read twice.
  Console.Put(MsgError).Uint(ReadErrorCode()).Put(when).Line();
}

// Everything that lives for the run starts from its initial value, whatever
// the memory held before.
void ResetProgramState() {
  PreviousStamp = TickStamp{0, 0, 0};
  StartStamp = TickStamp{0, 0, 0};
  ResetOptions();
}

}  // namespace

void ReportDrive(uint8_t drive) {
  // The header is flushed before the slow hardware steps begin.
  Console.Put(MsgPhysicalDisk).Uint(drive).Put(MsgColon).End();
  ResetController();
  SelectDrive(drive);
  if (ReadErrorCode() != 0) {
    PrintErrorLine(MsgBeforeIdent);
  } else {
    IdentifyDrive();
    if (ReadErrorCode() != 0) {
      PrintErrorLine(MsgDuringIdent);
    } else if (Options.ListCodes) {
      ReportListing(IdentifyBuffer, Options.DumpSize);  // listed whatever the block holds
    } else if (IdentifyByte(IdentifyBuffer, 0) == 0) {
      Console.Put(MsgNotFound).Line();
      return;
    } else {
      Console.Put(MsgIdentDone).Line();
      ReportSummary(IdentifyBuffer, Options.SwapTextBytes);
    }
  }
  if (Options.ListCodes) return;
  ReportSpeed();
}

void DrvscopeMain() {
  ResetProgramState();
  SystemInstallBreakHandler();
  TimerInit();
  Console.Init();
  PrintBanner();
  if (ParseCommandLine()) EndProgram();  // the help was shown
  if (Options.Disk <= 0) {
    ReportDrive(0);
    Console.Line();
  }
  if (Options.Disk == -1 || Options.Disk == 1) ReportDrive(1);
  ResetController();
  SelectDrive(0);
  EndProgram();
}

void EndProgram() {
  Console.Finish();
  // A failed write is not reported on screen, but it must not pass for
  // success (0) nor for Ctrl-Break (255) either.
  const uint16_t error = Console.Error();
  SystemExit(error == 0 ? 0 : FailedWriteExitCode(error));
}
