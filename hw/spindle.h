// The spindle's speed timed from its index pulse: bit 1 (IDX) of the ATA
// status register is set once per revolution while the index mark passes
// the head. These routines count the pulses and read the tick timer; what
// the times mean in revolutions per minute is worked out by the caller.
#pragma once
#include <stdint.h>

// Pulses the speed section counts, and revolutions the edge-to-edge time
// spans.
inline constexpr uint16_t kTimedPulses = 200;
inline constexpr uint16_t kEdgeRevolutions = 200;

// The speed section's timing: TimerStart, then 200 pulses, each seen set and
// then clear, then the periods elapsed since the start. The start falls
// anywhere in the first revolution; the time ends when the 200th pulse has
// been seen clear. False, with `periods` untouched, as soon as a wait runs
// out of its read budget.
bool TimeIndexPulses(uint16_t status_port, int32_t& periods);

// What one series of revolutions gave under /X.
struct IndexSeries {
  bool pulses_timed;     // the 200 pulses of TimeIndexPulses were seen...
  int32_t pulse_periods; // ...in this time, measured exactly as there
  bool edges_timed;      // 200 whole revolutions were timed edge to edge...
  int32_t edge_periods;  // ...in this time
};

// The same 200 pulses, timed the same way, and inside the same series the
// time of 200 whole revolutions from the rising edge of pulse 2 to that of
// pulse 202, two revolutions after the 200th pulse. The drive turns at most
// 203 times.
//
// The edge-to-edge time comes from PIT channel 0 alone: its count is read
// at every rising edge, and as long as the spindle turns faster than once
// a tick (1093 rpm) no two readings are a whole cycle of 65536 periods
// apart, so the sum of the 16-bit steps between them is the exact time. The
// BIOS tick count does not enter it: a timer interrupt served late, or the
// count set back at midnight, cannot put it a tick out.
IndexSeries TimeIndexSeries(uint16_t status_port);
