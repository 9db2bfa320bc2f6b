#include "sim/bus/port_device.h"

// A half of the access that no device decodes floats high.
uint16_t PortDevice::ReadWord(uint16_t port, SimTime now) {
  const uint8_t low = ReadByte(port, now);
  const uint16_t next = static_cast<uint16_t>(port + 1);
  const uint8_t high = Decodes(next) ? ReadByte(next, now) : 0xFF;
  return static_cast<uint16_t>(high << 8 | low);
}

uint32_t PortDevice::ReadDword(uint16_t port, SimTime now) {
  const uint16_t low = ReadWord(port, now);
  const uint16_t next = static_cast<uint16_t>(port + 2);
  const uint16_t high = Decodes(next) ? ReadWord(next, now) : 0xFFFF;
  return static_cast<uint32_t>(high) << 16 | low;
}

void PortDevice::WriteDword(uint16_t port, uint32_t value, SimTime now) {
  for (uint16_t i = 0; i < 4; ++i) {
    const uint16_t p = static_cast<uint16_t>(port + i);
    if (Decodes(p)) WriteByte(p, static_cast<uint8_t>(value >> (8 * i)), now);
  }
}
