#include "sim/bus/ram.h"

#include <cstdio>
#include <cstdlib>

uint8_t* Ram::ProgramByte(uint32_t address) const {
  for (const ProgramWindow& w : program_) {
    if (address - w.base < w.size) return w.host + (address - w.base);
  }
  return nullptr;
}

bool Ram::InProgramBuffer(uint32_t address, uint32_t count) const {
  for (const ProgramWindow& w : program_) {
    if (address - w.base < w.size && count <= w.size - (address - w.base)) return true;
  }
  return false;
}

uint8_t Ram::ReadByte(uint32_t address) const {
  if (uint8_t* p = ProgramByte(address)) return *p;
  auto page = pages_.find(address >> 12);
  return page == pages_.end() ? 0 : (*page->second)[address & 0xFFF];
}

void Ram::WriteByte(uint32_t address, uint8_t value) {
  if (uint8_t* p = ProgramByte(address)) {
    *p = value;
    return;
  }
  std::unique_ptr<Page>& page = pages_[address >> 12];
  if (!page) page = std::make_unique<Page>(Page{});
  (*page)[address & 0xFFF] = value;
}

void Ram::DmaRead(uint32_t address, uint8_t* out, uint32_t count) const {
  for (uint32_t i = 0; i < count; ++i) out[i] = ReadByte(address + i);
}

void Ram::DmaWrite(uint32_t address, const uint8_t* data, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) WriteByte(address + i, data[i]);
}

uint32_t Ram::ProgramBuffer(const void* buffer, uint16_t size) {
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
  if (next_program_ >= 0xA0000) {
    std::fprintf(stderr,
                 "drvscope: program buffers beyond conventional memory at physical address %08Xh\n",
                 base);
    std::abort();
  }
  return base;
}
