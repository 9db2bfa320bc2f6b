// Conversion of an elapsed count of PIT periods into seconds:
// periods x 838.09534452 / 1 000 000 000, the multiplication first.
// The English build works in 80-bit extended precision and rounds the
// quotient to the 6-byte real; the French build works in the 6-byte real
// throughout. Both are integer code.
#pragma once
#include <stdint.h>

#include "common/extended80.h"
#include "common/real48.h"

// 838.09534452 ns, the PIT input-clock period, in both precisions. In
// extended precision it is 0xD1861A1FE6D02E2B x 2^-54, exactly
// 838.095344519999999988169037123952875845134258270263671875; in the 6-byte
// real it is 0xD1861A1FE7 x 2^-30, exactly 838.095344520173966884613037109375.
Extended80 PitPeriodNsExtended();
Real48 PitPeriodNsReal48();

Real48 ElapsedPeriodsToSecondsExtended(int32_t periods);
Real48 ElapsedPeriodsToSecondsReal48(int32_t periods);
// The build's own precision.
Real48 ElapsedPeriodsToSeconds(int32_t periods);
