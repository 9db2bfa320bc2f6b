#include "driver/sata_drives.h"

#include "common/console_writer.h"
#include "driver/drive_choice.h"
#include "driver/firmware_choice.h"
#include "driver/options.h"
#include "messages/catalogue.h"
#include "report/firmware_lines.h"
#include "report/identify_fields.h"
#include "report/drive_list.h"
#include "report/sections.h"

namespace {

constexpr uint8_t kMaxPorts = 32;
// A command that never ends costs its whole 5 s bound: after this many
// ports of one controller have run it out, the others are not tried (a
// controller stuck busy on all 32 would cost nearly three minutes).
constexpr uint8_t kPortsWithoutAnswer = 3;

// Ports of the controller being reported whose command ran out its bound.
uint8_t ports_without_answer;

// "00:1F.2 8086h:2922h": bus, device and function, then vendor and device.
void PutPciAddress(const PciFunction& f) {
  Console.Hex(f.bus).Char(':').Hex(f.device).Char('.').Uint(f.function).Char(' ');
  Console.Hex(static_cast<uint8_t>(f.vendor_id >> 8)).Hex(static_cast<uint8_t>(f.vendor_id));
  Console.Put(MsgHexSuffix).Char(':');
  Console.Hex(static_cast<uint8_t>(f.device_id >> 8)).Hex(static_cast<uint8_t>(f.device_id));
  Console.Put(MsgHexSuffix);
}

// VS: major version in bits 31:16, minor in 15:8, and a third digit in
// 7:0 when it is not 0 (00010301h is 1.3.1).
void PutAhciVersion(uint32_t vs) {
  Console.Uint(vs >> 16).Char('.').Uint((vs >> 8) & 0xFF);
  if ((vs & 0xFF) != 0) Console.Char('.').Uint(vs & 0xFF);
}

const Message& LinkRate(uint8_t generation) {
  switch (generation) {
    case 1: return MsgLink15;
    case 2: return MsgLink30;
    case 3: return MsgLink60;
    default: return MsgLinkUnknown;
  }
}

const Message* Refusal(AhciRefusal refusal) {
  switch (refusal) {
    case kAhciNoMemoryBar: return &MsgAhciNoMemoryBar;
    case kAhciMemoryDisabled: return &MsgAhciMemoryOff;
    case kAhciNotInAhciMode: return &MsgAhciNotAhci;
    case kAhciVirtual8086: return &MsgAhciVirtual8086;
    case kAhciA20Stuck: return &MsgAhciA20;
    case kAhciUsable: break;
  }
  return nullptr;
}

// The line of a port that is listed but not read.
const Message* NotRead(AhciPortKind kind) {
  switch (kind) {
    case kAhciPortInUse: return &MsgPortInUseByBios;
    case kAhciPortMultiplier: return &MsgPortMultiplier;
    case kAhciPortBridge: return &MsgEnclosureBridge;
    case kAhciPortUnknown: return &MsgUnknownDevice;
    default: return nullptr;
  }
}

void PrintErrorLine(uint8_t code) { Console.Put(MsgError).Uint(code).Put(MsgDuringIdent).Line(); }

// A command that did not end with the device's data: its line, and the
// drive's record says why.
bool PrintFailure(const CommandResult& r, DriveRecord& drive) {
  switch (r.outcome) {
    case kPortBusy:
      Console.Put(MsgPortBusy).Line();
      drive.failure = kFailPortBusy;
      break;
    case kNoAnswer:
      ++ports_without_answer;
      Console.Put(MsgNoAnswer).Line();
      drive.failure = kFailNoAnswer;
      break;
    case kControllerError:
      Console.Put(MsgControllerError).Line();
      drive.failure = kFailController;
      break;
    case kFirmwareRefused:
      if constexpr (kFirmwarePassThru) PrintFirmwareRefusal();
      drive.failure = kFailFirmware;
      break;
    case kIdentified: return false;
    default:
      PrintErrorLine(r.error);
      drive.failure = kFailDuringIdentify;
      drive.error = r.error;
      break;
  }
  AddDrive(drive);
  return true;
}

// A drive that answered: its identification, and the link rate it runs at
// (which the port told before the command) in place of a transfer mode.
[[gnu::noinline]] DriveRecord* AddSataDrive(DriveRecord& drive, bool packet) {
  const uint8_t generation = drive.link_value;
  FillDriveFromIdentify(drive, IdentifyBuffer, packet, Options.SwapTextBytes);
  drive.link = kLinkSata;
  drive.link_value = generation;
  return AddDrive(drive);
}

constexpr TaskFile kIdentifyDevice = {kAtaCmdIdentifyDevice, 0, 0, 0, 0, 0, kAtaSelectMaster};
constexpr TaskFile kIdentifyPacketDevice = {kAtaCmdIdentifyPacketDevice, 0, 0, 0, 0, 0,
                                            kAtaSelectMaster};

// As an IDE channel's packet device under /A: its IDENTIFY PACKET DEVICE
// data, listed or decoded.
void ReportPacketDrive(const DriveLink& link, DriveRecord& drive) {
  if (PrintFailure(SendDataIn(link, kIdentifyPacketDevice, IdentifyBuffer), drive)) return;
  AddSataDrive(drive, true);
  if (Options.ListCodes) {
    ReportListing(IdentifyBuffer, Options.DumpSize);
    return;
  }
  Console.Put(MsgPacketIdentDone).Line();
  ReportPacketDevice(IdentifyBuffer, Options.SwapTextBytes);
}

void ReportDisk(const DriveLink& link, DriveRecord& drive) {
  if (PrintFailure(SendDataIn(link, kIdentifyDevice, IdentifyBuffer), drive)) return;
  const bool present = DrivePresent(IdentifyBuffer);
  DriveRecord* kept = nullptr;
  if (present) {
    kept = AddSataDrive(drive, false);
  }
  if (Options.ListCodes) {
    ReportListing(IdentifyBuffer, Options.DumpSize);
    if (Options.Smart) {
      const DriveHealth health = ReportSmartListing(link, IdentifyBuffer);
      if (kept != nullptr) kept->health = health;
    }
  } else if (!present) {
    Console.Put(MsgNotFound).Line();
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
    ReportLinkSpeed(IdentifyBuffer);
  }
}

// The record of the drive on port `n`, before it is identified.
[[gnu::noinline]] DriveRecord& SataDrive(const PciFunction& function, uint8_t number, uint8_t n,
                                         uint8_t generation) {
  DriveRecord& drive = NewDrive(number, kBusSata);
  drive.position = n;
  SetDrivePci(drive, function.bus, function.device, function.function);
  drive.link_value = generation;
  return drive;
}

// The controller's line once its ports are known.
void PrintPortCounts(uint8_t implemented, uint8_t with_device) {
  Console.Uint(implemented).Put(MsgPortsImplemented).Uint(with_device);
  Console.Put(with_device == 1 ? MsgPortsInUseOne : MsgPortsInUse).Line();
}

// What the controller's line is printed from, again above a chosen drive.
struct AhciLine {
  const PciFunction* function;
  uint8_t implemented, with_device;
};

void PrintAhciLine(const void* controller) {
  const AhciLine& line = *static_cast<const AhciLine*>(controller);
  ReportControllerName(*line.function);
  Console.Put(MsgPortsColon);
  PrintPortCounts(line.implemented, line.with_device);
}

}  // namespace

// Out of line: its port table would otherwise sit in the frame of the whole
// scan, under every IDE drive's report too.
[[gnu::noinline]] void ReportAhciController(const PciFunction& function, uint8_t& next_disk) {
  ReportControllerName(function);
  AhciHost host;
  const AhciRefusal refusal = AhciOpen(function, host);
  if (refusal != kAhciUsable) {
    Console.Put(MsgNotRead).Line();
    Console.Put(*Refusal(refusal)).Line();
    AddControllerRow(function, Refusal(refusal));
    return;
  }
  Console.Put(MsgPortsColon);
  // Every port is looked at before anything is printed: printing is a
  // system call, and flat real mode is entered again after it anyway.
  AhciPortState ports[kMaxPorts];
  uint8_t implemented = 0, with_device = 0;
  for (uint8_t n = 0; n < kMaxPorts; ++n) {
    ports[n].kind = kAhciPortEmpty;
    if ((host.ports_implemented >> n & 1) == 0) continue;
    ++implemented;
    ports[n] = AhciProbePort(host, n);
    if (ports[n].kind != kAhciPortEmpty) ++with_device;
  }
  PrintPortCounts(implemented, with_device);
  const AhciLine line_data = {&function, implemented, with_device};
  const ControllerLine line = {PrintAhciLine, &line_data};

  bool first_port = true;
  ports_without_answer = 0;
  for (uint8_t n = 0; n < kMaxPorts; ++n) {
    const AhciPortState& state = ports[n];
    if (state.kind == kAhciPortEmpty) continue;
    // The first port stands under its controller's line; the others apart
    // from the port before them by one empty line, as the channels are.
    // With /D only the chosen drive is printed, under its controller's
    // line and its port's header; a port that is not read has no number.
    const bool numbered = NotRead(state.kind) == nullptr;
    if (!first_port) Console.Line();
    first_port = false;
    if (ports_without_answer >= kPortsWithoutAnswer) {
      Console.Put(MsgOtherPortsSkipped).Line();
      break;
    }
    if (numbered) Choice.ShowDrive(next_disk, &line);
    Console.Put(MsgSataPort).Uint(n).Put(MsgSataPci);
    PutPciAddress(function);
    Console.Put(MsgSataAhci);
    PutAhciVersion(host.version);
    Console.Put(MsgSataLink).Put(LinkRate(state.link_generation));
    const Message* line = NotRead(state.kind);
    const SataPort port = {host.abar, n};
    DriveLink link = {nullptr, 0, &port};
    if constexpr (kFirmwarePassThru) {
      // Where the firmware's driver publishes the drive, its commands go
      // there and the port is not borrowed; the port line says so.
      const uint8_t firmware = line != nullptr ? kNoFirmwareDrive : FirmwareDriveOf(function, n);
      if (firmware != kNoFirmwareDrive) {
        link = FirmwareLink(firmware);
        PutThroughFirmware(MsgThroughFirmware);
      }
    }
    Console.Line();
    if (line != nullptr) {
      Console.Put(*line).Line();
      continue;
    }
    DriveRecord& drive = SataDrive(function, next_disk, n, state.link_generation);
    // The header is flushed before the command, as on an IDE channel.
    Console.Put(MsgPhysicalDisk).Uint(next_disk++).Put(MsgColon).End();
    if (state.kind == kAhciPortPacket) {
      ReportPacketDrive(link, drive);
    } else {
      ReportDisk(link, drive);
    }
    Choice.DriveDone();
  }
  AhciClose();
}

// Out of line: inlined into the scan, it costs the UEFI program 32 bytes
// more.
[[gnu::noinline]] void ReportFirmwareOnlyAta(uint8_t& next_disk) {
  if constexpr (kFirmwarePassThru) {
    PciFunction f;
    uint16_t port[2];
    for (uint8_t i = 0; (i = FirmwareUnaskedAta(i, f, port)) != kNoFirmwareDrive; ++i) {
      // Each stands apart by an empty line, as the scan's controllers do;
      // its port line names the controller (the scan's own line said what
      // kind it is, where the scan sees it).
      Choice.ShowScan();
      Console.Line();
      Choice.ShowDrive(next_disk, nullptr);
      Console.Put(MsgSataPort).Uint(port[0]).Put(MsgSataPci);
      ReportPciAddress(f);
      Console.Char(')');
      if (port[1] != 0xFFFF) Console.Put(MsgMultiplierPort).Uint(port[1]);
      PutThroughFirmware(MsgThroughFirmware);
      Console.Line();
      DriveRecord& drive = SataDrive(f, next_disk, static_cast<uint8_t>(port[0]), 0);
      Console.Put(MsgPhysicalDisk).Uint(next_disk++).Put(MsgColon).End();
      ReportDisk(FirmwareLink(i), drive);
      Choice.DriveDone();
    }
  }
}
