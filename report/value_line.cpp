#include "report/value_line.h"

#include "common/console_writer.h"
#include "common/decimal.h"
#include "common/hex_byte.h"

ValueLine::ValueLine(const Message& label)
    : indent_(label.length), column_(label.length), first_(true) {
  Console.Put(label).End();
}

ValueLine& ValueLine::Item(const Text& item, ItemJoin join) {
  if (first_) {
    first_ = false;
  } else {
    const uint8_t join_length = join == ItemJoin::kComma ? 2 : 1;
    if (column_ + join_length + item.length > kScreenLineWidth) {
      if (join == ItemJoin::kComma) Console.Char(',');
      Console.Line();
      for (uint8_t i = 0; i < indent_; ++i) Console.Char(kBlank);
      column_ = indent_;
    } else {
      if (join == ItemJoin::kComma) Console.Char(',');
      Console.Char(kBlank);
      column_ = static_cast<uint8_t>(column_ + join_length);
    }
  }
  Console.Put(item).End();
  column_ = static_cast<uint8_t>(column_ + item.length);
  return *this;
}

ValueLine& ValueLine::Item(const Message& item, ItemJoin join) {
  Text text;
  TextClear(text);
  TextPut(text, item);
  return Item(text, join);
}

void ValueLine::Close() { Console.Line(); }

void TextPut(Text& text, const Message& message) {
  for (uint8_t i = 0; i < message.length; ++i) TextAppend(text, static_cast<uint8_t>(message.bytes[i]));
}

void TextPutDecimal(Text& text, uint64_t value) {
  char digits[20];
  const uint8_t count = FormatDecimalU64(value, digits);
  for (uint8_t i = 0; i < count; ++i) TextAppend(text, static_cast<uint8_t>(digits[i]));
}

void TextPutHexWord(Text& text, uint16_t value) {
  char digits[2];
  HexByte(static_cast<uint8_t>(value >> 8), digits);
  TextAppend(text, static_cast<uint8_t>(digits[0]));
  TextAppend(text, static_cast<uint8_t>(digits[1]));
  HexByte(static_cast<uint8_t>(value), digits);
  TextAppend(text, static_cast<uint8_t>(digits[0]));
  TextAppend(text, static_cast<uint8_t>(digits[1]));
}
