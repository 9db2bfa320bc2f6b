// The ports no device decodes: nothing drives the bus, every bit floats
// high (0xFF, 0xFFFF, 0xFFFFFFFF), and a write goes nowhere.
#pragma once
#include "sim/bus/port_device.h"

class FloatingBus : public PortDevice {
 public:
  bool Decodes(uint16_t) const override { return true; }
  uint8_t ReadByte(uint16_t, SimTime) override { return 0xFF; }
  void WriteByte(uint16_t, uint8_t, SimTime) override {}
  SimTime ReadStableUntil(uint16_t, SimTime) override { return kSimNever; }
  uint16_t ReadWord(uint16_t, SimTime) override { return 0xFFFF; }
  uint32_t ReadDword(uint16_t, SimTime) override { return 0xFFFFFFFFu; }
  void WriteDword(uint16_t, uint32_t, SimTime) override {}
};
