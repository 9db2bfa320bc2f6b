// The time stamp under UEFI: nothing counts BIOS ticks there, so the whole
// stamp comes from the program's own clock, in the same units: 65536 PIT
// periods to a tick, as the DOS program's BIOS ticks and latched count.
#include "hw/platform.h"
#include "pit_position.h"
#include "tick_clock.h"

namespace {
uint64_t last_stamp;
}

TickStamp ReadTickStamp() {
  const uint64_t stamp = NextStamp(last_stamp, TickClockPeriods());
  return TickStamp{static_cast<uint16_t>(stamp >> 32), static_cast<uint16_t>(stamp >> 16),
                   static_cast<uint16_t>(stamp)};
}
