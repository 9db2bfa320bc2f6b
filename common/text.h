// Length-prefixed texts, the way DOS hands over a command tail: a length
// byte, then up to 255 characters. No terminator, no heap.
#pragma once
#include <stdint.h>

// The blank (space) character, which separates options and pads text fields.
inline constexpr uint8_t kBlank = 0x20;

struct Text {
  uint8_t length;
  uint8_t chars[255];  // chars[0] is the character at position 1
};

// A constant message of the catalogue: its bytes (code page 437) and length.
// Packed: the catalogue holds a descriptor for every text, and in the
// real-mode program the pointer's alignment would pad each one from 5 bytes
// to 8.
struct [[gnu::packed]] Message {
  const char* bytes;
  uint8_t length;
};

template <unsigned N>
constexpr Message MakeMessage(const char (&literal)[N]) {
  static_assert(N - 1 <= 255, "a message holds at most 255 characters");
  return Message{literal, static_cast<uint8_t>(N - 1)};
}

inline void TextClear(Text& text) { text.length = 0; }

// Appends one character; a character beyond the capacity is dropped.
inline void TextAppend(Text& text, uint8_t c, uint8_t capacity = 255) {
  if (text.length < capacity) text.chars[text.length++] = c;
}

// Tidies a text field in place: deletes leading codes up to 0x20, turns runs
// of blanks into one blank and drops one trailing blank.
void TrimText(Text& text);

// A drive's text field made safe for the screen, then tidied: NUL and FFh
// are padding and go as blanks do; any other code below 20h, and 7Fh,
// shows as '?', so that no field can ring the bell, break a line, start an
// ANSI.SYS escape or end a redirected report at 1Ah. 80h-FEh stay: they
// are code page 437 letters.
void TrimDriveText(Text& text);
