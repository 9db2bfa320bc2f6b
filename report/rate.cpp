#include "report/rate.h"

namespace {
constexpr int32_t kLargestRpm = 65535;
}

Real48 RotationRate(const Real48& seconds) {
  const Real48 per_second = Real48Divide(Real48FromInt32(kTimedRevolutions), seconds);
  return Real48Multiply(per_second, Real48FromInt32(kSecondsPerMinute));
}

uint16_t RateToRpm(const Real48& seconds) {
  if (Real48IsZero(seconds) || Real48IsNegative(seconds)) return 0;
  const int32_t rpm = Real48Round(RotationRate(seconds));
  if (rpm < 1 || rpm > kLargestRpm) return 0;
  return static_cast<uint16_t>(rpm);
}
