// The x86 port instructions, inline, for the back ends that run on the
// processor itself (real-mode DOS, UEFI in long mode at privilege level
// 0): a polling loop such as the wait for the index pulse compiles to the
// IN, the test and the branch with no call in between. The port goes in DX
// ("Nd" lets a port below 100h be an immediate), the data in AL/AX/EAX.
// None of these touch memory the compiler knows about, so they carry no
// "memory" clobber; being volatile they keep their order among themselves.
#pragma once
#include <stdint.h>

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
