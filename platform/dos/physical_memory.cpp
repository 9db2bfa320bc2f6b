// Physical memory from a real-mode DOS program (hw/physical_memory.h).
//
// Real mode reaches only the first MiB through 64 KiB segments, and an AHCI
// controller's registers usually sit near 4 GiB. Flat ("unreal") real mode
// gets there without leaving real mode for good: for a moment the processor
// enters protected mode, loads GS from a data descriptor of base 0 and limit
// 4 GiB, and goes back. Real mode keeps the limit the descriptor left in
// GS's hidden part, so with GS = 0 a 32-bit offset is a physical address
// (real mode has no paging). A BIOS call or a memory manager may load a
// 64 KiB limit again, so the switch is repeated before each batch.
//
// Under a memory manager (EMM386 and its kind) DOS runs in virtual-8086
// mode: there the switch faults, so it is never tried. And A20 must be on,
// or every address with bit 20 set reaches the one 1 MiB below it.
//
// The instructions of the mode switch and the 32-bit GS accesses live in
// the three routines named DosEnterFlatRealMode, PhysicalReadDword and
// PhysicalWriteDword; the image check allows them there only.
#include "hw/physical_memory.h"

#include <stdint.h>

#include "platform_ports.h"

namespace {

// Null descriptor, then a data segment: base 0, limit FFFFFh in 4 KiB
// units (4 GiB), present, writable, 16-bit.
alignas(8) const uint64_t kFlatTable[2] = {0, 0x008F92000000FFFFull};
constexpr uint16_t kFlatSelector = 8;

struct [[gnu::packed]] TableRegister {
  uint16_t limit;
  uint32_t base;
};

// How A20 was turned on for the run, so that it goes back off the same way.
enum A20Change : uint8_t { kA20Untouched, kA20ByBios, kA20ByPort92 };
A20Change a20_change = kA20Untouched;
uint8_t port92_before = 0;

constexpr uint16_t kPortSystemControlA = 0x92;  // bit 1: A20; bit 0: reset (never set)
constexpr uint8_t kPort92A20 = 0x02;
constexpr uint8_t kPort92Reset = 0x01;

uint32_t SegmentBase() {
  uint16_t ds;
  asm("movw %%ds, %w0" : "=r"(ds));
  return static_cast<uint32_t>(ds) << 4;
}

[[gnu::noinline]] bool ProcessorInVirtual8086() {
  // SMSW is allowed in virtual-8086 mode and shows PE (bit 0) set there.
  uint16_t msw;
  asm volatile("smsw %w0" : "=r"(msw));
  return (msw & 1) != 0;
}

// Writes the word at 0000:0500 and reads it back 1 MiB higher, at
// FFFF:0510, with two values: with A20 off both addresses are the same
// memory. The word is put back as it was; nothing above 1 MiB is written.
// FS alone serves (GS belongs to flat real mode).
bool A20IsOn() {
  constexpr uint16_t kPatterns[2] = {0x5AA5, 0xC33C};
  uint16_t wrapped = 0;
  for (const uint16_t pattern : kPatterns) {
    uint16_t seen;
    uint16_t written = pattern;
    asm volatile(
        "pushfw\n\t"
        "cli\n\t"
        "xorw %%cx, %%cx\n\t"
        "movw %%cx, %%fs\n\t"
        "movw %%fs:0x500, %%cx\n\t"
        "xorw %%cx, %w1\n\t"
        "movw %w1, %%fs:0x500\n\t"
        "pushw %%cx\n\t"
        "movw $0xFFFF, %%cx\n\t"
        "movw %%cx, %%fs\n\t"
        "movw %%fs:0x510, %w0\n\t"
        "xorw %%cx, %%cx\n\t"
        "movw %%cx, %%fs\n\t"
        "popw %%cx\n\t"
        "xorw %%cx, %w0\n\t"
        "movw %%cx, %%fs:0x500\n\t"
        "popfw"
        : "=&r"(seen), "+r"(written)
        :
        : "ecx", "memory", "cc");
    if (seen == pattern) ++wrapped;
  }
  return wrapped != 2;
}

bool BiosA20(uint16_t function) {
  // INT 15h AX=2400h (off) / 2401h (on): CF set when the BIOS cannot.
  bool failed;
  uint16_t ax = function;
  asm volatile("stc\n\tint $0x15"
               : "+a"(ax), "=@ccc"(failed)
               :
               : "ebx", "ecx", "edx", "esi", "edi", "memory");
  return !failed;
}

// The table registers in static memory: the asm below pushes FLAGS first,
// which would move any operand addressed from the stack pointer.
TableRegister saved_table;
TableRegister flat_table;

}  // namespace

extern "C" [[gnu::noinline]] void DosEnterFlatRealMode() {
  TableRegister& saved = saved_table;
  TableRegister& flat = flat_table;
  flat.limit = sizeof kFlatTable - 1;
  flat.base = SegmentBase() + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(kFlatTable));
  asm volatile(
      "pushfw\n\t"
      "cli\n\t"
      "sgdtl %0\n\t"
      "lgdtl %1\n\t"
      "movl %%cr0, %%eax\n\t"
      "orb $1, %%al\n\t"
      "movl %%eax, %%cr0\n\t"
      "jmp 1f\n"  // protected mode: flush what was decoded in real mode
      "1:\n\t"
      "movw %2, %%bx\n\t"
      "movw %%bx, %%gs\n\t"  // the 4 GiB limit lands in GS's hidden part
      "andb $0xFE, %%al\n\t"
      "movl %%eax, %%cr0\n\t"
      "jmp 2f\n"  // real mode again
      "2:\n\t"
      "xorw %%bx, %%bx\n\t"
      "movw %%bx, %%gs\n\t"  // base 0; the limit stays
      "lgdtl %0\n\t"         // whoever set a table before finds it again
      "popfw"
      : "=m"(saved)
      : "m"(flat), "i"(kFlatSelector)
      : "eax", "ebx", "memory", "cc");
}

// The two routines that drive port 92h stay out of line, whatever the
// optimiser would prefer: the image check allows that port in them alone.
[[gnu::noinline]] MemoryAccess MemoryAccessBegin() {
  a20_change = kA20Untouched;
  if (ProcessorInVirtual8086()) return kMemoryVirtual8086;
  if (A20IsOn()) return kMemoryReady;
  if (BiosA20(0x2401) && A20IsOn()) {
    a20_change = kA20ByBios;
    return kMemoryReady;
  }
  // The fast A20 gate of system control port A; bit 0 would reset the PC.
  port92_before = static_cast<uint8_t>(PortInByte(kPortSystemControlA) & ~kPort92Reset);
  PortOutByte(kPortSystemControlA, static_cast<uint8_t>(port92_before | kPort92A20));
  for (uint16_t tries = 0; tries < 1000; ++tries) {
    if (A20IsOn()) {
      a20_change = kA20ByPort92;
      return kMemoryReady;
    }
  }
  PortOutByte(kPortSystemControlA, port92_before);
  return kMemoryA20Stuck;
}

[[gnu::noinline]] void MemoryAccessEnd() {
  if (a20_change == kA20ByBios) BiosA20(0x2400);
  if (a20_change == kA20ByPort92) PortOutByte(kPortSystemControlA, port92_before);
  a20_change = kA20Untouched;
}

// Called on Ctrl-Break, on the way out: the run ends at once, but the A20
// gate still goes back as it was found. No port is ever borrowed across a
// DOS call, so there is nothing else to put back.
extern "C" void DosBreakCleanup() { MemoryAccessEnd(); }

void MemoryBatchBegin() { DosEnterFlatRealMode(); }

// GS is loaded with 0 each time: an interrupt handler may have changed it
// (and put it back) without touching the limit.
[[gnu::noinline]] uint32_t PhysicalReadDword(uint32_t address) {
  uint32_t value;
  asm volatile(
      "movw %w2, %%gs\n\t"
      "movl %%gs:(%1), %0"
      : "=r"(value)
      : "r"(address), "r"(static_cast<uint16_t>(0))
      : "memory");
  return value;
}

[[gnu::noinline]] void PhysicalWriteDword(uint32_t address, uint32_t value) {
  asm volatile(
      "movw %w2, %%gs\n\t"
      "movl %1, %%gs:(%0)"
      :
      : "r"(address), "r"(value), "r"(static_cast<uint16_t>(0))
      : "memory");
}

uint32_t PhysicalAddressOf(const void* buffer, uint16_t) {
  return SegmentBase() + static_cast<uint16_t>(reinterpret_cast<uintptr_t>(buffer));
}
