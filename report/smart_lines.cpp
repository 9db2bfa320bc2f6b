// The attribute table: ID, type (P pre-failure, L life-span: flag bit 0),
// name, current and worst values, threshold and raw value, the numbers
// right-aligned under their headings, the name left-aligned after two
// blanks, the raw value after two blanks, read in the format its ID has (a
// temperature, a count with the drive's other fields after it); a legend
// line after the table says what the type letters mean.
//
//    ID  T  Attribute                    Value  Worst  Threshold  Raw
//     5  P  Reallocated sectors            100    100         36  0
#include "common/console_writer.h"
#include "common/decimal.h"
#include "messages/catalogue.h"
#include "report/item_text.h"
#include "report/smart_lines.h"
#include "report/value_line.h"

namespace {
// The columns: ID, the type letter (pre-failure or life-span), the name, the
// three values and the raw value, each after two blanks.
constexpr uint8_t kIdWidth = 5;
constexpr uint8_t kNameColumn = kIdWidth + 2 + 1 + 2;
constexpr uint8_t kNameWidth = 29;
constexpr uint8_t kValueWidth = 5;
constexpr uint8_t kWorstWidth = 7;
constexpr uint8_t kThresholdWidth = 11;
constexpr uint8_t kRawColumn = kNameColumn + kNameWidth + kValueWidth + kWorstWidth + kThresholdWidth + 2;
constexpr uint8_t kMarkerGap = 2;
// The raw value's punctuation, the same in both languages.
constexpr Message kRawOpen = MakeMessage(" (");
constexpr Message kRawBlank = MakeMessage(" ");
constexpr Message kRawRange = MakeMessage("-");
constexpr Message kRawClose = MakeMessage(")");

// How a raw value reads. Drives pack several counters into the six raw
// bytes of some attributes; as one 48-bit number they read as nonsense
// (a reallocated count of 8589934592000 for none at all). The number the
// attribute counts comes first, the other fields after it when non-zero.
enum class RawFormat : uint8_t {
  kRaw48,        // one 48-bit number
  kRaw16Words,   // word 0, then words 1 and 2 in parentheses
  kRaw24Bytes,   // bytes 0-2, then bytes 3, 4 and 5 in parentheses
  kRaw16Average, // word 0, then the average in word 1
  kTemperature,  // byte 0 in degrees Celsius, lowest and highest seen
};

struct RawFormatEntry {
  uint8_t id;
  RawFormat format;
};

// Every ID not listed is one 48-bit number.
constexpr RawFormatEntry kRawFormats[] = {
    {3, RawFormat::kRaw16Average},  // spin-up time
    {5, RawFormat::kRaw16Words},    // reallocated sectors
    {9, RawFormat::kRaw24Bytes},    // power-on hours
    {190, RawFormat::kTemperature},
    {194, RawFormat::kTemperature},
    {196, RawFormat::kRaw16Words},  // reallocation events
};

RawFormat RawFormatOf(uint8_t id) {
  for (const RawFormatEntry& e : kRawFormats) {
    if (e.id == id) return e.format;
  }
  return RawFormat::kRaw48;
}

void PutBlanks(uint8_t count) {
  for (uint8_t i = 0; i < count; ++i) Console.Char(kBlank);
}

// Writes value right-aligned in width columns.
void PutRight(uint64_t value, uint8_t width) {
  char digits[20];
  const uint8_t count = FormatDecimalU64(value, digits);
  if (count < width) PutBlanks(static_cast<uint8_t>(width - count));
  for (uint8_t i = 0; i < count; ++i) Console.Char(static_cast<uint8_t>(digits[i]));
}

uint16_t RawWord(const SmartAttribute& a, uint8_t n) {
  return static_cast<uint16_t>(a.raw_bytes[2 * n] | a.raw_bytes[2 * n + 1] << 8);
}

// " (x y ...)" of `count` numbers, when one of them is not zero.
void PutOthers(ItemText& text, const uint16_t* values, uint8_t count) {
  uint16_t any = 0;
  for (uint8_t i = 0; i < count; ++i) any = static_cast<uint16_t>(any | values[i]);
  if (any == 0) return;
  text.Put(kRawOpen);
  for (uint8_t i = 0; i < count; ++i) {
    if (i != 0) text.Put(kRawBlank);
    text.Decimal(values[i]);
  }
  text.Put(kRawClose);
}

void PutRaw16Words(ItemText& text, const SmartAttribute& a) {
  const uint16_t others[] = {RawWord(a, 1), RawWord(a, 2)};
  text.Decimal(RawWord(a, 0));
  PutOthers(text, others, 2);
}

void PutRaw24Bytes(ItemText& text, const SmartAttribute& a) {
  const uint16_t others[] = {a.raw_bytes[3], a.raw_bytes[4], a.raw_bytes[5]};
  text.Decimal(RawWord(a, 0) | static_cast<uint32_t>(a.raw_bytes[2]) << 16);
  PutOthers(text, others, 3);
}

void PutRaw16Average(ItemText& text, const SmartAttribute& a) {
  text.Decimal(RawWord(a, 0));
  if (RawWord(a, 1) != 0) text.Put(kRawOpen).Put(MsgRawAverage).Decimal(RawWord(a, 1)).Put(kRawClose);
}

// Byte 0 is the temperature now. Many drives keep the lowest and highest
// seen in bytes 2 and 4 with bytes 1, 3 and 5 zero; other layouts are the
// vendor's own, and only the temperature is shown for them.
void PutTemperature(ItemText& text, const SmartAttribute& a) {
  const uint8_t* b = a.raw_bytes;
  text.Decimal(b[0]).Put(MsgCelsius);
  if ((b[1] | b[3] | b[5]) == 0 && b[4] != 0 && b[2] <= b[0] && b[0] <= b[4]) {
    text.Put(kRawOpen).Decimal(b[2]).Put(kRawRange).Decimal(b[4]).Put(kRawClose);
  }
}

ItemText RawText(const SmartAttribute& a) {
  ItemText text;
  switch (RawFormatOf(a.id)) {
    case RawFormat::kRaw48: text.Decimal(a.raw); break;
    case RawFormat::kRaw16Words: PutRaw16Words(text, a); break;
    case RawFormat::kRaw24Bytes: PutRaw24Bytes(text, a); break;
    case RawFormat::kRaw16Average: PutRaw16Average(text, a); break;
    case RawFormat::kTemperature: PutTemperature(text, a); break;
  }
  return text;
}

}  // namespace

void PrintSelfTestResult(uint8_t byte) {
  const uint8_t result = static_cast<uint8_t>(byte >> 4);
  const uint8_t left = static_cast<uint8_t>((byte & 0x0F) * 10);
  if (result <= kSelfTestFailedHandling) {
    Console.Put(MsgSelfTestResults[result]);
  } else if (result == kSelfTestInProgress) {
    Console.Put(MsgSelfTestInProgress).Uint(left).Put(MsgSelfTestPercentLeft);
  } else {  // a value the standard keeps reserved
    Console.Put(MsgSelfTestStatusOpen).Hex(byte).Put(MsgHexSuffix);
  }
}

namespace {

void PrintChecksumLine(const DecodedSmart& smart) {
  if (smart.data_checksum_ok && smart.thresholds_checksum_ok) return;
  Console.Put(MsgSmartChecksum);
  if (!smart.data_checksum_ok && !smart.thresholds_checksum_ok) {
    Console.Put(MsgSmartChecksumBoth);
  } else {
    Console.Put(smart.data_checksum_ok ? MsgSmartChecksumThresholds : MsgSmartChecksumData);
  }
  Console.Line();
}

// A marker that would take the line past the screen's last column goes on
// a line of its own, under the name.
void PrintMarker(AttributeState state, uint8_t column) {
  if (state == AttributeState::kOk) {
    Console.Line();
    return;
  }
  const Message& marker = state == AttributeState::kFailingNow ? MsgFailingNow : MsgFailedBefore;
  if (column + kMarkerGap + marker.length > kScreenLineWidth) {
    Console.Line();
    PutBlanks(kNameColumn);
  } else {
    PutBlanks(kMarkerGap);
  }
  Console.Put(marker).Line();
}

void PrintAttribute(const SmartAttribute& a) {
  PutRight(a.id, kIdWidth);
  PutBlanks(2);
  Console.Put((a.flags & kAttributePreFailure) != 0 ? MsgPreFailure : MsgLifeSpan);
  PutBlanks(2);
  const Message name = AttributeNameOf(a.id);
  Console.Put(name);
  PutBlanks(name.length < kNameWidth ? static_cast<uint8_t>(kNameWidth - name.length) : 0);
  PutRight(a.value, kValueWidth);
  PutRight(a.worst, kWorstWidth);
  PutRight(a.threshold, kThresholdWidth);
  // A raw value too long for its column goes on a line of its own, under
  // the name.
  const ItemText raw = RawText(a);
  uint8_t column = kRawColumn;
  if (kRawColumn + raw.text().length > kScreenLineWidth) {
    Console.Line();
    PutBlanks(kNameColumn);
    column = kNameColumn;
  } else {
    PutBlanks(2);
  }
  Console.Put(raw.text());
  PrintMarker(a.state, static_cast<uint8_t>(column + raw.text().length));
}
}  // namespace

Message AttributeNameOf(uint8_t id) {
  for (const uint8_t* entry = MsgAttributeNames; entry[0] != 0; entry += 2 + entry[1]) {
    if (entry[0] == id) return Message{reinterpret_cast<const char*>(entry + 2), entry[1]};
  }
  return MsgUnknownAttribute;
}

void PrintSmartAttributes(const DecodedSmart& smart, bool none_run) {
  Console.Put(MsgSmartAttributes).Uint(smart.count);
  if (none_run && smart.self_test == 0) {
    Console.Put(MsgNoSelfTestRun);
  } else {
    Console.Put(MsgSmartLastSelfTest);
    PrintSelfTestResult(smart.self_test);
  }
  Console.Line();
  PrintChecksumLine(smart);
  if (smart.count == 0) return;
  Console.Put(MsgSmartTableHeader).Line();
  for (uint8_t i = 0; i < smart.count; ++i) PrintAttribute(smart.attributes[i]);
  Console.Put(MsgSmartTypeLegend).Line();
}
