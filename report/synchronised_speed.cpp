// The speed timed from one rising edge of the index bit to the 200th rising
// edge after it (with /X): whole revolutions, edge to edge, so the time
// holds no part of a revolution, and the rate is worked out to a hundredth
// of an rpm in integer arithmetic.
#include "common/console_writer.h"
#include "common/decimal.h"
#include "hw/ata.h"
#include "hw/index_wait.h"
#include "hw/timer.h"
#include "messages/catalogue.h"
#include "report/sections.h"
#include "report/speed_hundredths.h"

namespace {

constexpr uint8_t kDecimals = 2;

// The bit seen clear, then set: the index mark has just reached the head.
// Both waits are bounded by their read budget.
bool WaitRisingEdge(uint16_t status) {
  return WaitIndexLevel(status, false) && WaitIndexLevel(status, true);
}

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

uint64_t MeasureSynchronisedSpeed(const IdeChannel& channel) {
  const uint16_t status = AtaStatusPort(channel);
  // Each stamp is corrected against a reading taken one revolution before
  // it: well past the timer interrupt's latency and well within one tick,
  // so a stamp read between a reload and the BIOS's count of it gets its
  // tick back (TimerCorrectedStamp). A first edge gives the start stamp
  // that reading; then the timed edge.
  if (!WaitRisingEdge(status)) return 0;
  TimerCorrectedStamp();
  if (!WaitRisingEdge(status)) return 0;
  TimerStartCorrected();
  for (uint16_t edge = 1; edge <= kSynchronisedRevolutions; ++edge) {
    if (edge == kSynchronisedRevolutions) TimerCorrectedStamp();
    if (!WaitRisingEdge(status)) return 0;
  }
  return SpeedHundredthsOver200(TimerElapsedPeriods());
}

void ReportMeasuredSpeed(const IdeChannel& channel) {
  // The label stands on the screen while the drive turns 200 times.
  Console.Put(MsgMeasuredSpeed).End();
  const uint64_t hundredths = MeasureSynchronisedSpeed(channel);
  if (hundredths == 0) {
    Console.Put(MsgMeasureFailed).Line();
    return;
  }
  PutHundredths(hundredths);
  Console.Put(MsgRpmOver).Uint(kSynchronisedRevolutions).Put(MsgRevolutions).Line();
}
