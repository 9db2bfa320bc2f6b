// Spindle speed from the index pulse: bit 1 of the ATA status register is
// set once per revolution while the index mark passes the head. 200 pulses
// are counted and timed with the tick timer.
#include "common/console_writer.h"
#include "hw/ata.h"
#include "hw/platform.h"
#include "hw/timer.h"
#include "messages/catalogue.h"
#include "report/rate.h"
#include "report/sections.h"

namespace {
constexpr uint16_t kPulses = kTimedRevolutions;
constexpr uint8_t kBackspace = 0x08;
}  // namespace

// Each wait reads the status register at most 65536 times (the 16-bit budget
// runs from 0 round to 0) and does nothing else between reads: the budget is
// the only time-out, so the loop must stay as tight as the port allows.
uint16_t MeasureRotationSpeed() {
  bool failed = false;
  TimerStart();
  for (uint16_t pulse = 1; pulse <= kPulses; ++pulse) {
    bool seen = false;
    uint16_t budget = 0;
    do {
      if ((PortInByte(kAtaStatus) & kAtaStatusIdx) != 0) {
        seen = true;
        break;
      }
    } while (--budget != 0);
    if (seen) {
      seen = false;
      budget = 0;
      do {
        if ((PortInByte(kAtaStatus) & kAtaStatusIdx) == 0) {
          seen = true;
          break;
        }
      } while (--budget != 0);
    }
    if (!seen) {
      failed = true;
      break;
    }
  }
  if (failed) return 0;
  return RateToRpm(TimerElapsedSeconds());
}

void ReportSpeed() {
  Console.Put(MsgSpeed).End();
  Console.Put(MsgEvaluating).End();
  const uint16_t rpm = MeasureRotationSpeed();
  // Back over the progress text; the result is written over it.
  for (uint8_t i = 0; i < MsgEvaluating.length; ++i) Console.Char(kBackspace).End();
  if (rpm == 0) {
    Console.Put(MsgCannotMeasure).Line();
    return;
  }
  const Real48 one_half = Real48Divide(Real48FromInt32(1), Real48FromInt32(2));
  Console.Uint(rpm).Put(MsgRpmWithin).Real(one_half, 1).Put(MsgPercentEnd).Line();
}
