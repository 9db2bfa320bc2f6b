// Lines of the extended report: "  label : value", the label padded so that
// the colons line up with the summary's. A value too long for one line of
// an 80-column screen goes on continuation lines that start under the
// value, broken between its items.
#pragma once
#include <stdint.h>

#include "common/text.h"
#include "report/item_text.h"

// The last column a line may fill: column 80 would make the DOS console
// wrap before the CR LF and leave an empty line.
inline constexpr uint8_t kScreenLineWidth = 79;

enum class ItemJoin : uint8_t {
  kComma,  // ", " between items; the comma stays at the end of a broken line
  kBlank,  // " " between items
};

// Each item is written once the next one (or the end) is known, so that a
// comma that must end a broken line always has its column.
class ValueLine {
 public:
  // Writes the label, which carries its padding, colon and blank.
  explicit ValueLine(const Message& label);
  // Adds one item, after the join when it is not the first item.
  ValueLine& Item(const Text& item, ItemJoin join = ItemJoin::kComma);
  ValueLine& Item(const ItemText& item, ItemJoin join = ItemJoin::kComma);
  ValueLine& Item(const Message& item, ItemJoin join = ItemJoin::kComma);
  // Adds a decimal number as one item, followed by its unit (" KB") when
  // one is given.
  ValueLine& Number(uint64_t value, ItemJoin join = ItemJoin::kComma);
  ValueLine& Number(uint64_t value, const Message& unit);
  // Writes the last item and ends the line with CR LF.
  void Close();

 private:
  // Writes the pending item; `comma_follows` when a comma may have to
  // follow it on the same line.
  void WritePending(bool comma_follows);
  // Writes the pending item and hands out the next one, empty, to be
  // built in place: no item is built on the stack and copied.
  Text& NextItem(ItemJoin join);

  uint8_t indent_;
  uint8_t column_;  // characters on the current line so far
  bool first_;      // the pending item is the first one
  bool has_pending_;
  ItemJoin pending_join_;
  Text pending_;
};
