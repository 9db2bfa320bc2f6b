// The report of a boot-manager start shown one screen at a time: the
// pager counts the rows the console's cursor moves through (line feeds,
// and a line that fills the whole width wraps) and says how much of a
// piece of output still fits before the screen is full, one row being
// kept for the prompt. Plain arithmetic, apart from the console.
#pragma once
#include <stdint.h>

class Pager {
 public:
  void Start(uint16_t columns, uint16_t rows);
  // How many of the `length` bytes can be shown now (all of them, or up
  // to and including the line feed that fills the screen).
  uint16_t Fits(const uint8_t* data, uint16_t length) const;
  // The bytes were shown: the cursor moves on.
  void Shown(const uint8_t* data, uint16_t length);
  bool Full() const { return row_ + 1 >= rows_; }
  // A key was pressed at the prompt: a new screen.
  void NextPage() { row_ = 0; }

 private:
  void Advance(uint8_t c, uint16_t& row, uint16_t& column) const;
  uint16_t columns_;
  uint16_t rows_;
  uint16_t row_;
  uint16_t column_;
};

// Where the last paragraph of a report begins: after the last blank line
// that has text after it (the overview table ends the report of /A).
uint32_t LastParagraph(const uint8_t* report, uint32_t length);
