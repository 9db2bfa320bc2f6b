// The machine operations of the real-mode DOS program, inline so that a
// polling loop such as the wait for the index pulse compiles to the IN, the
// test and the branch with no call in between. The code runs in real mode
// with 32-bit operand and address prefixes (gcc -m16); the port
// instructions are those of platform/common/x86_port_io.h.
#pragma once
#include <stdint.h>

// Flat real mode reaches the low 4 GiB only: a physical address is 32 bits.
using PhysicalAddress = uint32_t;

#include "platform/common/x86_port_io.h"

// The BIOS data area is at segment 0x0040. The compiler assumes ES equals
// DS (it copies blocks with rep movs through ES:EDI), so the far read goes
// through FS, which compiled code never uses. FS is loaded on every call:
// a BIOS or DOS handler is free to change it between two calls.
[[gnu::always_inline]] inline uint16_t BiosDataWord(uint16_t offset) {
  uint16_t value;
  asm volatile(
      "movw %w1, %%fs\n\t"
      "movw %%fs:(%2), %w0"
      : "=r"(value)
      : "r"(static_cast<uint16_t>(0x0040)), "r"(static_cast<uint32_t>(offset)));
  return value;
}

// FLAGS before the CLI, for InterruptsRestore. The "memory" clobbers keep
// the compiler from moving memory accesses in or out of the masked stretch.
[[gnu::always_inline]] inline uint16_t InterruptsDisable() {
  uint16_t flags;
  asm volatile(
      "pushfw\n\t"
      "popw %w0\n\t"
      "cli"
      : "=r"(flags)
      :
      : "memory");
  return flags;
}

// Puts back the whole FLAGS word, so IF is set again only if it was set.
[[gnu::always_inline]] inline void InterruptsRestore(uint16_t previous) {
  asm volatile(
      "pushw %w0\n\t"
      "popfw"
      :
      : "rm"(previous)
      : "memory", "cc");
}

#include "hw/port_poll_loop.h"
