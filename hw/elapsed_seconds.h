// Conversion of an elapsed count of PIT periods into seconds:
// periods x 838.09534452 / 1 000 000 000, the multiplication first.
// The English build works in 80-bit extended precision and rounds the
// quotient to the 6-byte real; the French build works in the 6-byte real
// throughout. Both are integer code.
#pragma once
#include <stdint.h>

#include "common/real48.h"

Real48 ElapsedPeriodsToSecondsExtended(int32_t periods);
Real48 ElapsedPeriodsToSecondsReal48(int32_t periods);
// The build's own precision.
Real48 ElapsedPeriodsToSeconds(int32_t periods);
