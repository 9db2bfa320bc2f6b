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
  // Each of the two stamps is corrected against a reading of the timer one
  // revolution before it: longer ago than the timer interrupt's latency and
  // less than one tick (54.9 ms: any speed above 1093 rpm), so a stamp read
  // between a PIT reload and the BIOS's count of it gets its tick back
  // (TimerCorrectedStamp). The first rising edge is only there to take the
  // start's reading; the time runs from the next one.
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
