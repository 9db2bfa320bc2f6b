// What a bus master sees of memory: physical bytes, read and written by
// address. A bus master's cycles do not pass the processor's A20 gate and
// reach no device registers, only RAM and the program's buffers.
#pragma once
#include <cstdint>

class DmaMemory {
 public:
  virtual void DmaRead(uint32_t address, uint8_t* out, uint32_t count) const = 0;
  virtual void DmaWrite(uint32_t address, const uint8_t* data, uint32_t count) = 0;

  // A dword as the PC keeps it, low byte first.
  uint32_t DmaReadDword(uint32_t address) const {
    uint8_t b[4];
    DmaRead(address, b, 4);
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  }
  void DmaWriteDword(uint32_t address, uint32_t value) {
    const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    DmaWrite(address, b, 4);
  }

 protected:
  ~DmaMemory() = default;
};
