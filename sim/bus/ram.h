// The simulated PC's RAM: 4 KiB pages that read as zero until written, and
// the program's own buffers, which the program reaches through its pointers
// and the devices by DMA at the physical address the platform gave them.
// Bus masters see memory only as this: physical bytes, no A20 gate, no
// device windows.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "sim/bus/dma.h"

class Ram final : public DmaMemory {
 public:
  void DmaRead(uint32_t address, uint8_t* out, uint32_t count) const override;
  void DmaWrite(uint32_t address, const uint8_t* data, uint32_t count) override;

  // Where a buffer of the program lies: the same buffer is given the same
  // address every time. Buffers are placed in conventional memory from
  // 0x12E46 on, aligned only as their host address is within 16 bytes, as
  // a program DOS loaded at some segment finds them.
  uint32_t ProgramBuffer(const void* buffer, uint16_t size);
  // Do these bytes lie wholly in one of the program's buffers?
  bool InProgramBuffer(uint32_t address, uint32_t count) const;

 private:
  struct ProgramWindow {
    uint32_t base;
    uint32_t size;
    uint8_t* host;
  };
  using Page = std::array<uint8_t, 4096>;

  uint8_t* ProgramByte(uint32_t address) const;
  uint8_t ReadByte(uint32_t address) const;
  void WriteByte(uint32_t address, uint8_t value);

  std::vector<ProgramWindow> program_;
  std::map<uint32_t, std::unique_ptr<Page>> pages_;
  uint32_t next_program_ = 0x10000 + 0x2E46;  // past the program's code
};
