#include "debug_port.h"

#include "platform_ports.h"

namespace {
constexpr uint16_t kOutputPort = 0xE9, kControlPort = 0xEA;
constexpr uint8_t kReadBack = 0xE9;
bool present = false;
}  // namespace

void DebugPortsDetect() {
  present = PortInByte(kOutputPort) == kReadBack && PortInByte(kControlPort) == kReadBack;
}

bool DebugPortsPresent() { return present; }

void DebugOutput(uint8_t c) {
  if (present) PortOutByte(kOutputPort, c);
}

void DebugControl(const char* line) {
  if (!present) return;
  for (; *line != 0; ++line) PortOutByte(kControlPort, static_cast<uint8_t>(*line));
  PortOutByte(kControlPort, '\n');
}

void DebugControlHex(const char* label, uint64_t value) {
  if (!present) return;
  char text[56];
  uint8_t n = 0;
  for (; *label != 0 && n < 32; ++label) text[n++] = *label;
  text[n++] = ' ';
  for (int i = 15; i >= 0; --i) text[n++] = "0123456789ABCDEF"[value >> (4 * i) & 0xF];
  text[n] = 0;
  DebugControl(text);
}

void DebugControlNumber(const char* label, uint32_t value) {
  if (!present) return;
  char text[48];
  uint8_t n = 0;
  for (; *label != 0 && n < 32; ++label) text[n++] = *label;
  text[n++] = ' ';
  char digits[10];
  uint8_t d = 0;
  do {
    digits[d++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (d != 0) text[n++] = digits[--d];
  text[n] = 0;
  DebugControl(text);
}
