#include "console_output.h"

#include "cp437_ucs2.h"
#include "debug_port.h"
#include "firmware.h"

void ConsoleShow(const uint8_t* data, uint16_t length) {
  constexpr uint16_t kPiece = 128;
  CHAR16 text[kPiece + 1];
  uint16_t done = 0;
  while (done < length) {
    uint16_t n = 0;
    for (; n < kPiece && done < length; ++n, ++done) {
      DebugOutput(data[done]);
      text[n] = Cp437ToUcs2(data[done]);
    }
    text[n] = 0;
    Uefi.system->ConOut->OutputString(Uefi.system->ConOut, text);
  }
}

void ConsoleShowText(const char* text) {
  uint16_t length = 0;
  while (text[length] != 0) ++length;
  ConsoleShow(reinterpret_cast<const uint8_t*>(text), length);
}
