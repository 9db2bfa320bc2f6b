// Standard output under UEFI: the firmware's console (ConOut), each byte
// shown as its code page 437 character. What the console is given is
// mirrored byte for byte on the debug port when there is one: the
// program's output, and in a boot-manager start the pager's prompts and
// the last lines too, as the screen shows them. Under the Shell, ConOut is also where its
// redirections (`>`, `>a`) catch the output.
#pragma once
#include <stdint.h>

// Writes `length` bytes to ConOut as UCS-2, in pieces of a bounded size.
void ConsoleShow(const uint8_t* data, uint16_t length);
// A text of plain ASCII, for the back end's own lines.
void ConsoleShowText(const char* text);
