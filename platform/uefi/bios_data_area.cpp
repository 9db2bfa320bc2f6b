// The two things the core reads from the BIOS data area, served from
// what UEFI has in their place: the tick count at 0040:006Ch (periods of
// the program's clock, 65536 to a tick as the BIOS counts them) and the
// hard disk count at 0040:0075h (the firmware's disks). Nothing else is
// asked for.
#include "firmware_disks.h"
#include "hw/platform.h"
#include "tick_clock.h"

uint16_t BiosDataWord(uint16_t offset) {
  switch (offset) {
    case 0x6C: return static_cast<uint16_t>(TickClockPeriods() >> 16);
    case 0x6E: return static_cast<uint16_t>(TickClockPeriods() >> 32);
    case 0x74: return static_cast<uint16_t>(Disks.count << 8);
    default: return 0;
  }
}
