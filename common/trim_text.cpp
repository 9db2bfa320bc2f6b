#include "common/text.h"

namespace {

void DeleteAt(Text& text, uint16_t position) {
  for (uint16_t i = position; i + 1 < text.length; ++i) text.chars[i] = text.chars[i + 1];
  --text.length;
}
}  // namespace

// Drives pad their text fields with blanks (some with NUL bytes) and centre
// or right-align them; this keeps the words and drops the padding.
void TrimText(Text& text) {
  // Leading blanks and control codes; bytes from 0x80 up are characters.
  while (text.length != 0 && text.chars[0] <= kBlank) DeleteAt(text, 0);
  // Every run of blanks becomes one blank.
  for (uint16_t i = 0; i + 1 < text.length;) {
    if (text.chars[i] == kBlank && text.chars[i + 1] == kBlank) {
      DeleteAt(text, i);
    } else {
      ++i;
    }
  }
  // At most one blank is left at the end.
  if (text.length != 0 && text.chars[text.length - 1] == kBlank) --text.length;
}

void TrimDriveText(Text& text) {
  for (uint16_t i = 0; i < text.length; ++i) {
    uint8_t& c = text.chars[i];
    if (c == 0x00 || c == 0xFF) {
      c = kBlank;
    } else if (c < kBlank || c == 0x7F) {
      c = '?';
    }
  }
  TrimText(text);
}
