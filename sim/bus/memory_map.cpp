#include "sim/bus/memory_map.h"

#include <cstdio>
#include <cstdlib>

namespace {
constexpr uint32_t kA20 = 1u << 20;

[[noreturn]] void Refuse(const char* what, uint32_t address) {
  std::fprintf(stderr, "drvscope: %s at physical address %08Xh\n", what, address);
  std::abort();
}
}  // namespace

uint32_t MemoryMap::ProcessorRead(uint32_t address, SimTime now) {
  if ((address & 3) != 0) Refuse("unaligned dword read", address);
  if (!a20_) address &= ~kA20;
  for (const Window& w : devices_) {
    if (address - w.base < w.size) return w.device->ReadRegister(address - w.base, now);
  }
  return ram_.DmaReadDword(address);
}

void MemoryMap::ProcessorWrite(uint32_t address, uint32_t value, SimTime now) {
  if ((address & 3) != 0) Refuse("unaligned dword write", address);
  if (!a20_) address &= ~kA20;
  for (const Window& w : devices_) {
    if (address - w.base < w.size) {
      w.device->WriteRegister(address - w.base, value, now);
      return;
    }
  }
  ram_.DmaWriteDword(address, value);
}

void MemoryMap::MapDevice(uint32_t base, uint32_t size, MemoryDevice* device) {
  devices_.push_back(Window{base, size, device});
}
