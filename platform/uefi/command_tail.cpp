#include "command_tail.h"

#include "cp437_ucs2.h"

namespace {
constexpr uint8_t kMaxTail = 126;
}

void TailFromArguments(const CHAR16* const* argv, UINTN argc, uint8_t tail[256]) {
  for (int i = 0; i < 256; ++i) tail[i] = 0;
  uint8_t length = 0;
  for (UINTN a = 1; a < argc && argv[a] != nullptr; ++a) {
    if (length < kMaxTail) tail[1 + length++] = ' ';
    for (const CHAR16* c = argv[a]; *c != 0 && length < kMaxTail; ++c) tail[1 + length++] = Ucs2ToCp437(*c);
  }
  tail[0] = length;
}

void BootManagerTail(uint8_t tail[256]) {
  for (int i = 0; i < 256; ++i) tail[i] = 0;
  const char* options = " /A /S";
  uint8_t length = 0;
  for (; options[length] != 0; ++length) tail[1 + length] = static_cast<uint8_t>(options[length]);
  tail[0] = length;
}
