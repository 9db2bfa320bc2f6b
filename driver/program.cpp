#include "driver/program.h"

#include "common/console_writer.h"
#include "driver/nvme_drives.h"
#include "driver/options.h"
#include "driver/sata_drives.h"
#include "hw/ata.h"
#include "hw/channel_list.h"
#include "hw/nvme.h"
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

// The code comes from the result: the identify routines read it once more
// for the report.
void PrintErrorLine(uint8_t code, const Message& when) {
  Console.Put(MsgError).Uint(code).Put(when).Line();
}

// Everything that lives for the run starts from its initial value, whatever
// the memory held before.
void ResetProgramState() {
  PreviousStamp = TickStamp{0, 0, 0};
  StartStamp = TickStamp{0, 0, 0};
  ResetOptions();
}

// Under /X and under /A a packet device is asked IDENTIFY PACKET DEVICE.
bool IdentifiesPacketDevices() { return Options.Extended || Options.AllChannels; }

// The drives of one channel that Disk chooses: the master followed by an
// empty line, then the slave. Under /A both, always.
void ReportChannelDrives(const IdeChannel& channel) {
  if (Options.AllChannels || Options.Disk <= 0) {
    ReportDrive(channel, 0);
    Console.Line();
  }
  if (Options.AllChannels || Options.Disk == -1 || Options.Disk == 1) ReportDrive(channel, 1);
}

// /C: 1 the second channel of the list (the secondary), 2 both, anything
// else the first (the primary).
bool ChannelChosen(uint8_t index) {
  if (Options.Channel == 2) return index <= 1;
  return index == (Options.Channel == 1 ? 1 : 0);
}

void ReportChosenChannels() {
  bool first = true;
  for (uint8_t i = 0; i < Channels.count; ++i) {
    if (!ChannelChosen(i)) continue;
    if (!first) Console.Line();
    first = false;
    ReportChannelDrives(Channels.channels[i]);
  }
  // Every channel looked at is left reset, with its master selected.
  for (uint8_t i = 0; i < Channels.count; ++i) {
    if (ChannelChosen(i)) LeaveChannel(Channels.channels[i]);
  }
}

// /A: a header line per channel, its drives when something answered the
// first reads, an empty line between channels; then the mass-storage
// functions that are not IDE. Only the channels whose drives were reported
// were written to, and only they are reset at the end.
void ReportEveryChannel() {
  bool reported[kMaxChannels];
  for (uint8_t i = 0; i < Channels.count; ++i) {
    const IdeChannel& channel = Channels.channels[i];
    reported[i] = false;
    if (i != 0) Console.Line();
    ReportChannelName(channel);
    if ((channel.flags & kChannelUsable) == 0) {
      ReportChannelState(MsgNotUsable);
      continue;
    }
    if (ProbeChannel(channel) != kProbeAnswered) {
      ReportChannelState(MsgNoController);
      continue;
    }
    Console.Line();
    reported[i] = true;
    ReportChannelDrives(channel);
  }
  // The drives behind AHCI and NVMe controllers are numbered after every
  // IDE position of the list, in the order of the PCI scan.
  uint8_t next_disk = 0;
  for (uint8_t i = 0; i < Channels.count; ++i) {
    const uint8_t past = static_cast<uint8_t>(Channels.channels[i].first_disk + kUnitsPerChannel);
    if (past > next_disk) next_disk = past;
  }
  // Each controller stands apart from what comes before it by one empty
  // line, as the channels do.
  for (uint8_t i = 0; i < StorageScan.count; ++i) {
    const PciFunction& f = StorageScan.functions[i];
    if (f.subclass == kPciSubclassIde) continue;
    Console.Line();
    if (IsAhciFunction(f)) {
      ReportAhciController(f, next_disk);
    } else if (IsNvmeFunction(f)) {
      ReportNvmeController(f, next_disk);
    } else {
      ReportUnreadController(f);
    }
  }
  for (uint8_t i = 0; i < Channels.count; ++i) {
    if (reported[i]) LeaveChannel(Channels.channels[i]);
  }
}

}  // namespace

void ReportDrive(const IdeChannel& channel, uint8_t unit) {
  // The header is flushed before the slow hardware steps begin.
  Console.Put(MsgPhysicalDisk).Uint(static_cast<uint8_t>(channel.first_disk + unit)).Put(MsgColon).End();
  const CommandResult result = IdentifyDrive(channel, unit, IdentifyBuffer);
  switch (result.outcome) {
    case kAbsent:
      Console.Put(MsgNotFound).Line();
      return;
    case kErrorBefore:
      PrintErrorLine(result.error, MsgBeforeIdent);
      break;
    case kErrorDuring:
      PrintErrorLine(result.error, MsgDuringIdent);
      break;
    case kPacketDevice:
      // The code IDENTIFY DEVICE was refused with is the line printed when
      // IDENTIFY PACKET DEVICE is not sent, or fails.
      if (IdentifiesPacketDevices() &&
          IdentifyPacketDevice(channel, unit, IdentifyBuffer).outcome == kIdentified) {
        if (Options.ListCodes) {
          ReportListing(IdentifyBuffer, Options.DumpSize);
        } else {
          Console.Put(MsgPacketIdentDone).Line();
          ReportPacketDevice(IdentifyBuffer, Options.SwapTextBytes);
        }
        return;  // a packet device has no index pulse to time
      }
      PrintErrorLine(result.error, MsgDuringIdent);
      break;
    case kIdentified:
      if (Options.ListCodes) {
        ReportListing(IdentifyBuffer, Options.DumpSize);  // listed whatever the block holds
        if (Options.Smart) ReportSmartListing(channel, unit, IdentifyBuffer);
      } else if (!DrivePresent(IdentifyBuffer, Options.Extended)) {
        Console.Put(MsgNotFound).Line();
        return;
      } else {
        Console.Put(MsgIdentDone).Line();
        ReportSummary(IdentifyBuffer, Options.SwapTextBytes);
        if (Options.Extended) ReportExtended(IdentifyBuffer);
        if (Options.Smart) ReportSmart(channel, unit, IdentifyBuffer);
      }
      break;
    case kPortBusy:
    case kNoAnswer:
    case kControllerError:
      return;  // only a SATA port's command ends so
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
  DiscoverChannels(Options.AllChannels);
  if (Options.AllChannels) {
    ReportEveryChannel();
  } else {
    ReportChosenChannels();
  }
  EndProgram();
}

void EndProgram() {
  Console.Finish();
  // A failed write is not reported on screen, but it must not pass for
  // success (0) nor for Ctrl-Break (255) either.
  const uint16_t error = Console.Error();
  SystemExit(error == 0 ? 0 : FailedWriteExitCode(error));
}
