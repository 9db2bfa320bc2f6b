// The identification summary: geometry, capacities, cache, the three text
// fields and the two bytes of the general-configuration word.
#include "common/console_writer.h"
#include "driver/options.h"
#include "hw/ata.h"
#include "messages/catalogue.h"
#include "report/sections.h"

namespace {

// Word positions of the IDENTIFY DEVICE data that the summary reads.
constexpr uint16_t kWordCylinders = 1;
constexpr uint16_t kWordHeads = 3;
constexpr uint16_t kWordBytesPerSector = 5;  // unformatted bytes per sector
constexpr uint16_t kWordSectors = 6;
constexpr uint16_t kWordBufferSize = 21;  // in 512-byte units
constexpr uint16_t kFirstTextWord = 9;
constexpr uint16_t kLastTextWord = 46;

// Text fields as byte ranges of the block (the serial number starts at word 9).
struct TextField {
  const Message* label;
  uint16_t first_byte;
  uint16_t last_byte;
};

constexpr uint8_t kTextBufferCapacity = 50;

// ATA puts the first character of each pair in the high byte of its word.
void SwapTextWords() {
  for (uint16_t k = kFirstTextWord; k <= kLastTextWord; ++k) {
    const uint16_t w = IdentifyBlock[k];
    IdentifyBlock[k] = static_cast<uint16_t>(w << 8 | w >> 8);
  }
}

void PrintTextField(const TextField& field) {
  Text text;
  TextClear(text);
  for (uint16_t i = field.first_byte; i <= field.last_byte; ++i) {
    TextAppend(text, IdentifyByte(i), kTextBufferCapacity);
  }
  TrimText(text);
  Console.Put(*field.label).Put(text).Line();
}

// Capacities are exact: four 16-bit factors need up to 64 bits.
uint64_t Capacity(uint16_t cylinders, uint16_t bytes_per_sector, uint16_t heads,
                  uint16_t sectors) {
  return static_cast<uint64_t>(static_cast<uint32_t>(cylinders) * bytes_per_sector) *
         (static_cast<uint32_t>(heads) * sectors);
}

void PrintCapacity(const Message& label, uint64_t bytes, uint16_t bytes_per_sector) {
  Console.Put(label)
      .Uint64(bytes)
      .Put(MsgBytesOpen)
      .Uint64(bytes >> 20)
      .Put(MsgMegabytes)
      .Uint(bytes_per_sector)
      .Put(MsgBytesPerSector)
      .Line();
}

}  // namespace

void ReportSummary() {
  // All numbers are taken before the text words are swapped (word 21 lies
  // inside the swapped range).
  const uint8_t media = IdentifyByte(0);
  const uint8_t tolerance = IdentifyByte(1);
  const uint16_t cylinders = IdentifyBlock[kWordCylinders];
  const uint16_t heads = IdentifyBlock[kWordHeads];
  const uint16_t unformatted_bps = IdentifyBlock[kWordBytesPerSector];
  const uint16_t formatted_bps = static_cast<uint16_t>(unformatted_bps & 0xFF00);
  const uint16_t sectors = IdentifyBlock[kWordSectors];
  const uint16_t buffer_units = IdentifyBlock[kWordBufferSize];

  Console.Put(MsgGeometry)
      .Uint(cylinders)
      .Put(MsgCylinders)
      .Uint(heads)
      .Put(MsgHeads)
      .Uint(sectors)
      .Put(MsgSectors)
      .Line();
  PrintCapacity(MsgUnformatted, Capacity(cylinders, unformatted_bps, heads, sectors),
                unformatted_bps);
  PrintCapacity(MsgFormatted, Capacity(cylinders, formatted_bps, heads, sectors), formatted_bps);
  const uint32_t cache_bytes = static_cast<uint32_t>(formatted_bps) * buffer_units;
  Console.Put(MsgCache).Uint(cache_bytes >> 10).Put(MsgKilobytes).Line();

  if (Options.SwapTextBytes) SwapTextWords();
  static constexpr TextField kFields[] = {
      {&MsgSerial, 18, 39},     // words 9-19
      {&MsgReference, 46, 53},  // words 23-26, the firmware revision
      {&MsgModel, 54, 93},      // words 27-46
  };
  for (const TextField& field : kFields) PrintTextField(field);

  Console.Put(MsgMiscMedia).Hex(media).End();
  Console.Put(MsgTolerance).Hex(tolerance).Put(MsgHexSuffix).Line();
}
