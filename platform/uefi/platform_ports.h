// The machine operations of the UEFI program. The firmware runs it in long
// mode at privilege level 0, so the port instructions are the same as on
// DOS; inline, so that a polling loop (the wait for the index pulse) is
// the IN, the test and the branch with no call in between. The rest of
// hw/platform.h is out of line in this folder.
#pragma once
#include <stdint.h>

// Long mode: all of physical memory, a 64-bit BAR above 4 GiB included.
using PhysicalAddress = uint64_t;

[[gnu::always_inline]] inline uint8_t PortInByte(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
  return value;
}

[[gnu::always_inline]] inline uint16_t PortInWord(uint16_t port) {
  uint16_t value;
  asm volatile("inw %w1, %w0" : "=a"(value) : "Nd"(port));
  return value;
}

[[gnu::always_inline]] inline void PortOutByte(uint16_t port, uint8_t value) {
  asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port));
}

[[gnu::always_inline]] inline uint32_t PortInDword(uint16_t port) {
  uint32_t value;
  asm volatile("inl %w1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

[[gnu::always_inline]] inline void PortOutDword(uint16_t port, uint32_t value) {
  asm volatile("outl %0, %w1" : : "a"(value), "Nd"(port));
}

#include "hw/port_poll_loop.h"
