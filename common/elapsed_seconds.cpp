#include "common/elapsed_seconds.h"

#include "common/build_variant.h"
#include "common/real48_parts.h"

namespace {

constexpr int32_t kNanosecondsPerSecond = 1000000000;

// The period rounded to each precision (see the header for the exact
// values): the nearest 64-bit significand with exponent 2^9, and the nearest
// 40-bit significand with the same exponent.
constexpr uint64_t kPeriodSignificand64 = 0xD1861A1FE6D02E2Bull;
constexpr uint16_t kPeriodExponent80 = kExtendedExponentBias + 9;
constexpr uint64_t kPeriodSignificand40 = 0xD1861A1FE7ull;
constexpr int32_t kPeriodScale40 = 9 - 39;

}  // namespace

Extended80 PitPeriodNsExtended() { return Extended80{kPeriodSignificand64, kPeriodExponent80}; }

Real48 PitPeriodNsReal48() { return Real48FromScaled(false, kPeriodScale40, kPeriodSignificand40); }

Real48 ElapsedPeriodsToSecondsExtended(int32_t periods) {
  const Extended80 nanoseconds =
      Extended80Multiply(Extended80FromInt32(periods), PitPeriodNsExtended());
  const Extended80 seconds =
      Extended80Divide(nanoseconds, Extended80FromInt32(kNanosecondsPerSecond));
  return Extended80ToReal48(seconds);
}

Real48 ElapsedPeriodsToSecondsReal48(int32_t periods) {
  const Real48 nanoseconds = Real48Multiply(Real48FromInt32(periods), PitPeriodNsReal48());
  return Real48Divide(nanoseconds, Real48FromInt32(kNanosecondsPerSecond));
}

Real48 ElapsedPeriodsToSeconds(int32_t periods) {
  return kElapsedInExtendedPrecision ? ElapsedPeriodsToSecondsExtended(periods)
                                     : ElapsedPeriodsToSecondsReal48(periods);
}
