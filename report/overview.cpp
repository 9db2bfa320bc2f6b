#include "report/overview.h"

#include "common/console_writer.h"
#include "common/decimal.h"
#include "hw/ata.h"
#include "messages/catalogue.h"
#include "report/firmware_lines.h"
#include "report/sections.h"

namespace {

// Bytes are "o" (octets) in French: 528 Mo, 1,07 Go.
constexpr uint8_t kByteSymbol = kFrenchBuild ? 'o' : 'B';

// Column widths. The French headings are longer ("Disque"), and so is the
// place of a slave on a native channel ("IDE D000h esclave"); the French
// verdicts are shorter: the model gives up what the other columns take.
enum Column : uint8_t { kColDisk, kColWhere, kColKind, kColModel, kColCapacity, kColLink, kColBios,
                        kColSmart, kColumns };
constexpr uint8_t kWidths[kColumns] = {
    kFrenchBuild ? uint8_t{6} : uint8_t{4}, kFrenchBuild ? uint8_t{17} : uint8_t{16}, 4,
    kFrenchBuild ? uint8_t{13} : uint8_t{15}, 8, 8, 4, kFrenchBuild ? uint8_t{12} : uint8_t{13}};
constexpr uint16_t TableWidth() {
  uint16_t w = 0;
  for (uint8_t i = 0; i < kColumns; ++i) w = static_cast<uint16_t>(w + kWidths[i] + (i != 0 ? 1 : 0));
  return w;
}
static_assert(TableWidth() == 79, "the table fills the line but the last column");

// The line is written straight out, cell by cell. A cell starts at its
// column (blanks are written up to it only then, so no line ends in
// blanks) and the console drops what would run past it (a model is cut,
// never wrapped); the numbers stand at the right of their columns.
constexpr uint8_t ColumnStart(uint8_t index) {
  uint8_t at = 0;
  for (uint8_t i = 0; i < index; ++i) at = static_cast<uint8_t>(at + kWidths[i] + 1);
  return at;
}
constexpr uint8_t kStarts[kColumns + 1] = {ColumnStart(0), ColumnStart(1), ColumnStart(2), ColumnStart(3),
                                           ColumnStart(4), ColumnStart(5), ColumnStart(6), ColumnStart(7),
                                           static_cast<uint8_t>(ColumnStart(8) - 1)};

// Starts the cell of column `first`, which may run on over the columns
// before `last` (an error in words runs to the end of the line); `right`,
// when not 0, is the length of a cell to put at the right of its column.
[[gnu::noinline]] void Cell(uint8_t first, uint8_t last = 0, uint8_t right = 0) {
  if (last <= first) last = static_cast<uint8_t>(first + 1);
  uint8_t at = kStarts[first];
  if (right != 0 && right < kWidths[first]) at = static_cast<uint8_t>(at + kWidths[first] - right);
  Console.Clip(0);
  // Counted, not "until the column is reached": once a write has failed
  // (a full disk) the writer writes nothing and its column stands still.
  for (uint8_t c = Console.Column(); c < at; ++c) Console.Char(kBlank);
  Console.Clip(static_cast<uint8_t>(kStarts[last] - (last < kColumns ? 1 : 0)));
}

[[gnu::noinline]] uint8_t DigitCount(uint32_t value) {
  char digits[20];
  return FormatDecimalU64(value, digits);
}

void Dash() { Console.Char('-'); }

[[gnu::noinline]] void OutWhere(const DriveRecord& d) {
  switch (d.bus) {
    case kBusIde:
      Console.Put(MsgTableIde);
      PutPortNumber(d.io_base);
      Console.Char(kBlank).Put(d.position == 0 ? MsgTableMaster : MsgTableSlave);
      return;
    case kBusSata:
    case kBusNvme: {
      const bool sata = d.bus == kBusSata;
      Console.Put(sata ? MsgTableSata : MsgTableNvme).Hex(d.pci_bus).Char(':').Hex(d.pci_device);
      Console.Char('.').Uint(d.pci_function & 0x07).Char(kBlank).Char(sata ? 'p' : 'n');
      Console.Uint(sata ? d.position : d.nsid);
      return;
    }
    case kBusController:
      Console.Put(MsgTablePci).Hex(d.pci_bus).Char(':').Hex(d.pci_device).Char('.').Uint(d.pci_function & 0x07);
      return;
    case kBusBios:
      Console.Put(MsgTableBios);
      for (uint8_t i = 0; i < sizeof d.bios_interface; ++i) {
        const uint8_t ch = d.bios_interface[i];
        if (ch > kBlank && ch < 0x7F) Console.Char(ch);  // from the BIOS: printable only
      }
      return;
  }
}

const Message& KindWord(const DriveRecord& d) {
  if (d.bus == kBusBios || d.kind == kKindDisk) return MsgTableDisk;
  if (d.kind == kKindNvme) return MsgTableNvmeKind;
  if (d.kind == kKindPacket) {
    if (d.packet_type == 0x05) return MsgTableCd;
    if (d.packet_type == 0x01) return MsgTableTape;
    if (d.packet_type == 0x07) return MsgTableOptical;
  }
  return MsgTableUnknownKind;
}

[[gnu::noinline]] void OutLink(const DriveRecord& d) {
  static const Message* const kModes[] = {&MsgTablePio, &MsgTableMwdma, &MsgTableUdma};
  static const Message* const kRates[] = {&MsgTableSataLink, &MsgLink15, &MsgLink30, &MsgLink60};
  switch (d.link) {
    case kLinkPio:
    case kLinkMwdma:
    case kLinkUdma:
      Console.Put(*kModes[d.link - kLinkPio]).Uint(d.link_value);
      return;
    case kLinkSata:
      Console.Put(*kRates[d.link_value <= 3 ? d.link_value : 0]);
      return;
    case kLinkPcie:
      Console.Put(MsgTablePcie);
      if (d.link_value != 0) Console.Uint(d.link_value);
      if (d.link_width != 0) Console.Char(kBlank).Char('x').Uint(d.link_width);
      return;
    case kLinkNone: break;
  }
  Dash();
}

// A controller not read: its kind, and the words of its report's line up
// to the colon, the first letter in lower case where a word starts with it
// ("SATA AHCI: no memory BAR (BAR5)"); "not read" when no line said why.
[[gnu::noinline]] void OutController(const DriveRecord& d) {
  const Message* kind = ControllerKindName(d.pci_subclass, d.pci_prog_if);
  Console.Put(kind != nullptr ? *kind : MsgTableUnknownKind);
  if (d.reason == nullptr) {
    Console.Put(MsgNotRead);
    return;
  }
  Console.Put(MsgPortsColon);
  const Message& m = *d.reason;
  uint8_t first = 0, end = 0;
  while (first < m.length && m.bytes[first] == kBlank) ++first;
  while (end < m.length && m.bytes[end] != ':') ++end;
  while (end > first && m.bytes[end - 1] == kBlank) --end;
  for (uint8_t i = first; i < end; ++i) {
    uint8_t c = static_cast<uint8_t>(m.bytes[i]);
    const uint8_t next = static_cast<uint8_t>(i + 1 < end ? m.bytes[i + 1] : 0);
    if (i == first && c >= 'A' && c <= 'Z' && next >= 'a' && next <= 'z') c = static_cast<uint8_t>(c + 0x20);
    Console.Char(c);
  }
}

// Why a drive shows no model: the error in words.
[[gnu::noinline]] void OutFailure(const DriveRecord& d) {
  static const Message* const kFailures[] = {&MsgTablePortBusy, &MsgTableNoAnswer, &MsgTableControllerError};
  if constexpr (kFirmwarePassThru) {
    if (d.failure == kFailFirmware) {
      Console.Put(MsgTableFirmwareRefused);
      return;
    }
  }
  if (d.failure >= kFailPortBusy) {
    Console.Put(*kFailures[d.failure - kFailPortBusy]);
    return;
  }
  CommandResult r = {kErrorDuring, 0, d.error, 0, 0, 0};
  PutFailureWords(r);
  Console.Put(d.failure == kFailBeforeIdentify ? MsgTableBeforeIdent : MsgTableDuringIdent);
}

[[gnu::noinline]] void PrintRow(const DriveRecord& d) {
  static const Message* const kVerdicts[] = {nullptr, &MsgTablePassed, &MsgTableFailing, &MsgTableNotSupported,
                                             &MsgTableDisabled, &MsgTableUnknownVerdict};
  const bool bios_row = d.number == kNoDiskNumber;
  Cell(kColDisk, 0, bios_row ? 1 : DigitCount(d.number));
  if (bios_row) Dash(); else Console.Uint(d.number);
  Cell(kColWhere);
  OutWhere(d);
  Cell(kColKind);
  if (d.bus == kBusController) {
    Dash();
    Cell(kColModel, kColumns);
    OutController(d);
    Console.Line();
    return;
  }
  Console.Put(KindWord(d));
  if (d.failure != kFailNone) {
    Cell(kColModel, kColumns);
    OutFailure(d);
    Console.Line();
    return;
  }
  Cell(kColModel);
  for (uint8_t i = 0; i < d.model_length; ++i) Console.Char(d.model[i]);
  if (d.model_length == 0) Dash();
  uint8_t text[8];
  const uint8_t n = d.bytes != 0 ? FormatCapacity(d.bytes, text) : 0;
  // A capacity the drive hides is marked after the figure: the cell takes
  // the one more character, and the legend says what it means.
  Cell(kColCapacity, 0, static_cast<uint8_t>((n != 0 ? n : 1) + (d.hides ? 1 : 0)));
  for (uint8_t i = 0; i < n; ++i) Console.Char(text[i]);
  if (n == 0) Dash();
  if (d.hides) Console.Char('*');
  Cell(kColLink);
  OutLink(d);
  Cell(kColBios);
  if (d.bios != 0) Console.Hex(d.bios).Put(MsgHexSuffix); else Dash();
  if (d.bios_guess) Console.Char('?');
  Cell(kColSmart);
  if (d.health != kHealthNotRead && d.health <= kHealthUnknown) Console.Put(*kVerdicts[d.health]); else Dash();
  Console.Line();
}

}  // namespace

uint8_t FormatCapacity(uint64_t bytes, uint8_t out[8]) {
  static const uint8_t kUnits[] = {' ', 'k', 'M', 'G', 'T', 'P'};
  char digits[20];
  // Cut to three significant digits, as smartctl writes sizes (153.6 GB
  // is 153 GB there), so that every size the program prints reads as
  // smartctl and nvme-cli print the same field.
  const uint8_t n = FormatDecimalU64(bytes, digits);
  uint8_t group = static_cast<uint8_t>((n - 1) / 3);  // 1 kB, 2 MB, ...
  if (group >= sizeof kUnits) group = sizeof kUnits - 1;
  const uint8_t whole = static_cast<uint8_t>(n - 3 * group);  // digits before the separator
  uint8_t count = 0;
  for (uint8_t i = 0; i < whole; ++i) out[count++] = static_cast<uint8_t>(digits[i]);
  if (whole < 3 && n >= 3) {
    out[count++] = kFrenchBuild ? ',' : '.';
    for (uint8_t i = whole; i < 3; ++i) out[count++] = static_cast<uint8_t>(digits[i]);
  }
  out[count++] = kBlank;
  if (group != 0) out[count++] = kUnits[group];
  out[count++] = kByteSymbol;
  return count;
}

[[gnu::noinline]] void ReportOverview(uint8_t only) {
  static const Message* const kHeadings[kColumns] = {&MsgTableHeadDisk, &MsgTableHeadWhere, &MsgTableHeadKind,
                                                     &MsgTableHeadModel, &MsgTableHeadCapacity, &MsgTableHeadLink,
                                                     &MsgTableHeadBios, &MsgTableHeadSmart};
  if (Drives.count == 0) {
    Console.Put(MsgNoDriveFound).Line();
    return;
  }
  for (uint8_t i = 0; i < kColumns; ++i) {
    const bool right = i == kColDisk || i == kColCapacity;
    Cell(i, 0, right ? kHeadings[i]->length : 0);
    Console.Put(*kHeadings[i]);
  }
  Console.Line();
  bool hides = false, guess = false;
  for (uint8_t i = 0; i < Drives.count; ++i) {
    const DriveRecord& d = Drives.drives[i];
    if (only != kNoDiskNumber && d.number != only) continue;
    PrintRow(d);
    hides |= d.hides;
    guess |= d.bios_guess;
  }
  // A drive chosen past the records has its row all the same.
  if (only != kNoDiskNumber && FindDrive(only) == &Drives.past) PrintRow(Drives.past);
  if (Drives.overflow) Console.Put(MsgTooManyDrives).Uint(kMaxDrives).Put(MsgTooManyDrivesEnd).Line();
  if (hides) Console.Put(MsgLegendHides).Line();
  if (guess) Console.Put(MsgLegendBiosGuess).Line();
}

void PutFailureWords(const CommandResult& result) {
  switch (result.outcome) {
    case kPortBusy: Console.Put(MsgTablePortBusy); return;
    case kNoAnswer: Console.Put(MsgTableNoAnswer); return;
    case kControllerError: Console.Put(MsgTableControllerError); return;
    case kFirmwareRefused:
      if constexpr (kFirmwarePassThru) {
        PutFirmwareRefusal(FirmwareLastRefusal());
        return;
      }
      break;
    default: break;
  }
  if ((result.error & kAtaErrorAbort) != 0) {
    Console.Put(MsgCommandAborted);
  } else {
    Console.Put(MsgDriveErrorOpen).Hex(result.error).Put(MsgHexSuffix);
  }
}
