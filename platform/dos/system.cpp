// The operating-system services of the real-mode program: INT 21h calls.
//
// DOS keeps the upper halves of the 32-bit registers and the direction flag
// as they were, and none of these calls changes ES, so the compiler's
// assumptions (ES = DS, DF clear) still hold after each INT.
#include "hw/physical_memory.h"
#include "os/os_services.h"

#include <stddef.h>
#include <stdint.h>

#include "common/text.h"

extern "C" void DosBreakHandler();  // start.S: exit code 255 at once

// start.S prints MsgNeeds386 with 8086 code that reads the low word of the
// text pointer and the length byte right after the 32-bit pointer.
static_assert(sizeof(const char*) == 4 && offsetof(Message, bytes) == 0 &&
                  offsetof(Message, length) == 4,
              "start.S depends on the layout of Message");

namespace {

constexpr uint16_t kStdout = 1;
constexpr uint16_t kTailOffset = 0x80;  // command tail in the program segment prefix
constexpr uint16_t kDeviceBit = 0x80;   // IOCTL device information: handle is a device

}  // namespace

void SystemReadCommandTail(uint8_t tail[256]) {
  // The length byte and every byte after it, 256 in all, as DOS left them;
  // the parser reads only as many characters as the count. The PSP is the
  // code's segment (CS), not the data's, so DS is CS for the copy (a
  // 32-bit copy, through ESI, EDI and ECX as the compiler handed them).
  uint32_t from = kTailOffset;
  uint32_t count = 256;
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%cs\n\t"
      "popw %%ds\n\t"
      "addr32 rep movsb\n\t"
      "popw %%ds"
      : "+S"(from), "+D"(tail), "+c"(count)
      :
      : "memory");
}

bool SystemStdoutIsDevice() {
  uint16_t info;
  bool failed;
  // AX=4400h: get device information of handle BX into DX.
  asm volatile("int $0x21"
               : "=d"(info), "=@ccc"(failed)
               : "a"(static_cast<uint16_t>(0x4400)), "b"(kStdout)
               : "memory");
  if (failed) return false;  // no usable handle: treat it as a file
  return (info & kDeviceBit) != 0;
}

uint16_t SystemStdoutWrite(const uint8_t* data, uint16_t length, uint16_t* written) {
  // A write of zero bytes would truncate a file at its current position.
  if (length == 0) {
    *written = 0;
    return 0;
  }
  uint16_t result;
  bool failed;
  // AH=40h: write CX bytes from DS:DX to handle BX; AX = bytes written, or
  // the error code with the carry set.
  asm volatile("int $0x21"
               : "=a"(result), "=@ccc"(failed)
               : "a"(static_cast<uint16_t>(0x4000)), "b"(kStdout), "c"(length),
                 "d"(data)
               : "memory");
  if (failed) {
    *written = 0;
    return result;
  }
  *written = result;
  return 0;
}

void SystemStdoutPutChar(uint8_t c) {
  // One byte through handle 1, so it lands where the rest of the output
  // went, redirected or not. Nothing more can be done if it fails.
  const uint8_t byte = c;
  uint16_t ignored;
  asm volatile("int $0x21"
               : "=a"(ignored)
               : "a"(static_cast<uint16_t>(0x4000)), "b"(kStdout),
                 "c"(static_cast<uint16_t>(1)), "d"(&byte)
               : "memory", "cc");
}

void SystemInstallBreakHandler() {
  // AX=2523h: set the INT 23h vector to DS:DX. The handler is code, so DS
  // is the code's segment for the call and the data's again after it.
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%cs\n\t"
      "popw %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      :
      : "a"(static_cast<uint16_t>(0x2523)), "d"(&DosBreakHandler)
      : "memory", "cc");
}

void SystemExit(uint8_t code) {
  // However the program ends (the French build's runtime error can end it
  // in the middle of an AHCI controller's report), the A20 gate goes back
  // as it was found, as on Ctrl-Break.
  MemoryAccessEnd();
  // AH=4Ch: end the program with exit code AL.
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | code)) : "memory");
  __builtin_unreachable();
}
