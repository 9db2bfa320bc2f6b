// The time stamp of a back end on a BIOS (DOS, and the simulated PC that
// models one): the BIOS's tick count at 0040:006Ch and the count of PIT
// channel 0, latched, which tells how far the current tick has run.
#include "hw/platform.h"
#include "hw/timer.h"

TickStamp ReadTickStamp() {
  // The timer interrupt is kept out while the two words of the tick count
  // are read: a carry from the low word into the high word between the two
  // reads would put the stamp an hour ahead. The latch follows at once.
  const uint16_t interrupts = InterruptsDisable();
  TickStamp stamp;
  stamp.tick_low = BiosDataWord(kBiosTickLow);
  stamp.tick_high = BiosDataWord(kBiosTickHigh);
  PortOutByte(kPitMode, kPitLatchChannel0);
  const uint8_t lo = PortInByte(kPitChannel0);
  const uint8_t hi = PortInByte(kPitChannel0);
  InterruptsRestore(interrupts);
  const uint16_t count = static_cast<uint16_t>(hi << 8 | lo);
  // The counter runs down from 65536 (read as 0) to 1.
  stamp.within = static_cast<uint16_t>(0u - count);
  return stamp;
}
