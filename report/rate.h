// The spindle speed from the time of a fixed number of index pulses, in the
// 6-byte real: revolutions per minute = 200 / seconds x 60, the division
// first, each step rounded to the nearest 40-bit significand.
#pragma once
#include <stdint.h>

#include "common/real48.h"

inline constexpr int32_t kTimedRevolutions = 200;
inline constexpr int32_t kSecondsPerMinute = 60;

// (200 / seconds) x 60. Zero seconds saturates (see Real48Divide).
Real48 RotationRate(const Real48& seconds);
// The rate rounded to whole revolutions per minute, halves away from zero.
// 0 stands for "no speed": the elapsed time was zero or negative (a
// measurement across the BIOS count's midnight reset), or the rounded rate
// is outside 1..65535 (a status bit toggling far faster than any disk);
// such a rate is never wrapped into 16 bits.
uint16_t RateToRpm(const Real48& seconds);
