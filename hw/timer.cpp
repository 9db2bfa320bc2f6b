#include "hw/timer.h"

#include "hw/platform.h"

TickStamp StartStamp;
TickStamp PreviousStamp;

void TimerInit() {
  PortOutByte(kPitMode, kPitChannel0Mode2);
  PortOutByte(kPitChannel0, 0x00);  // low byte of the count...
  PortOutByte(kPitChannel0, 0x00);  // ...and the high byte: 0 means 65536
}

void TimerStart() { StartStamp = ReadTickStamp(); }

namespace {
uint64_t StampValue(const TickStamp& s) {
  return static_cast<uint64_t>(s.tick_high) << 32 | static_cast<uint32_t>(s.tick_low) << 16 |
         s.within;
}
}  // namespace

TickStamp TimerCorrectedStamp() {
  TickStamp stamp = ReadTickStamp();
  // The channel may have reloaded while the BIOS count still shows the old
  // tick (read just before the reload, or the interrupt not yet served): the
  // within-tick part then looks small although no tick was counted. When no
  // part has grown since the previous reading, credit the missing tick.
  if (stamp.within <= PreviousStamp.within && stamp.tick_low <= PreviousStamp.tick_low &&
      stamp.tick_high <= PreviousStamp.tick_high) {
    stamp.tick_low = static_cast<uint16_t>(stamp.tick_low + 1);
    if (stamp.tick_low == 0) stamp.tick_high = static_cast<uint16_t>(stamp.tick_high + 1);
  }
  PreviousStamp = stamp;
  return stamp;
}

int32_t TimerElapsedPeriods() {
  const TickStamp stamp = TimerCorrectedStamp();
  const uint64_t elapsed = StampValue(stamp) - StampValue(StartStamp);
  return static_cast<int32_t>(static_cast<uint32_t>(elapsed));
}

void ShortDelay() {
  TimerStart();
  while (TimerElapsedPeriods() < kShortDelayPeriods) {
  }
}
