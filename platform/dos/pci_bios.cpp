// The PCI BIOS's installation check, INT 1Ah AX=B101h, in real mode.
//
// A PCI BIOS answers with AH = 00h, the carry clear and EDX = 20494350h
// ("PCI " in memory order); AL holds the configuration mechanisms the
// chipset supports, BX the interface version, CL the number of the last
// bus, and a 3.0 BIOS puts its protected-mode entry point in EDI (which it
// wants zero on entry). A machine without one leaves EDX as it was, so it
// is cleared first.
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
  bool failed;
  asm volatile("int $0x1a"
               : "+a"(eax), "+b"(ebx), "+c"(ecx), "+d"(edx), "+D"(edi), "=@ccc"(failed)
               :
               : "memory");
  if (failed || ((eax >> 8) & 0xFF) != 0 || edx != kPciSignature) return false;
  answer.mechanisms = static_cast<uint8_t>(eax);
  answer.last_bus = static_cast<uint8_t>(ecx);
  return true;
}
