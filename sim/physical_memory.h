// The simulated PC's physical memory: RAM in 4 KiB pages that read as zero
// until written, memory-mapped devices at their windows, and the program's
// own buffers, which the program reaches through its pointers and the
// devices by DMA at the physical address the platform gave them.
//
// The processor's accesses pass the A20 gate (with A20 off, address bit 20
// reads as 0); a bus master's do not.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "sim/sim_time.h"

// A device that decodes a window of physical addresses (its registers).
class MemoryDevice {
 public:
  virtual ~MemoryDevice() = default;
  virtual uint32_t ReadRegister(uint32_t offset, SimTime now) = 0;
  virtual void WriteRegister(uint32_t offset, uint32_t value, SimTime now) = 0;
};

class PhysicalMemory {
 public:
  // The processor's aligned dword accesses, through the A20 gate.
  uint32_t ProcessorRead(uint32_t address, SimTime now);
  void ProcessorWrite(uint32_t address, uint32_t value, SimTime now);

  // A bus master's accesses: RAM and the program's buffers only.
  void DmaRead(uint32_t address, uint8_t* out, uint32_t count) const;
  void DmaWrite(uint32_t address, const uint8_t* data, uint32_t count);
  uint32_t DmaReadDword(uint32_t address) const;
  void DmaWriteDword(uint32_t address, uint32_t value);

  void MapDevice(uint32_t base, uint32_t size, MemoryDevice* device);
  // Where a buffer of the program lies: the same buffer is given the same
  // address every time. Buffers are placed in conventional memory from
  // 0x12E46 on, aligned only as their host address is within 16 bytes, as
  // a program DOS loaded at some segment finds them.
  uint32_t ProgramBuffer(const void* buffer, uint16_t size);

  // Do these bytes lie wholly in one of the program's buffers?
  bool InProgramBuffer(uint32_t address, uint32_t count) const;

  bool a20() const { return a20_; }
  void SetA20(bool on) { a20_ = on; }

 private:
  struct Window {
    uint32_t base;
    uint32_t size;
    MemoryDevice* device;
  };
  struct ProgramWindow {
    uint32_t base;
    uint32_t size;
    uint8_t* host;
  };
  using Page = std::array<uint8_t, 4096>;

  uint8_t* ProgramByte(uint32_t address) const;
  uint8_t ReadByte(uint32_t address) const;
  void WriteByte(uint32_t address, uint8_t value);

  std::vector<Window> devices_;
  std::vector<ProgramWindow> program_;
  std::map<uint32_t, std::unique_ptr<Page>> pages_;
  uint32_t next_program_ = 0x10000 + 0x2E46;  // past the program's code
  bool a20_ = true;
};
