// Revolutions per minute from pulses counted over an elapsed time:
// pulses / seconds x 60 in the 6-byte real, rounded to the nearest whole
// number. A time of zero or less, or a rounded rate outside 1..65535, gives
// 0: the speed could not be measured.
#pragma once
#include <stdint.h>

#include "common/real48.h"

uint16_t RpmFromElapsedSeconds(uint16_t pulses, const Real48& seconds);
