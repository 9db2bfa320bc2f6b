// The disk services of the BIOS, INT 13h, in real mode: AH=41h
// (installation check) and AH=48h (get drive parameters) of the enhanced
// disk drive services, and AH=08h (get drive parameters) for a disk
// without them. None reads or writes a sector.
//
// AH=41h with BX=55AAh and the drive in DL: a BIOS with the extensions for
// that drive clears the carry and answers BX=AA55h, with CX bit 0 set when
// the extended access functions (42h-44h, 47h, 48h) are there. AH=48h with
// DS:SI at a table whose first word is its size fills the table; the carry
// says it failed.
//
// As with the PCI BIOS call, the BIOS is trusted with nothing but the
// registers it answers in: EBP, DS, ES and the flags (interrupt and
// direction) are saved around each call, the carry taken before.
#include "hw/platform.h"

namespace {

constexpr uint16_t kCheckIn = 0x55AA, kCheckOut = 0xAA55;
constexpr uint16_t kExtendedAccess = 0x0001;

// One INT 13h; true when the carry came back clear.
bool Int13(uint32_t& eax, uint32_t& ebx, uint32_t& ecx, uint32_t& edx, uint32_t esi) {
  uint32_t carry;  // all ones when the BIOS set the carry
  asm volatile(
      "pushfw\n\t"
      "pushl %%ebp\n\t"
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "int $0x13\n\t"
      "sbbl %%edi, %%edi\n\t"
      "popw %%es\n\t"
      "popw %%ds\n\t"
      "popl %%ebp\n\t"
      "popfw"
      : "+a"(eax), "+b"(ebx), "+c"(ecx), "+d"(edx), "+S"(esi), "=D"(carry)
      :
      : "memory", "cc");
  return carry == 0;
}

}  // namespace

bool BiosDiskParameters(uint8_t drive, uint8_t buffer[kEddBufferBytes]) {
  uint32_t eax = 0x4100, ebx = kCheckIn, ecx = 0, edx = drive;
  if (!Int13(eax, ebx, ecx, edx, 0) || (ebx & 0xFFFF) != kCheckOut || (ecx & kExtendedAccess) == 0) {
    return false;
  }
  eax = 0x4800;
  ebx = 0;
  ecx = 0;
  edx = drive;
  // The table is on the program's stack: in a .COM program DS is SS, and
  // its near address is the offset SI needs.
  const uint32_t si = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer));
  return Int13(eax, ebx, ecx, edx, si) && ((eax >> 8) & 0xFF) == 0;
}

// AH=08h answers in CX and DH: CH the low 8 bits of the last cylinder, CL
// bits 7-6 its high 2 bits and bits 5-0 the last sector (from 1), DH the
// last head (from 0). ES:DI is set only for a floppy drive; ES is kept.
bool BiosDiskGeometrySectors(uint8_t drive, uint32_t& sectors) {
  uint32_t eax = 0x0800, ebx = 0, ecx = 0, edx = drive;
  if (!Int13(eax, ebx, ecx, edx, 0) || ((eax >> 8) & 0xFF) != 0) return false;
  const uint32_t cylinders = ((ecx >> 8) & 0xFF) + ((ecx & 0xC0) << 2) + 1;
  const uint32_t heads = ((edx >> 8) & 0xFF) + 1;
  sectors = cylinders * heads * (ecx & 0x3F);
  return sectors != 0;
}
