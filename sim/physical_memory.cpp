#include "sim/physical_memory.h"

#include <cstdio>
#include <cstdlib>

namespace {
constexpr uint32_t kA20 = 1u << 20;

[[noreturn]] void Refuse(const char* what, uint32_t address) {
  std::fprintf(stderr, "drvscope: %s at physical address %08Xh\n", what, address);
  std::abort();
}
}  // namespace

uint32_t PhysicalMemory::ProcessorRead(uint32_t address, SimTime now) {
  if ((address & 3) != 0) Refuse("unaligned dword read", address);
  if (!a20_) address &= ~kA20;
  for (const Window& w : devices_) {
    if (address - w.base < w.size) return w.device->ReadRegister(address - w.base, now);
  }
  return DmaReadDword(address);
}

void PhysicalMemory::ProcessorWrite(uint32_t address, uint32_t value, SimTime now) {
  if ((address & 3) != 0) Refuse("unaligned dword write", address);
  if (!a20_) address &= ~kA20;
  for (const Window& w : devices_) {
    if (address - w.base < w.size) {
      w.device->WriteRegister(address - w.base, value, now);
      return;
    }
  }
  DmaWriteDword(address, value);
}

uint8_t* PhysicalMemory::ProgramByte(uint32_t address) const {
  for (const ProgramWindow& w : program_) {
    if (address - w.base < w.size) return w.host + (address - w.base);
  }
  return nullptr;
}

bool PhysicalMemory::InProgramBuffer(uint32_t address, uint32_t count) const {
  for (const ProgramWindow& w : program_) {
    if (address - w.base < w.size && count <= w.size - (address - w.base)) return true;
  }
  return false;
}

uint8_t PhysicalMemory::ReadByte(uint32_t address) const {
  if (uint8_t* p = ProgramByte(address)) return *p;
  auto page = pages_.find(address >> 12);
  return page == pages_.end() ? 0 : (*page->second)[address & 0xFFF];
}

void PhysicalMemory::WriteByte(uint32_t address, uint8_t value) {
  if (uint8_t* p = ProgramByte(address)) {
    *p = value;
    return;
  }
  std::unique_ptr<Page>& page = pages_[address >> 12];
  if (!page) page = std::make_unique<Page>(Page{});
  (*page)[address & 0xFFF] = value;
}

void PhysicalMemory::DmaRead(uint32_t address, uint8_t* out, uint32_t count) const {
  for (uint32_t i = 0; i < count; ++i) out[i] = ReadByte(address + i);
}

void PhysicalMemory::DmaWrite(uint32_t address, const uint8_t* data, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) WriteByte(address + i, data[i]);
}

uint32_t PhysicalMemory::DmaReadDword(uint32_t address) const {
  uint8_t b[4];
  DmaRead(address, b, 4);
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

void PhysicalMemory::DmaWriteDword(uint32_t address, uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  DmaWrite(address, b, 4);
}

void PhysicalMemory::MapDevice(uint32_t base, uint32_t size, MemoryDevice* device) {
  devices_.push_back(Window{base, size, device});
}

uint32_t PhysicalMemory::ProgramBuffer(const void* buffer, uint16_t size) {
  uint8_t* host = static_cast<uint8_t*>(const_cast<void*>(buffer));
  for (const ProgramWindow& w : program_) {
    if (w.host == host && w.size >= size) return w.base;
  }
  // Physical address = segment x 16 + offset: the buffer keeps its own
  // alignment within a paragraph, no more; the next one starts at an odd
  // distance, so that none of them is aligned by chance.
  const uint32_t base =
      ((next_program_ + 15) & ~15u) + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(host) & 15);
  program_.push_back(ProgramWindow{base, size, host});
  next_program_ = base + size + 0x1C6;
  if (next_program_ >= 0xA0000) Refuse("program buffers beyond conventional memory", base);
  return base;
}
