#include "report/value_line.h"

#include "common/console_writer.h"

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

Text& ValueLine::NextItem(ItemJoin join) {
  WritePending(join == ItemJoin::kComma);
  pending_join_ = join;
  has_pending_ = true;
  TextClear(pending_);
  return pending_;
}

ValueLine& ValueLine::Item(const Text& item, ItemJoin join) {
  NextItem(join) = item;
  return *this;
}

ValueLine& ValueLine::Item(const ItemText& item, ItemJoin join) { return Item(item.text(), join); }

ValueLine& ValueLine::Item(const Message& item, ItemJoin join) {
  AppendMessage(NextItem(join), item);
  return *this;
}

ValueLine& ValueLine::Number(uint64_t value, ItemJoin join) {
  AppendDecimal(NextItem(join), value);
  return *this;
}

ValueLine& ValueLine::Number(uint64_t value, const Message& unit) {
  Text& item = NextItem(ItemJoin::kComma);
  AppendDecimal(item, value);
  AppendMessage(item, unit);
  return *this;
}

void ValueLine::Close() {
  WritePending(false);
  Console.Line();
}
