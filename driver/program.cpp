#include "driver/program.h"

#include "common/console_writer.h"
#include "driver/bios_disks.h"
#include "driver/drive_choice.h"
#include "driver/firmware_choice.h"
#include "driver/nvme_drives.h"
#include "driver/options.h"
#include "driver/sata_drives.h"
#include "hw/ata.h"
#include "hw/channel_list.h"
#include "hw/nvme.h"
#include "hw/timer.h"
#include "messages/catalogue.h"
#include "os/os_services.h"
#include "report/drive_list.h"
#include "report/firmware_lines.h"
#include "report/identify_fields.h"
#include "report/overview.h"
#include "report/sections.h"

static_assert(sizeof(MsgChannelRefused) / sizeof(MsgChannelRefused[0]) == kChannelRefusals,
              "a text for every reason a channel is refused");

namespace {

// A drive of a plain run found its bus floating: no IDE controller there.
bool primary_floats = false;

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
  ClearDriveList();
  Choice.Begin(kNoDiskNumber, false);
  primary_floats = false;
}

// The channel left with its master selected. A channel whose drives are
// both the firmware's is not reset: its commands were the firmware's, and
// only the drive selects of the speed sections were written.
void LeaveChannelOf(const IdeChannel& channel) {
  if (FirmwareUnitsOf(channel) == kBothUnits) {
    SelectDrive(channel, 0);
  } else {
    LeaveChannel(channel);
  }
}

// Under /X and under /A a packet device is asked IDENTIFY PACKET DEVICE.
bool IdentifiesPacketDevices() { return Options.Extended || Options.AllChannels; }

// The record of a drive on an IDE channel, before it is identified.
[[gnu::noinline]] DriveRecord& IdeDrive(const IdeChannel& channel, uint8_t unit) {
  DriveRecord& d = NewDrive(static_cast<uint8_t>(channel.first_disk + unit), kBusIde);
  d.io_base = channel.command_base;
  d.position = unit;
  if ((channel.flags & kChannelPci) != 0) {
    SetDrivePci(d, channel.pci.bus, channel.pci.device, channel.pci.function);
    // Which of the function's two channels, as a BIOS names it in a
    // disk's device path: the legacy pair is the primary and secondary.
    d.ide_channel = channel.kind == kChannelPciNative ? channel.pci.channel : static_cast<uint8_t>(channel.kind);
  }
  return d;
}

[[gnu::noinline]] void AddFailedDrive(DriveRecord& d, DriveFailure failure, uint8_t error) {
  d.failure = failure;
  d.error = error;
  AddDrive(d);
}

// The drives of one channel that Disk chooses: the master followed by an
// empty line, then the slave. Under /C the numbers the channel's drives
// are printed with choose them too (/C1 /D2 is the secondary master).
// Under /A both, always; with /D only the one of that number is printed.
void ReportChannelDrives(const IdeChannel& channel) {
  if (Options.AllChannels) {
    // The channel's header is already above: no line to print again.
    for (uint8_t unit = 0; unit < kUnitsPerChannel; ++unit) {
      Choice.ShowDrive(static_cast<uint8_t>(channel.first_disk + unit), nullptr);
      ReportDrive(channel, unit);
      Choice.DriveDone();
      if (unit == 0) Console.Line();
    }
    return;
  }
  // Without /A no channel line is printed, but one with drives read
  // through the firmware says so first.
  if (const uint8_t units = FirmwareUnitsOf(channel)) {
    ReportChannelName(channel);
    PutChannelThroughFirmware(units);
    Console.Line();
  }
  const uint8_t units = Choice.UnitsOf(channel.first_disk);
  if ((units & 1) != 0) {
    ReportDrive(channel, 0);
    Console.Line();
    Choice.MarkShown();
  }
  if ((units & 2) != 0) {
    ReportDrive(channel, 1);
    Choice.MarkShown();
  }
}

// /C: 1 the second channel of the list (the secondary), 2 both, anything
// else the first (the primary).
bool ChannelChosen(uint8_t index) {
  if (Options.Channel == 2) return index <= 1;
  return index == (Options.Channel == 1 ? 1 : 0);
}

void PrintNoSuchDisk(uint8_t number) {
  Console.Put(MsgNoSuchDisk).Uint(number).Put(MsgNoSuchDiskEnd).Line();
}

void ReportChosenChannels() {
  bool first = true;
  for (uint8_t i = 0; i < Channels.count; ++i) {
    if (!ChannelChosen(i)) continue;
    // An empty line after a channel whose drives were printed.
    if (!first && Choice.Shown()) Console.Line();
    first = false;
    ReportChannelDrives(Channels.channels[i]);
  }
  // Every channel looked at is left reset, with its master selected.
  for (uint8_t i = 0; i < Channels.count; ++i) {
    if (ChannelChosen(i)) LeaveChannelOf(Channels.channels[i]);
  }
  // /C with a number that none of the channels' drives has.
  if (Options.ChannelGiven && !Choice.Shown()) PrintNoSuchDisk(Choice.PlainNumber());
  // A plain run's /D2 to /D127 reports no drive, and says why.
  if (!Options.ChannelGiven && Choice.PlainNoDrive()) Console.Put(MsgDiskNeedsAllOrChannel).Line();
  if (primary_floats) Console.Put(MsgPrimaryFloats).Line();
}

// /A: a header line per channel, its drives when something answered the
// first reads, an empty line between channels; then the mass-storage
// functions that are not IDE. Only the channels whose drives were reported
// were written to, and only they are reset at the end. Then the overview
// of every drive found, or, when /D chose one, nothing more.
void ReportEveryChannel() {
  const uint8_t chosen = Choice.Number();
  Drives.wanted = chosen;
  bool reported[kMaxChannels];
  for (uint8_t i = 0; i < Channels.count; ++i) {
    const IdeChannel& channel = Channels.channels[i];
    reported[i] = false;
    Choice.ShowScan();
    if (i != 0) Console.Line();
    Choice.ShowChannel(channel.first_disk);
    ReportChannelName(channel);
    if ((channel.flags & kChannelUsable) == 0) {
      // Nothing of such a channel is read either: a read of a system port
      // can take a keyboard byte or acknowledge an interrupt.
      ReportChannelState(channel.refusal == kRefusedNone ? MsgNotUsable
                                                         : MsgChannelRefused[channel.refusal - 1]);
      continue;
    }
    if (ProbeChannel(channel) != kProbeAnswered) {
      ReportChannelState(MsgNoController);
      continue;
    }
    if (const uint8_t units = FirmwareUnitsOf(channel)) PutChannelThroughFirmware(units);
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
    Choice.ShowScan();
    Console.Line();
    if (IsAhciFunction(f)) {
      ReportAhciController(f, next_disk);
    } else if (IsNvmeFunction(f)) {
      ReportNvmeController(f, next_disk);
    } else {
      ReportUnreadController(f);
      AddControllerRow(f, nullptr);
    }
  }
  // The drives only the firmware shows, with no direct way to them under /R.
  if constexpr (kFirmwarePassThru) {
    if (!Options.Raw) {
      if constexpr (kFirmwareOnlyAta) ReportFirmwareOnlyAta(next_disk);
      ReportFirmwareOnlyNvme(next_disk);
    }
  }
  for (uint8_t i = 0; i < Channels.count; ++i) {
    if (reported[i]) LeaveChannelOf(Channels.channels[i]);
  }
  MatchBiosDisks();
  Console.Mute(false);
  if (Options.Brief) {
    if (chosen != kNoDiskNumber && FindDrive(chosen) == nullptr) {
      PrintNoSuchDisk(chosen);
    } else {
      ReportOverview(chosen);
    }
  } else if (chosen != kNoDiskNumber) {
    if (!Choice.Shown()) PrintNoSuchDisk(chosen);
  } else {
    Console.Line();
    ReportOverview(kNoDiskNumber);
  }
}

// Under /S: did a drive the run reports say its health is failing? With
// /D under /A or /B only the chosen one is reported (the scan reads them
// all); a plain run and /C keep only the drives they report.
bool HealthFailing() {
  const uint8_t chosen = Choice.Number();
  for (uint8_t i = 0; i < Drives.count; ++i) {
    const DriveRecord& d = Drives.drives[i];
    if ((chosen == kNoDiskNumber || d.number == chosen) && d.health == kHealthFailing) return true;
  }
  // Past the records only the chosen drive is kept, under a choice.
  return PastDriveFailing();
}

// /D under /A or /C with what no drive can be reported under: the line
// names what was typed, and nothing is scanned.
void PrintTypedDisk() {
  const Text typed = OptionValue("/D", 2);
  if (Options.DiskValue == kDiskBeyond) {
    Console.Put(MsgNoSuchDisk).Put(typed).Put(MsgNoSuchDiskEnd).Line();
  } else {
    Console.Char('/').Char('D').Put(typed).Put(MsgNotDiskNumber).Line();
  }
}

}  // namespace

void ReportDrive(const IdeChannel& channel, uint8_t unit) {
  DriveRecord& drive = IdeDrive(channel, unit);
  // The header is flushed before the slow hardware steps begin.
  Console.Put(MsgPhysicalDisk).Uint(drive.number).Put(MsgColon).End();
  // Through the firmware's driver no reset comes first: the firmware's
  // identify alone, with the same outcomes.
  const uint8_t firmware = FirmwareDriveOf(channel, unit);
  const DriveLink link = ChannelLink(channel, unit, firmware);
  const CommandResult result = firmware != kNoFirmwareDrive ? IdentifyOverLink(link, IdentifyBuffer)
                                                            : IdentifyDrive(channel, unit, IdentifyBuffer);
  switch (result.outcome) {
    case kAbsent:
      Console.Put(MsgNotFound).Line();
      return;
    case kErrorBefore:
      // Only a channel that reads its drives on a floating bus (the
      // primary of a plain run) gets here with FFh.
      if (result.status == kAtaStatusFloating) primary_floats = true;
      PrintErrorLine(result.error, MsgBeforeIdent);
      AddFailedDrive(drive, kFailBeforeIdentify, result.error);
      break;
    case kErrorDuring:
      PrintErrorLine(result.error, MsgDuringIdent);
      AddFailedDrive(drive, kFailDuringIdentify, result.error);
      break;
    case kPacketDevice:
      // The code IDENTIFY DEVICE was refused with is the line printed when
      // IDENTIFY PACKET DEVICE is not sent, or fails.
      if (IdentifiesPacketDevices() &&
          (firmware != kNoFirmwareDrive ? IdentifyPacketOverLink(link, IdentifyBuffer)
                                        : IdentifyPacketDevice(channel, unit, IdentifyBuffer))
                  .outcome == kIdentified) {
        FillDriveFromIdentify(drive, IdentifyBuffer, true, Options.SwapTextBytes);
        AddDrive(drive);
        if (Options.ListCodes) {
          ReportListing(IdentifyBuffer, Options.DumpSize);
        } else {
          Console.Put(MsgPacketIdentDone).Line();
          ReportPacketDevice(IdentifyBuffer, Options.SwapTextBytes);
        }
        return;  // a packet device has no index pulse to time
      }
      PrintErrorLine(result.error, MsgDuringIdent);
      AddFailedDrive(drive, kFailDuringIdentify, result.error);
      break;
    case kIdentified: {
      const bool present = DrivePresent(IdentifyBuffer);
      DriveRecord* kept = nullptr;
      if (present) {
        FillDriveFromIdentify(drive, IdentifyBuffer, false, Options.SwapTextBytes);
        kept = AddDrive(drive);
      }
      if (Options.ListCodes) {
        ReportListing(IdentifyBuffer, Options.DumpSize);  // listed whatever the block holds
        if (Options.Smart) {
          const DriveHealth health = ReportSmartListing(link, IdentifyBuffer);
          if (kept != nullptr) kept->health = health;
        }
      } else if (!present) {
        Console.Put(MsgNotFound).Line();
        return;
      } else {
        Console.Put(MsgIdentDone).Line();
        ReportSummary(IdentifyBuffer, Options.SwapTextBytes);
        if (Options.Extended) {
          ReportExtended(IdentifyBuffer);
          if (ReportHiddenCapacity(link, IdentifyBuffer) && kept != nullptr) kept->hides = true;
        }
        if (Options.Smart) {
          const DriveHealth health = ReportSmart(link, IdentifyBuffer);
          if (kept != nullptr) kept->health = health;
        }
      }
      break;
    }
    case kFirmwareRefused:
      if constexpr (kFirmwarePassThru) {
        PrintFirmwareRefusal();
        AddFailedDrive(drive, kFailFirmware, 0);
      }
      return;
    case kNoAnswer:
      if constexpr (kFirmwarePassThru) {
        if (firmware != kNoFirmwareDrive) {
          Console.Put(MsgNoAnswer).Line();
          AddFailedDrive(drive, kFailNoAnswer, 0);
        }
      }
      return;
    case kPortBusy:
    case kControllerError:
      return;  // only a SATA port's command ends so
  }
  if (Options.ListCodes) return;
  // A speed nobody sees is not timed: 200 revolutions per drive.
  if (Console.Muted()) return;
  // The firmware's driver left selected whichever drive it spoke to last:
  // the index pulses timed must be this drive's.
  if (firmware != kNoFirmwareDrive) SelectDrive(channel, unit);
  ReportSpeed(channel, Options.Extended);
}

void DrvscopeMain() {
  ResetProgramState();
  SystemInstallBreakHandler();
  TimerInit();
  Console.Init();
  PrintBanner();
  if (ParseCommandLine()) EndProgram();  // the help was shown
  if (Options.DiskGiven && Options.DiskValue != kDiskNumber && (Options.AllChannels || Options.ChannelGiven)) {
    PrintTypedDisk();
    EndProgram();
  }
  Choice.BeginFromOptions();
  DiscoverChannels(Options.AllChannels);
  if (Options.AllChannels) {
    ReportEveryChannel();
  } else {
    ReportChosenChannels();
  }
  EndProgram();
}

void EndProgram() {
  Console.Mute(false);
  Console.Finish();
  // A failed write is not reported on screen, but it must not pass for
  // success (0) nor for Ctrl-Break (255) either.
  const uint16_t error = Console.Error();
  if (error != 0) SystemExit(FailedWriteExitCode(error));
  // Under /S a batch file can tell a failing drive by ERRORLEVEL 3.
  SystemExit(Options.Smart && HealthFailing() ? kExitHealthFailing : 0);
}
