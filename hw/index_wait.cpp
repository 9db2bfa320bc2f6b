#include "hw/index_wait.h"

#include "hw/ata.h"
#include "hw/platform.h"

// The budget is a count of reads, not a time, and the only time-out: each
// loop holds nothing but the read, the bit test, the count and the branch,
// so that it polls as fast as the port answers. The level is chosen once,
// outside the loops, so that no compare with it enters them.
// In the real-mode program the routine is noipa: neither inlined nor given a
// private calling convention by the link-time optimiser, so its port
// arrives on the stack as its argument and callers push it where the image
// check can see it. (Only GCC, which builds that program, knows noipa.)
#if defined(DRVSCOPE_DOS) && DRVSCOPE_DOS
#define INDEX_WAIT_ROUTINE [[gnu::noipa]]
#else
#define INDEX_WAIT_ROUTINE
#endif
INDEX_WAIT_ROUTINE bool WaitIndexLevel(uint16_t status_port, bool set) {
  uint16_t budget = 0;
  if (set) {
    do {
      if ((PortInByte(status_port) & kAtaStatusIdx) != 0) return true;
    } while (--budget != 0);
  } else {
    do {
      if ((PortInByte(status_port) & kAtaStatusIdx) == 0) return true;
    } while (--budget != 0);
  }
  return false;
}
