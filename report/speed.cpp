// Spindle speed from the index pulse: bit 1 of the ATA status register is
// set once per revolution while the index mark passes the head. 200 pulses
// are counted and timed with the tick timer.
#include "common/console_writer.h"
#include "hw/ata.h"
#include "hw/index_wait.h"
#include "hw/timer.h"
#include "messages/catalogue.h"
#include "report/rate.h"
#include "report/sections.h"

namespace {
constexpr uint16_t kPulses = kTimedRevolutions;
constexpr uint8_t kBackspace = 0x08;
}  // namespace

uint16_t MeasureRotationSpeed(const IdeChannel& channel) {
  const uint16_t status = AtaStatusPort(channel);
  TimerStart();
  for (uint16_t pulse = 1; pulse <= kPulses; ++pulse) {
    // The pulse is counted when the bit has been seen set and then clear.
    if (!WaitIndexLevel(status, true) || !WaitIndexLevel(status, false)) return 0;
  }
  return RateToRpm(TimerElapsedSeconds());
}

void ReportSpeed(const IdeChannel& channel, bool synchronised) {
  Console.Put(MsgSpeed).End();
  Console.Put(MsgEvaluating).End();
  const uint16_t rpm = MeasureRotationSpeed(channel);
  // Back over the progress text; the result is written over it.
  for (uint8_t i = 0; i < MsgEvaluating.length; ++i) Console.Char(kBackspace).End();
  if (rpm == 0) {
    Console.Put(MsgCannotMeasure).Line();
    return;
  }
  const Real48 one_half = Real48Divide(Real48FromInt32(1), Real48FromInt32(2));
  Console.Uint(rpm).Put(MsgRpmWithin).Real(one_half, 1).Put(MsgPercentEnd).Line();
  if (synchronised) ReportMeasuredSpeed(channel);
}
