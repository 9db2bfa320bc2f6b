// PortPollByteLevel (hw/platform.h) as the back ends on real hardware run
// it, DOS and UEFI: each includes this after its inline PortInByte, so that
// the loop is the IN, the bit test, the count and the branch, inlined into
// its caller (WaitIndexLevel, hw/index_wait.cpp).
#pragma once
#include <stdint.h>

// The budget is a count of reads, not a time, and the only time-out: each
// loop holds nothing but the read, the bit test, the count and the branch,
// so that it polls as fast as the port answers. The level is chosen once,
// outside the loops, so that no compare with it enters them.
[[gnu::always_inline]] inline bool PortPollByteLevel(uint16_t port, uint8_t bit, bool set) {
  uint16_t budget = 0;
  if (set) {
    do {
      if ((PortInByte(port) & bit) != 0) return true;
    } while (--budget != 0);
  } else {
    do {
      if ((PortInByte(port) & bit) == 0) return true;
    } while (--budget != 0);
  }
  return false;
}
