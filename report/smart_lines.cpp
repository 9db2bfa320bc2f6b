// The attribute table: ID, name, current and worst values, threshold and
// raw value, the numbers right-aligned under their headings, the name left-
// aligned after two blanks, the raw value after two blanks:
//
//      ID  Attribute                     Value  Worst  Threshold  Raw
//       5  Reallocated sectors             100    100         36  0
#include "common/console_writer.h"
#include "common/decimal.h"
#include "messages/catalogue.h"
#include "report/item_text.h"
#include "report/smart_lines.h"
#include "report/value_line.h"

namespace {
constexpr uint8_t kIdWidth = 7;
constexpr uint8_t kNameWidth = 30;
constexpr uint8_t kValueWidth = 5;
constexpr uint8_t kWorstWidth = 7;
constexpr uint8_t kThresholdWidth = 11;
constexpr uint8_t kRawColumn = kIdWidth + 2 + kNameWidth + kValueWidth + kWorstWidth + kThresholdWidth + 2;
constexpr uint8_t kMarkerGap = 2;
// Temperature attributes: the raw value's low byte is degrees Celsius, the
// other bytes are the drive's (often the lowest and highest seen).
constexpr uint8_t kAttributeAirflowTemperature = 190;
constexpr uint8_t kAttributeTemperature = 194;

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

// The raw column: a temperature in degrees, else the 48-bit number.
ItemText RawText(const SmartAttribute& a) {
  ItemText text;
  if (a.id == kAttributeAirflowTemperature || a.id == kAttributeTemperature) {
    text.Decimal(static_cast<uint8_t>(a.raw)).Put(MsgCelsius);
  } else {
    text.Decimal(a.raw);
  }
  return text;
}

void PrintSelfTest(uint8_t result, uint8_t left, uint8_t byte) {
  Console.Put(MsgSmartLastSelfTest);
  if (result <= kSelfTestFailedHandling) {
    Console.Put(MsgSelfTestResults[result]);
  } else if (result == kSelfTestInProgress) {
    Console.Put(MsgSelfTestInProgress).Uint(left).Put(MsgSelfTestPercentLeft);
  } else {  // a value the standard keeps reserved
    Console.Put(MsgSelfTestStatusOpen).Hex(byte).Put(MsgHexSuffix);
  }
}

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
// a line of its own, under the name: raw values run to 15 digits.
void PrintMarker(AttributeState state, uint8_t column) {
  if (state == AttributeState::kOk) {
    Console.Line();
    return;
  }
  const Message& marker = state == AttributeState::kFailingNow ? MsgFailingNow : MsgFailedBefore;
  if (column + kMarkerGap + marker.length > kScreenLineWidth) {
    Console.Line();
    PutBlanks(kIdWidth + 2);
  } else {
    PutBlanks(kMarkerGap);
  }
  Console.Put(marker).Line();
}

void PrintAttribute(const SmartAttribute& a) {
  PutRight(a.id, kIdWidth);
  PutBlanks(2);
  const Message name = AttributeNameOf(a.id);
  Console.Put(name);
  PutBlanks(name.length < kNameWidth ? static_cast<uint8_t>(kNameWidth - name.length) : 0);
  PutRight(a.value, kValueWidth);
  PutRight(a.worst, kWorstWidth);
  PutRight(a.threshold, kThresholdWidth);
  PutBlanks(2);
  const ItemText raw = RawText(a);
  Console.Put(raw.text());
  PrintMarker(a.state, static_cast<uint8_t>(kRawColumn + raw.text().length));
}
}  // namespace

Message AttributeNameOf(uint8_t id) {
  for (const uint8_t* entry = MsgAttributeNames; entry[0] != 0; entry += 2 + entry[1]) {
    if (entry[0] == id) return Message{reinterpret_cast<const char*>(entry + 2), entry[1]};
  }
  return MsgUnknownAttribute;
}

void PrintSmartAttributes(const DecodedSmart& smart) {
  Console.Put(MsgSmartAttributes).Uint(smart.count);
  PrintSelfTest(smart.self_test_result, smart.self_test_left, smart.self_test);
  Console.Line();
  PrintChecksumLine(smart);
  if (smart.count == 0) return;
  Console.Put(MsgSmartTableHeader).Line();
  for (uint8_t i = 0; i < smart.count; ++i) PrintAttribute(smart.attributes[i]);
}
