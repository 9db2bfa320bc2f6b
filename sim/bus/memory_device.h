// A device that decodes a window of physical addresses (its registers):
// the memory map hands it the processor's accesses that fall in its window,
// at their offset from the window's base.
#pragma once
#include <cstdint>

#include "sim/time/sim_time.h"

class MemoryDevice {
 public:
  virtual ~MemoryDevice() = default;
  virtual uint32_t ReadRegister(uint32_t offset, SimTime now) = 0;
  virtual void WriteRegister(uint32_t offset, uint32_t value, SimTime now) = 0;
};
