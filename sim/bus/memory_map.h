// The processor's view of physical memory: memory-mapped devices at their
// windows, RAM everywhere else.
//
// The processor's accesses pass the A20 gate (with A20 off, address bit 20
// reads as 0); a bus master's do not: it is handed the RAM itself.
#pragma once
#include <cstdint>
#include <vector>

#include "sim/bus/memory_device.h"
#include "sim/bus/ram.h"
#include "sim/time/sim_time.h"

class MemoryMap {
 public:
  // The processor's aligned dword accesses, through the A20 gate.
  uint32_t ProcessorRead(uint32_t address, SimTime now);
  void ProcessorWrite(uint32_t address, uint32_t value, SimTime now);

  void MapDevice(uint32_t base, uint32_t size, MemoryDevice* device);

  Ram& ram() { return ram_; }
  const Ram& ram() const { return ram_; }

  bool a20() const { return a20_; }
  void SetA20(bool on) { a20_ = on; }

 private:
  struct Window {
    uint32_t base;
    uint32_t size;
    MemoryDevice* device;
  };

  std::vector<Window> devices_;
  Ram ram_;
  bool a20_ = true;
};
