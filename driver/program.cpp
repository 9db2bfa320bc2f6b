#include "driver/program.h"

#include "common/console_writer.h"
#include "driver/options.h"
#include "hw/ata.h"
#include "hw/timer.h"
#include "messages/catalogue.h"
#include "os/os_services.h"
#include "report/identify_fields.h"
#include "report/sections.h"

namespace {

void PrintBanner() {
  for (uint8_t i = 0; i < MsgBanner.count; ++i) Console.Put(*MsgBanner.lines[i]).Line();
  Console.Line();
}

// The callers read the code again for printing, after IdentifyDrive has
// read it once: the registers are read twice.
void PrintErrorLine(uint8_t code, const Message& when) {
  Console.Put(MsgError).Uint(code).Put(when).Line();
}

// Drives 0 and 1 are the primary channel's master and slave, 2 and 3 the
// secondary's.
const IdeChannel& ChannelOf(uint8_t drive) { return drive < 2 ? kAtaPrimary : kAtaSecondary; }

// The drives of one channel that Disk chooses, as on the primary: the
// master followed by an empty line, then the slave.
void ReportChannel(uint8_t master) {
  if (Options.Disk <= 0) {
    ReportDrive(master);
    Console.Line();
  }
  if (Options.Disk == -1 || Options.Disk == 1) ReportDrive(static_cast<uint8_t>(master + 1));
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
  const IdeChannel& channel = ChannelOf(drive);
  // The header is flushed before the slow hardware steps begin.
  Console.Put(MsgPhysicalDisk).Uint(drive).Put(MsgColon).End();
  switch (IdentifyDrive(channel, drive)) {
    case kAbsent:
      Console.Put(MsgNotFound).Line();
      return;
    case kErrorBefore:
      PrintErrorLine(ReadErrorCode(channel), MsgBeforeIdent);
      break;
    case kErrorDuring:
      PrintErrorLine(ReadErrorCode(channel), MsgDuringIdent);
      break;
    case kPacketDevice: {
      // The code IDENTIFY DEVICE was refused with: the line printed when
      // IDENTIFY PACKET DEVICE is not sent, or fails.
      const uint8_t refused = ReadErrorCode(channel);
      if (Options.Extended && IdentifyPacketDevice(channel) == kIdentified) {
        if (Options.ListCodes) {
          ReportListing(IdentifyBuffer, Options.DumpSize);
        } else {
          Console.Put(MsgPacketIdentDone).Line();
          ReportPacketDevice(IdentifyBuffer, Options.SwapTextBytes);
        }
        return;  // a packet device has no index pulse to time
      }
      PrintErrorLine(refused, MsgDuringIdent);
      break;
    }
    case kIdentified:
      if (Options.ListCodes) {
        ReportListing(IdentifyBuffer, Options.DumpSize);  // listed whatever the block holds
      } else if (!DrivePresent(IdentifyBuffer, Options.Extended)) {
        Console.Put(MsgNotFound).Line();
        return;
      } else {
        Console.Put(MsgIdentDone).Line();
        ReportSummary(IdentifyBuffer, Options.SwapTextBytes);
        if (Options.Extended) ReportExtended(IdentifyBuffer);
      }
      break;
  }
  if (Options.ListCodes) return;
  ReportSpeed(channel, Options.Extended);
}

void DrvscopeMain() {
  ResetProgramState();
  SystemInstallBreakHandler();
  TimerInit();
  Console.Init();
  PrintBanner();
  if (ParseCommandLine()) EndProgram();  // the help was shown
  const bool secondary = Options.Channel == 1 || Options.Channel == 2;
  const bool primary = Options.Channel != 1;
  if (primary) ReportChannel(0);
  if (primary && secondary) Console.Line();
  if (secondary) ReportChannel(2);
  // Every channel looked at is left reset, with its master selected.
  if (primary) LeaveChannel(kAtaPrimary);
  if (secondary) LeaveChannel(kAtaSecondary);
  EndProgram();
}

void EndProgram() {
  Console.Finish();
  // A failed write is not reported on screen, but it must not pass for
  // success (0) nor for Ctrl-Break (255) either.
  const uint16_t error = Console.Error();
  SystemExit(error == 0 ? 0 : FailedWriteExitCode(error));
}
