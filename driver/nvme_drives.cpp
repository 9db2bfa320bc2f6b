#include "driver/nvme_drives.h"

#include "common/build_variant.h"
#include "common/console_writer.h"
#include "driver/firmware_choice.h"
#include "driver/options.h"
#include "hw/ata.h"
#include "hw/nvme_identify.h"
#include "hw/nvme_layouts.h"
#include "hw/pci_capabilities.h"
#include "messages/catalogue.h"
#include "driver/drive_choice.h"
#include "report/drive_list.h"
#include "report/firmware_lines.h"
#include "report/item_text.h"
#include "report/nvme_fields.h"
#include "report/nvme_sections.h"
#include "report/sections.h"

namespace {

NvmeFindings found;

// The health log waits for the report in the ATA identify buffer, which
// no ATA drive needs meanwhile.
uint8_t* HealthLog() { return reinterpret_cast<uint8_t*>(IdentifyBuffer.words); }

// The line under the controller's for each refusal, in its order.
const Message* const kRefusals[] = {
    nullptr, &MsgNvmeNoMemoryBar, &MsgNvmeMemoryOff, &MsgNvmeMessageSignalled, &MsgNvmeVirtual8086,
    &MsgNvmeA20, &MsgNvmeNotStarted, &MsgNvmeBusMasterOff, &MsgNvmeFatal, &MsgNvmeShutDown,
    &MsgNvmeNoNvmSet, &MsgNvmeQueueLayout, &MsgNvmeCircleTooLong, &MsgNvmeQueueUnclear,
    &MsgNvmeEventPending, &MsgNvmeDoorbellStride,
};
static_assert(sizeof kRefusals / sizeof kRefusals[0] == kNvmeDoorbellStride + 1, "a line per refusal");

// Link Status speeds, in tenths of GT/s.
constexpr uint16_t kLinkTenths[] = {25, 50, 80, 160, 320, 640};

constexpr uint8_t kLineColumns = 79;
constexpr uint8_t kPciNameColumns = 19;  // "00:02.0 1B36h:0010h"

// What follows "Controller PCI 00:02.0 1B36h:0010h" on the controller's
// line: ", NVMe 1.4, PCIe 8.0 GT/s x4", the version only when the
// registers were read, the link only for a PCI Express function.
ItemText LineTail(const PciCapabilities& caps, uint32_t version) {
  ItemText tail;
  tail.Put(MsgNvmeKind);
  // Shown when it is a version's (1.0 to 9.99.99): a register of 1s, or
  // other nonsense, would push the line past column 79.
  if (version >= 0x00010000 && version < 0x000A0000 && ((version >> 8) & 0xFF) < 100 && (version & 0xFF) < 100) {
    tail.Put(MakeMessage(" ")).Decimal(version >> 16).Put(MakeMessage(".")).Decimal((version >> 8) & 0xFF);
    if ((version & 0xFF) != 0) tail.Put(MakeMessage(".")).Decimal(version & 0xFF);
  }
  if (caps.express && caps.link_speed >= 1 && caps.link_speed <= 6 && caps.link_width != 0) {
    const uint16_t tenths = kLinkTenths[caps.link_speed - 1];
    tail.Put(MsgPcieOpen).Decimal(tenths / 10u).Put(MsgDecimalSep).Decimal(tenths % 10u);
    tail.Put(MsgGtPerSecond).Decimal(caps.link_width);
  }
  return tail;
}

// The namespace's record for the overview: its place, true size, the
// controller's PCI Express link and model, and under /S the verdict of the
// controller-wide health log (a critical warning bit set is failing).
void AddNamespace(const PciFunction& function, const NvmeNamespace& ns, uint8_t disk,
                  const PciCapabilities& caps, DriveHealth verdict) {
  DriveRecord& drive = NewDrive(disk, kBusNvme);
  drive.kind = kKindNvme;
  SetDrivePci(drive, function.bus, function.device, function.function);
  drive.nsid = ns.nsid;
  uint64_t bytes;
  if (NvmeNamespaceBytes(ns, bytes)) drive.bytes = bytes;
  if (caps.express && caps.link_speed >= 1 && caps.link_speed <= 6) {
    drive.link = kLinkPcie;
    drive.link_value = caps.link_speed;
    drive.link_width = caps.link_width;
  }
  Text model;
  NvmeText(NvmeControllerData + kNvmeModel, 40, model);
  uint8_t n = 0;
  for (; n < model.length && n < kDriveModelChars; ++n) drive.model[n] = model.chars[n];
  drive.model_length = n;
  drive.health = verdict;
  AddDrive(drive);
}

// Without the controller's structure (`whole` false) the namespace has its
// header alone: its size is in the table.
void ReportNamespace(const PciFunction& function, const NvmeController& c, const NvmeNamespace& ns,
                     uint8_t disk, bool whole, bool through_firmware, DriveHealth verdict) {
  Console.Put(MsgNvmeNamespace).Uint(ns.nsid).Put(MsgSataPci);
  ReportPciAddress(function);
  Console.Char(')');
  if constexpr (kFirmwarePassThru) {
    if (through_firmware) PutThroughFirmware(MsgThroughFirmware);
  }
  Console.Line();
  Console.Put(MsgPhysicalDisk).Uint(disk).Put(MsgColon).End();
  if (!whole) {
    Console.Line();
    return;
  }
  if (Options.ListCodes) {
    Console.Put(MsgListHeader).Line();
    Console.Line();
    ListBytes(NvmeControllerData, Options.NvmeDumpSize);
    // Under /S the health log follows whole, as an ATA drive's SMART
    // sectors do: a saved run replays on the simulated PC (health_log).
    if (Options.Smart && found.health) {
      Console.Line();
      Console.Put(MsgHealthLogListHeader).Line();
      Console.Line();
      ListBytes(HealthLog(), kNvmeHealthBytes);
    }
    return;
  }
  Console.Put(MsgIdentDone).Line();
  ReportNvmeSummary(found, ns);
  if (Options.Extended) ReportNvmeExtended(ns, c.version, c.mpsmin_shift);
  if (verdict != kHealthNotRead) ReportNvmeHealth(HealthLog(), verdict);
}

// "Controller PCI 00:02.0 1B36h:0010h, NVMe 1.4, PCIe ...: 1 namespace", the
// count after a colon or, where the line would pass column 79, on the next
// line, indented. Found by trying NSIDs one by one, the count says how many
// were tried: "2 namespaces, 256 IDs looked at".
void PrintCountLine(const PciFunction& function, const ItemText& tail) {
  ReportPciFunctionName(function);
  Console.Put(tail.text());
  ItemText count = ItemText().Decimal(found.active).Put(found.active == 1 ? MsgNamespaceOne : MsgNamespaceMany);
  if (found.looked_at != 0) count.Put(MsgCommaBlank).Decimal(found.looked_at).Put(MsgNvmeIdsLookedAt);
  if (MsgControllerPci.length + kPciNameColumns + tail.text().length + MsgPortsColon.length +
          count.text().length > kLineColumns) {
    // The colon as MsgPortsColon has it (" :" in French), no blank after.
    if (kFrenchBuild) Console.Char(' ');
    Console.Char(':').Line();
    Console.Char(' ').Char(' ');
  } else {
    Console.Put(MsgPortsColon);
  }
  Console.Put(count.text()).Line();
}

}  // namespace

// What the controller's line is printed from, again above a chosen
// namespace.
struct NvmeLine {
  const PciFunction* function;
  const ItemText* tail;
};

void PrintNvmeLine(const void* controller) {
  const NvmeLine& line = *static_cast<const NvmeLine*>(controller);
  PrintCountLine(*line.function, *line.tail);
}

// Out of line: its locals would otherwise sit in the frame of the whole
// scan, under every IDE drive's report too (one 64 KiB segment holds the
// program, its data and its stack).
// `firmware`: the firmware's controller, or kNoFirmwareDrive; `scanned`:
// the function is the PCI scan's, not one only the firmware knows (behind
// VMD, in another PCI segment), whose configuration space the program's
// own reads do not reach.
[[gnu::noinline]] void ReportNvme(const PciFunction& function, uint8_t& next_disk, uint8_t firmware, bool scanned) {
  NvmeController c;
  NvmeRefusal refusal = NvmeOpen(function, c);
  bool through_firmware = false;
  if constexpr (kFirmwarePassThru) {
    if (firmware != kNoFirmwareDrive) {
      // The look at the registers wrote nothing: it gave the version and
      // CAP.MPSMIN where it got that far. The commands go to the firmware,
      // whatever stands in the way of a borrow.
      if (refusal == kNvmeUsable) NvmeClose();
      if (refusal < kNvmeNotStarted) c.mpsmin_shift = 12;
      if (c.version == 0) c.version = FirmwareNvmeVersion(firmware);
      refusal = kNvmeUsable;
      NvmeReadThroughFirmware(firmware, c, found, Options.Smart ? HealthLog() : nullptr);
      through_firmware = true;
    }
  }
  if (!through_firmware) {
    if (refusal == kNvmeUsable) {
      // Everything is asked before anything is printed: no system call may
      // come while the admin queue is borrowed.
      NvmeReadController(c, found, Options.Smart ? HealthLog() : nullptr);
    }
    if (refusal == kNvmeUsable) NvmeClose();
  }
  PciCapabilities caps;
  if (scanned) {
    ReadPciCapabilities(function, caps);
  } else {
    caps = PciCapabilities{};
  }
  const ItemText tail = LineTail(caps, c.version);
  if (refusal != kNvmeUsable || !found.controller) {
    ReportPciFunctionName(function);
    Console.Put(tail.text());
    Console.Put(MsgNotRead).Line();
    if (refusal != kNvmeUsable) {
      Console.Put(*kRefusals[refusal]).Line();
      AddControllerRow(function, kRefusals[refusal]);
      return;
    }
  } else {
    PrintCountLine(function, tail);
  }
  const Message* stop = nullptr;
  if (found.stop == kNvmeTimeout) stop = &MsgNvmeTimeout;
  if (found.stop == kNvmeForeign) stop = &MsgNvmeForeign;
  if (stop != nullptr) Console.Put(*stop).Line();
  if constexpr (kFirmwarePassThru) {
    if (found.stop == kNvmeRefused) {
      stop = &MsgTableFirmwareRefused;
      Console.Char(' ').Char(' ');
      PrintFirmwareRefusal();
    }
  }
  if (found.stop == kNvmeOverTime) {
    stop = &MsgNvmeOverTime;
    Console.Put(MsgNvmeOverTime).Uint(c.now.tail).Put(MsgNvmeHead).Uint(c.now.head).Char('.').Line();
  }
  if (found.stop == kNvmeDone && !found.came_back) {
    stop = &MsgNvmeNotBack;
    Console.Put(*stop).Line();
  }
  // Which command failed, and why.
  // (The UEFI programs, which must stay within 64 KiB, say only that
  // Identify Controller failed.)
  if (!kUefiProgram && found.failed_status != 0) ReportNvmeFailure(found);
  if (kUefiProgram && !found.controller && found.stop == kNvmeDone) Console.Put(MsgNvmeIdentifyFailed).Line();
  if (!found.controller) {
    // Identify Controller failed: its line above says why; the table's
    // row says the controller was not read.
    if (found.stop == kNvmeDone) stop = &MsgNvmeIdentifyFailed;
    AddControllerRow(function, stop);
    return;
  }
  // The namespaces past the records are counted, not identified.
  if (found.active > found.kept) Console.Put(MsgNvmeNotReported).Uint(found.active - found.kept).Line();
  // Without the controller's structure at the end (the buffer held the
  // namespaces' meanwhile) each namespace has its header only, and its row
  // in the overview.
  const bool shown = found.controller_again;
  if (!shown && found.stop == kNvmeDone) Console.Put(MsgNvmeIdentifyAgain).Line();
  // The health log is the controller's: one verdict for all its namespaces.
  const DriveHealth verdict = Options.Smart && found.health ? NvmeHealthVerdict(HealthLog()) : kHealthNotRead;
  const NvmeLine line_data = {&function, &tail};
  const ControllerLine line = {PrintNvmeLine, &line_data};
  for (uint8_t i = 0; i < found.kept; ++i) {
    const uint8_t disk = next_disk++;
    AddNamespace(function, found.ns[i], disk, caps, verdict);
    // With /D only the chosen namespace is printed, under its controller's
    // line; otherwise the first namespace stands under its controller's
    // line, the others apart by an empty line, as SATA ports are.
    if (!Choice.Every()) {
      if (!Choice.ShowDrive(disk, &line)) continue;
    } else if (i != 0) {
      Console.Line();
    }
    ReportNamespace(function, c, found.ns[i], disk, shown, through_firmware, verdict);
    Choice.DriveDone();
  }
}

void ReportNvmeController(const PciFunction& function, uint8_t& next_disk) {
  ReportNvme(function, next_disk, FirmwareControllerOf(function), true);
}

void ReportFirmwareOnlyNvme(uint8_t& next_disk) {
  if constexpr (kFirmwarePassThru) {
    PciFunction f;
    for (uint8_t i = 0; (i = FirmwareUnaskedNvme(i, f)) != kNoFirmwareDrive; ++i) {
      Choice.ShowScan();
      Console.Line();
      ReportNvme(f, next_disk, i, false);
    }
  }
}
