// The line of the speed timed from one rising edge of the index bit to the
// 200th rising edge after it (with /X): whole revolutions, edge to edge, so
// the time holds no part of a revolution, and the rate is worked out to a
// hundredth of an rpm in integer arithmetic.
#include "common/console_writer.h"
#include "common/decimal.h"
#include "messages/catalogue.h"
#include "report/sections.h"
#include "report/speed_hundredths.h"

namespace {

constexpr uint8_t kDecimals = 2;

// The hundredths as digits with a point before the last two, at least one
// digit before the point: 540012 -> 5400.12, 7 -> 0.07.
void PutHundredths(uint64_t hundredths) {
  char digits[20];
  const uint8_t count = FormatDecimalU64(hundredths, digits);
  const uint8_t shown = count > kDecimals ? count : kDecimals + 1;  // zeros in front
  for (uint8_t place = 0; place < shown; ++place) {
    if (place + kDecimals == shown) Console.Char('.');
    const uint8_t zeros = shown - count;
    Console.Char(place < zeros ? '0' : static_cast<uint8_t>(digits[place - zeros]));
  }
}

}  // namespace

void ReportMeasuredSpeed(uint64_t hundredths) {
  Console.Put(MsgMeasuredSpeed);
  if (hundredths == 0) {
    Console.Put(MsgEdgeSpeedNotMeasured).Line();
    return;
  }
  PutHundredths(hundredths);
  Console.Put(MsgRpmOver).Uint(kSynchronisedRevolutions).Put(MsgRevolutions).Line();
}
