// The host terminal as a DOS PC's text screen: the bytes a program writes,
// in code page 437, turned into the UTF-8 that draws the same glyphs.
#pragma once
#include <cstdint>
#include <string>

// The Unicode code point of the glyph the PC's screen draws for `byte`.
char32_t Cp437Glyph(uint8_t byte);

// Is `byte` one that DOS's console acts on instead of drawing it: bell,
// backspace, tab, line feed, carriage return?
bool ConsoleActsOn(uint8_t byte);

// Appends what the terminal must receive for `byte`: the byte itself when
// the console acts on it, else its glyph in UTF-8. So ESC, NUL and 7Fh
// arrive as glyphs and no text can send the terminal an escape sequence.
void AppendScreenByte(uint8_t byte, std::string& out);
