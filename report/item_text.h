// One item of a value line, built from its pieces in order, for instance
// ItemText().Decimal(cylinders).Put(MsgCylinders). A piece beyond the 255
// characters of a Text is dropped; no item of the report comes near that.
#pragma once
#include <stdint.h>

#include "common/text.h"

// The same pieces appended to a text in place.
void AppendMessage(Text& text, const Message& message);
void AppendDecimal(Text& text, uint64_t value);

class ItemText {
 public:
  ItemText() { TextClear(text_); }
  ItemText& Put(const Message& message);
  ItemText& Decimal(uint64_t value);
  ItemText& HexByte(uint8_t value);   // two uppercase hexadecimal digits
  ItemText& HexWord(uint16_t value);  // four
  // A byte count in decimal units, three significant digits: "4.00 TB".
  ItemText& Size(uint64_t bytes);
  const Text& text() const { return text_; }

 private:
  Text text_;
};

// A value in hexadecimal between two texts: "type 1Fh" for a byte (two
// digits), "non-ATA device (word 0 = 85C0h)" for a word (four). Inline:
// each has one caller, and a call would copy the whole item back.
inline ItemText HexItem(const Message& before, uint8_t value, const Message& after) {
  ItemText item;
  item.Put(before).HexByte(value).Put(after);
  return item;
}
inline ItemText HexItem(const Message& before, uint16_t value, const Message& after) {
  ItemText item;
  item.Put(before).HexWord(value).Put(after);
  return item;
}
