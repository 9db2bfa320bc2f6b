// The spindle speed from the exact time of whole revolutions, in hundredths
// of a revolution per minute, in integer arithmetic.
//
// rpm = revolutions x 60 / (periods x 838.09534452 ns). For 200 revolutions
// this is rpm x 100 = 10^22 / (6984127871 x periods): a 74-bit dividend over
// a divisor below 2^64 for any positive 32-bit count, so the 128-bit
// product and the shift-and-subtract division of common/wide_arith.h do it
// exactly, with no floating point and no 64-bit division routine.
#pragma once
#include <stdint.h>

inline constexpr uint16_t kSynchronisedRevolutions = 200;

// 200 revolutions timed at `periods` PIT periods, in hundredths of an rpm,
// rounded to nearest (a half upwards). 0 when the count is 0 or negative: a
// time that ran backwards, as the BIOS count does at midnight.
uint64_t SpeedHundredthsOver200(int32_t periods);
