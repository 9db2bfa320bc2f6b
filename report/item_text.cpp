#include "report/item_text.h"

#include "report/overview.h"

#include "common/decimal.h"
#include "common/hex_byte.h"

void AppendMessage(Text& text, const Message& message) {
  for (uint8_t i = 0; i < message.length; ++i) TextAppend(text, static_cast<uint8_t>(message.bytes[i]));
}

void AppendDecimal(Text& text, uint64_t value) {
  char digits[20];
  const uint8_t count = FormatDecimalU64(value, digits);
  for (uint8_t i = 0; i < count; ++i) TextAppend(text, static_cast<uint8_t>(digits[i]));
}

ItemText& ItemText::Put(const Message& message) {
  AppendMessage(text_, message);
  return *this;
}

ItemText& ItemText::Decimal(uint64_t value) {
  AppendDecimal(text_, value);
  return *this;
}

ItemText& ItemText::Size(uint64_t bytes) {
  uint8_t size[8];
  const uint8_t n = FormatCapacity(bytes, size);
  for (uint8_t i = 0; i < n; ++i) TextAppend(text_, size[i]);
  return *this;
}

ItemText& ItemText::HexByte(uint8_t value) {
  char digits[2];
  ::HexByte(value, digits);
  TextAppend(text_, static_cast<uint8_t>(digits[0]));
  TextAppend(text_, static_cast<uint8_t>(digits[1]));
  return *this;
}

ItemText& ItemText::HexWord(uint16_t value) {
  return HexByte(static_cast<uint8_t>(value >> 8)).HexByte(static_cast<uint8_t>(value));
}
