// A count of PIT periods (1193182 Hz) that runs on where a BIOS's tick
// count would stand. Nothing under UEFI counts the timer's interrupts (the
// firmware ticks on the local APIC timer and masks the 8259), so the
// reloads of channel 0 are counted here instead: between two readings the
// channel's count moved by some periods modulo 65536, and the TSC, whose
// rate is measured once, says how many whole reloads lie in between.
#pragma once
#include <stdint.h>

struct PitPosition {
  uint64_t periods;  // since the first reading, plus that reading's place in its reload
  uint16_t last_within;
  uint64_t last_tsc;
  bool started;
};

inline constexpr uint64_t kPitHz = 1193182;

// One reading: `within` is how far the channel has counted into its
// current reload (65536 less the latched count), `tsc` the time stamp
// counter read with it, `tsc_hz` its rate. Returns the new position. The
// TSC's estimate only has to be right to within half a reload (27 ms): it
// picks the number of whole reloads, the channel gives the rest exactly.
uint64_t AdvancePit(PitPosition& p, uint16_t within, uint64_t tsc, uint64_t tsc_hz);

// A clock's readings as stamps that always move forward: a reading equal
// to the one before (two within one period of 838 ns, or the TSC's
// estimate a reload short) comes out one period later. The timer's
// correction (hw/timer.h) takes a stamp that has not grown for a tick the
// BIOS has not counted yet; this clock misses none.
uint64_t NextStamp(uint64_t& last, uint64_t periods);
