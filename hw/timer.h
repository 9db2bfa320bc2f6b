// Fine-grained time from PIT channel 0 and the BIOS tick count.
//
// The BIOS counts the interrupts of PIT channel 0 (18.2065 a second); the
// channel's own down-counter, latched and read back, tells how far the
// current tick has run. Joined they make a TickStamp counted in periods of
// the PIT input clock, 838.09534452 ns each.
#pragma once
#include <stdint.h>

#include "hw/platform.h"  // TickStamp, ReadTickStamp

inline constexpr uint16_t kPitChannel0 = 0x40;
inline constexpr uint16_t kPitMode = 0x43;
inline constexpr uint8_t kPitChannel0Mode2 = 0x34;  // channel 0, lo/hi byte, mode 2, binary
inline constexpr uint8_t kPitLatchChannel0 = 0x04;  // counter-latch command
inline constexpr uint16_t kBiosTickLow = 0x006C;
inline constexpr uint16_t kBiosTickHigh = 0x006E;
inline constexpr int32_t kShortDelayPeriods = 10000;  // about 8.38 ms

extern TickStamp StartStamp;
extern TickStamp PreviousStamp;

// Puts channel 0 in mode 2 with the full count of 65536.
void TimerInit();
// Reads the start stamp every later elapsed-time query measures from.
void TimerStart();
// Periods since TimerStart, corrected for a tick the BIOS has not counted
// yet (TimerCorrectedStamp).
int32_t TimerElapsedPeriods();
// A stamp read now and corrected against PreviousStamp, which it replaces:
// when no part has grown since that reading, the BIOS has not yet counted a
// tick the channel has run, and the tick is credited. The correction is
// right when the previous reading is less than one tick (54.9 ms) older and
// older than the timer interrupt's latency.
TickStamp TimerCorrectedStamp();
// Busy wait of 10000 periods; restarts the timer.
void ShortDelay();
