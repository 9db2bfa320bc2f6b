#include "report/value_line.h"

#include "common/console_writer.h"
#include "common/decimal.h"
#include "common/hex_byte.h"

ValueLine::ValueLine(const Message& label)
    : indent_(label.length), column_(label.length), first_(true), has_pending_(false),
      pending_join_(ItemJoin::kComma) {
  TextClear(pending_);
  Console.Put(label).End();
}

void ValueLine::WritePending(bool comma_follows) {
  if (!has_pending_) return;
  if (!first_) {
    const bool comma = pending_join_ == ItemJoin::kComma;
    const uint16_t needed = (comma ? 2u : 1u) + pending_.length + (comma_follows ? 1u : 0u);
    if (column_ + needed > kScreenLineWidth) {
      // The comma stays at the end of the line, in the column kept for it.
      if (comma) Console.Char(',');
      Console.Line();
      for (uint8_t i = 0; i < indent_; ++i) Console.Char(kBlank);
      column_ = indent_;
    } else {
      if (comma) Console.Char(',');
      Console.Char(kBlank);
      column_ = static_cast<uint8_t>(column_ + (comma ? 2 : 1));
    }
  }
  Console.Put(pending_).End();
  column_ = static_cast<uint8_t>(column_ + pending_.length);
  first_ = false;
}

ValueLine& ValueLine::Item(const Text& item, ItemJoin join) {
  WritePending(join == ItemJoin::kComma);
  pending_ = item;
  pending_join_ = join;
  has_pending_ = true;
  return *this;
}

ValueLine& ValueLine::Item(const Message& item, ItemJoin join) {
  Text text;
  TextClear(text);
  TextPut(text, item);
  return Item(text, join);
}

ValueLine& ValueLine::Number(uint64_t value, ItemJoin join) {
  Text text;
  TextClear(text);
  TextPutDecimal(text, value);
  return Item(text, join);
}

ValueLine& ValueLine::Number(uint64_t value, const Message& unit) {
  Text text;
  TextClear(text);
  TextPutDecimal(text, value);
  TextPut(text, unit);
  return Item(text);
}

void ValueLine::Close() {
  WritePending(false);
  Console.Line();
}

void TextPut(Text& text, const Message& message) {
  for (uint8_t i = 0; i < message.length; ++i) TextAppend(text, static_cast<uint8_t>(message.bytes[i]));
}

void TextPutDecimal(Text& text, uint64_t value) {
  char digits[20];
  const uint8_t count = FormatDecimalU64(value, digits);
  for (uint8_t i = 0; i < count; ++i) TextAppend(text, static_cast<uint8_t>(digits[i]));
}

void TextPutHexByte(Text& text, uint8_t value) {
  char digits[2];
  HexByte(value, digits);
  TextAppend(text, static_cast<uint8_t>(digits[0]));
  TextAppend(text, static_cast<uint8_t>(digits[1]));
}

void TextPutHexWord(Text& text, uint16_t value) {
  TextPutHexByte(text, static_cast<uint8_t>(value >> 8));
  TextPutHexByte(text, static_cast<uint8_t>(value));
}
