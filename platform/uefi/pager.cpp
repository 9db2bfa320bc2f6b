/*
 * Tracks the console cursor to tell when a screen is full. Fits runs Advance on copies of the
 * position and Shown on the position itself, so output is measured first and counted once it is
 * shown.
 */
#include "pager.h"

void Pager::Start(uint16_t columns, uint16_t rows) {
  columns_ = columns < 20 ? 20 : columns;
  rows_ = rows < 3 ? 3 : rows;
  row_ = 0;
  column_ = 0;
}

void Pager::Advance(uint8_t c, uint16_t& row, uint16_t& column) const {
  switch (c) {
    case '\r': column = 0; return;
    case '\n': ++row; return;
    case '\b':
      if (column > 0) --column;
      return;
    case '\a': return;
    default:
      if (++column == columns_) {  // the console wraps at the last column
        column = 0;
        ++row;
      }
  }
}

uint16_t Pager::Fits(const uint8_t* data, uint16_t length) const {
  uint16_t row = row_, column = column_;
  for (uint16_t i = 0; i < length; ++i) {
    // With 25 rows this stops at row 24, counted from 0, which is left for the prompt.
    if (row + 1 >= rows_) return i;
    Advance(data[i], row, column);
  }
  return length;
}

void Pager::Shown(const uint8_t* data, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i) Advance(data[i], row_, column_);
}

uint32_t LastParagraph(const uint8_t* report, uint32_t length) {
  // Trailing line ends are dropped first, or the blank line closing the report would match.
  uint32_t end = length;
  while (end > 0 && (report[end - 1] == '\r' || report[end - 1] == '\n')) --end;
  for (uint32_t i = end; i >= 4; --i) {
    if (report[i - 4] == '\r' && report[i - 3] == '\n' && report[i - 2] == '\r' && report[i - 1] == '\n') return i;
  }
  return 0;
}
