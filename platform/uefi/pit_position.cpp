/*
 * Extends the 16-bit timer reading to 64 bits, the channel giving the exact remainder and the TSC
 * the whole reloads.
 */
#include "pit_position.h"

uint64_t AdvancePit(PitPosition& p, uint16_t within, uint64_t tsc, uint64_t tsc_hz) {
  if (!p.started) {
    p.started = true;
    p.periods = within;
  } else {
    const uint16_t moved = static_cast<uint16_t>(within - p.last_within);
    const uint64_t ticks = tsc - p.last_tsc;
    // periods = ticks * kPitHz / tsc_hz without overflow for gaps of hours
    const uint64_t estimate = ticks / tsc_hz * kPitHz + ticks % tsc_hz * kPitHz / tsc_hz;
    // Estimate 200000, moved 3000: (197000 + 32768) >> 16 is 3 reloads, so periods grow by 199608.
    const uint64_t reloads = estimate > moved ? (estimate - moved + 32768) >> 16 : 0;
    p.periods += (reloads << 16) + moved;
  }
  p.last_within = within;
  p.last_tsc = tsc;
  return p.periods;
}

uint64_t NextStamp(uint64_t& last, uint64_t periods) {
  last = periods > last ? periods : last + 1;
  return last;
}
