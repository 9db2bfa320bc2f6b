#include "hw/index_wait.h"

#include "hw/ata.h"
#include "hw/platform.h"

// The wait is the platform's poll of a bit (hw/platform.h): on DOS and
// UEFI the loop of IN, bit test, count and branch (hw/port_poll_loop.h),
// inlined here; the budget of 65536 reads is its only time-out.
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
  return PortPollByteLevel(status_port, kAtaStatusIdx, set);
}
