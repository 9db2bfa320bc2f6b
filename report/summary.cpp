// The identification summary: geometry, capacities, cache, the three text
// fields and the two bytes of the general-configuration word.
#include "common/console_writer.h"
#include "common/decimal.h"
#include "hw/ata.h"
#include "messages/catalogue.h"
#include "report/identify_fields.h"
#include "report/sections.h"

namespace {

constexpr uint8_t kLineColumns = 79;

struct TextLine {
  const Message* label;
  IdentifyTextField field;
};

// Capacities are exact: four 16-bit factors need up to 64 bits.
uint64_t Capacity(uint16_t cylinders, uint16_t bytes_per_sector, uint16_t heads,
                  uint16_t sectors) {
  return static_cast<uint64_t>(static_cast<uint32_t>(cylinders) * bytes_per_sector) *
         (static_cast<uint32_t>(heads) * sectors);
}

uint8_t DecimalDigits(uint64_t value) {
  char digits[20];
  return FormatDecimalU64(value, digits);
}

// A capacity line runs to 94 columns (99 in French) on a block whose
// geometry and bytes-per-sector words are all large: where it would pass
// column 79, it ends after the megabytes' comma and the bytes per sector
// stand on the next line, indented by two, as the /A headers break.
void PrintCapacity(const Message& label, uint64_t bytes, uint16_t bytes_per_sector) {
  const uint64_t megabytes = bytes >> 20;
  Console.Put(label).Uint64(bytes).Put(MsgBytesOpen).Uint64(megabytes);
  const uint16_t columns = static_cast<uint16_t>(label.length + DecimalDigits(bytes) + MsgBytesOpen.length +
                                                 DecimalDigits(megabytes) + MsgMegabytes.length +
                                                 DecimalDigits(bytes_per_sector) + MsgBytesPerSector.length);
  if (columns > kLineColumns) {
    // The megabytes' text without its closing blank: " MB),".
    Console.Put(Message{MsgMegabytes.bytes, static_cast<uint8_t>(MsgMegabytes.length - 1)}).Line();
    Console.Char(' ').Char(' ');
  } else {
    Console.Put(MsgMegabytes);
  }
  Console.Uint(bytes_per_sector).Put(MsgBytesPerSector).Line();
}

}  // namespace

void ReportIdentifyTexts(const IdentifyBlock& block, bool swap) {
  static constexpr TextLine kTextLines[] = {
      {&MsgSerial, IdentifyTextField::kSerial},
      {&MsgReference, IdentifyTextField::kFirmware},
      {&MsgModel, IdentifyTextField::kModel},
  };
  for (const TextLine& line : kTextLines) {
    Text text;
    IdentifyText(block, line.field, swap, text);
    Console.Put(*line.label).Put(text).Line();
  }
}

void ReportSummary(const IdentifyBlock& block, bool swap) {
  // Every number comes from the block as read; only the texts are swapped,
  // and into a text of their own (word 21 lies inside the text words).
  DecodedIdentify f;
  DecodeIdentify(block, f);
  const uint16_t formatted_bps = static_cast<uint16_t>(f.bytes_per_sector & 0xFF00);

  Console.Put(MsgGeometry)
      .Uint(f.cylinders)
      .Put(MsgCylinders)
      .Uint(f.heads)
      .Put(MsgHeads)
      .Uint(f.sectors)
      .Put(MsgSectors)
      .Line();
  PrintCapacity(MsgUnformatted, Capacity(f.cylinders, f.bytes_per_sector, f.heads, f.sectors),
                f.bytes_per_sector);
  PrintCapacity(MsgFormatted, Capacity(f.cylinders, formatted_bps, f.heads, f.sectors),
                formatted_bps);
  const uint32_t cache_bytes = static_cast<uint32_t>(formatted_bps) * f.buffer_units;
  Console.Put(MsgCache).Uint(cache_bytes >> 10).Put(MsgKilobytes).Line();

  ReportIdentifyTexts(block, swap);

  Console.Put(MsgMiscMedia).Hex(f.media_byte).End();
  Console.Put(MsgTolerance).Hex(f.tolerance_byte).Put(MsgHexSuffix).Line();
}
