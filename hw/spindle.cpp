#include "hw/spindle.h"

#include "hw/index_wait.h"
#include "hw/timer.h"

namespace {

// The first pulse may already be under the head at the first read, so its
// rising edge is not seen; that of every later one is.
constexpr uint16_t kFirstEdgePulse = 2;
constexpr uint16_t kLastEdgePulse = kFirstEdgePulse + kEdgeRevolutions;
static_assert(kLastEdgePulse == kTimedPulses + 2, "the time ends two pulses after the count");

// The PIT periods of the revolutions timed so far, from the channel's
// count read at each of their edges.
struct EdgeClock {
  uint16_t last;  // periods into the PIT's cycle at the latest edge
  uint32_t periods;

  // One more edge, less than a cycle after the last: the step between the
  // two positions in the cycle, taken modulo 65536, is the time between.
  void Step() {
    const uint16_t now = ReadTickStamp().within;
    periods += static_cast<uint16_t>(now - last);
    last = now;
  }
};

}  // namespace

bool TimeIndexPulses(uint16_t status_port, int32_t& periods) {
  TimerStart();
  for (uint16_t pulse = 1; pulse <= kTimedPulses; ++pulse) {
    // The pulse is counted when the bit has been seen set and then clear.
    if (!WaitIndexLevel(status_port, true) || !WaitIndexLevel(status_port, false)) return false;
  }
  periods = TimerElapsedPeriods();
  return true;
}

IndexSeries TimeIndexSeries(uint16_t status_port) {
  IndexSeries series = {false, 0, false, 0};
  EdgeClock edges = {0, 0};
  // Pulses 1 to 200 are counted and timed as in TimeIndexPulses. The
  // channel's count is read right after a rising edge has been seen,
  // between the two waits of a pulse: three port accesses while the mark
  // is under the head, and the next pulse is a revolution away. A pulse
  // narrower than that is over by the next read, which sees it clear.
  //
  // Pulse 201: the bit was seen clear at the end of pulse 200, but the
  // elapsed-time read since may have run into the next pulse, so only its
  // set is awaited; its reading need not be at the edge, as only the first
  // and the last are ends of the time. Pulse 202 is awaited from clear, and
  // its rising edge ends the time.
  TimerStart();
  for (uint16_t pulse = 1; pulse <= kLastEdgePulse; ++pulse) {
    if (pulse == kLastEdgePulse && !WaitIndexLevel(status_port, false)) return series;
    if (!WaitIndexLevel(status_port, true)) return series;
    if (pulse >= kFirstEdgePulse) edges.Step();
    if (pulse == kFirstEdgePulse) edges.periods = 0;  // the time starts here
    if (pulse > kTimedPulses) continue;
    if (!WaitIndexLevel(status_port, false)) return series;
    if (pulse == kTimedPulses) {
      series.pulse_periods = TimerElapsedPeriods();
      series.pulses_timed = true;
    }
  }
  series.edge_periods = static_cast<int32_t>(edges.periods);
  series.edges_timed = true;
  return series;
}
