#include "report/speed_hundredths.h"

#include "common/wide_arith.h"

namespace {
// rpm x 100 = 200 x 60 x 100 / (periods x 83809534452 x 10^-17 s)
//           = 12 x 10^5 x 10^17 / (periods x 12 x 6984127871)
//           = 10^22 / (periods x 6984127871)
constexpr uint64_t kTenToThe11 = 100000000000ull;     // 10^22 = 10^11 x 10^11
constexpr uint64_t kPeriodOddFactor = 6984127871ull;  // the PIT period in 10^-17 s, over 12
static_assert(kPeriodOddFactor * 12 == 83809534452ull, "838.09534452 ns in 10^-17 s");
static_assert(kSynchronisedRevolutions * 60ull * 100 == 12 * 100000ull, "revolutions x 60 x 100");
}  // namespace

uint64_t SpeedHundredthsOver200(int32_t periods) {
  if (periods <= 0) return 0;
  const uint64_t divisor = kPeriodOddFactor * static_cast<uint32_t>(periods);
  const WideQuotient q = DivideWide(MultiplyWide(kTenToThe11, kTenToThe11), divisor);
  // Round to nearest: up when the remainder is at least half the divisor.
  return q.quotient + (q.remainder >= divisor - q.remainder ? 1 : 0);
}
