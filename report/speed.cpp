// The speed section: the spindle's speed from 200 index pulses timed with
// the tick timer (hw/spindle.h), and under /X also from 200 whole
// revolutions timed edge to edge in the same series.
#include "common/console_writer.h"
#include "common/elapsed_seconds.h"
#include "hw/ata.h"
#include "hw/spindle.h"
#include "messages/catalogue.h"
#include "report/rate.h"
#include "report/sections.h"
#include "report/speed_hundredths.h"

namespace {
constexpr uint8_t kBackspace = 0x08;
static_assert(kTimedPulses == kTimedRevolutions, "the rate divides by the pulses counted");
static_assert(kEdgeRevolutions == kSynchronisedRevolutions, "the rate divides by the revolutions timed");
}  // namespace

SpeedFigures MeasureSpeeds(const IdeChannel& channel, bool synchronised) {
  const uint16_t status = AtaStatusPort(channel);
  IndexSeries series = {false, 0, false, 0};
  if (synchronised) {
    series = TimeIndexSeries(status);
  } else {
    series.pulses_timed = TimeIndexPulses(status, series.pulse_periods);
  }
  // The arithmetic waits until the drive has turned its last revolution:
  // none of it may come between two pulses.
  SpeedFigures figures = {0, 0};
  if (series.pulses_timed) figures.rpm = RateToRpm(ElapsedPeriodsToSeconds(series.pulse_periods));
  if (series.edges_timed) figures.hundredths = SpeedHundredthsOver200(series.edge_periods);
  return figures;
}

void ReportSpeed(const IdeChannel& channel, bool synchronised) {
  Console.Put(MsgSpeed).End();
  Console.Put(MsgEvaluating).End();
  const SpeedFigures figures = MeasureSpeeds(channel, synchronised);
  // Back over the progress text; the result is written over it.
  for (uint8_t i = 0; i < MsgEvaluating.length; ++i) Console.Char(kBackspace).End();
  if (figures.rpm == 0) {
    Console.Put(MsgSpeedNotMeasured).Line();
    return;
  }
  const Real48 one_half = Real48Divide(Real48FromInt32(1), Real48FromInt32(2));
  Console.Uint(figures.rpm).Put(MsgRpmWithin).Real(one_half, 1).Put(MsgPercentEnd).Line();
  if (synchronised) ReportMeasuredSpeed(figures.hundredths);
}

// Word 217: 1 for a device that does not rotate, 0401h-FFFEh a nominal
// rate in rpm; 0 (not reported) and the reserved values give no rate.
void ReportLinkSpeed(const IdentifyBlock& block) {
  const uint16_t rate = block.words[217];
  Console.Put(MsgSpeed).Put(MsgSpeedNotTimed);
  if (rate == 0x0001) {
    Console.Put(MsgNominalSolidState).Char(')');
  } else if (rate >= 0x0401 && rate <= 0xFFFE) {
    Console.Put(MsgNominalOpen).Uint(rate).Put(MsgRpm).Char(')');
  }
  Console.Char('.').Line();
}
