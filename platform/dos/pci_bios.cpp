// The PCI BIOS's installation check, INT 1Ah AX=B101h, in real mode.
//
// A PCI BIOS answers with AH = 00h, the carry clear and EDX = 20494350h
// ("PCI " in memory order); AL holds the configuration mechanisms the
// chipset supports, BX the interface version, CL the number of the last
// bus, and a 3.0 BIOS puts its protected-mode entry point in EDI (which it
// wants zero on entry). A machine without one leaves EDX as it was, so it
// is cleared first.
//
// The call is made as if the BIOS kept nothing but the registers it
// answers in. A BIOS may return from INT 1Ah with RETF 2, which keeps the
// flags of its handler: Bochs's does so with interrupts still off, and the
// BIOS tick count then stands still for the rest of the run. So the
// caller's FLAGS (interrupt and direction flags) are put back after the
// call, the carry taken before; EBP, DS and ES are saved around it, and ESI
// comes back holding the carry.
#include "hw/platform.h"

namespace {
constexpr uint32_t kPciSignature = 0x20494350;  // "PCI "
}  // namespace

bool BiosPciPresent(PciBiosAnswer& answer) {
  uint32_t eax = 0xB101;
  uint32_t ebx = 0;
  uint32_t ecx = 0;
  uint32_t edx = 0;
  uint32_t edi = 0;
  uint32_t carry;  // all ones when the BIOS set the carry
  asm volatile(
      "pushfw\n\t"
      "pushl %%ebp\n\t"
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "int $0x1a\n\t"
      "sbbl %%esi, %%esi\n\t"
      "popw %%es\n\t"
      "popw %%ds\n\t"
      "popl %%ebp\n\t"
      "popfw"
      : "+a"(eax), "+b"(ebx), "+c"(ecx), "+d"(edx), "+D"(edi), "=S"(carry)
      :
      : "memory", "cc");
  if (carry != 0 || ((eax >> 8) & 0xFF) != 0 || edx != kPciSignature) return false;
  answer.mechanisms = static_cast<uint8_t>(eax);
  answer.last_bus = static_cast<uint8_t>(ecx);
  return true;
}
