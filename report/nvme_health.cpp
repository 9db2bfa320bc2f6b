// The SMART / health log of an NVMe controller (/S): the critical warning
// bit by bit and the counters. The log's counters are 128 bits wide.
#include "common/console_writer.h"
#include "messages/catalogue.h"
#include "report/nvme_fields.h"
#include "report/nvme_sections.h"
#include "report/value_line.h"

namespace {

constexpr uint8_t kWarningBits = 5;

struct Counter {
  const Message* label;
  uint8_t offset;
};

// Data units are thousands of 512-byte blocks: units x 512000 bytes, also
// shown in gigabytes (10^9 bytes), in terabytes from 10000 GB on.
void PrintData(const Message& label, const uint8_t* at) {
  const U128 units = NvmeOword(at);
  ValueLine line(label);
  line.Item(CounterItem(units).Put(MsgDataUnits));
  if (units.high == 0) {
    const U128 kilobytes = MultiplyWide(units.low, 512);  // of 1000 bytes
    uint64_t figure = DivideWide(kilobytes, 1000000).quotient;
    const bool tera = figure >= 10000;
    if (tera) figure = DivideWide(kilobytes, 1000000000).quotient;
    line.Number(figure, tera ? MsgTerabytes : MsgGigabytes);
  }
  line.Close();
}

}  // namespace

ItemText CounterItem(const U128& value) {
  ItemText item;
  if (value.high != 0) return item.Put(MsgMoreThan).Decimal(~uint64_t{0});
  return item.Decimal(value.low);
}

void PutCelsius(uint16_t kelvin) {
  if (kelvin < 273) {
    Console.Char('-').Uint(273u - kelvin);
  } else {
    Console.Uint(kelvin - 273u);
  }
  Console.Put(MsgCelsius);
}

void ReportNvmeHealth(const uint8_t* log) {
  const uint8_t warning = static_cast<uint8_t>(log[0] & ((1u << kWarningBits) - 1));
  Console.Put(MsgSmartHealth).Put(warning != 0 ? MsgNvmeFailing : MsgSmartPassed).Line();
  ValueLine critical(MsgCriticalWarning);
  if (warning == 0) critical.Item(MsgNone);
  for (uint8_t n = 0; n < kWarningBits; ++n) {
    if ((warning >> n & 1) != 0) critical.Item(MsgWarningNames[n]);
  }
  critical.Close();
  const uint16_t kelvin = NvmeWord(log + 1);
  if (kelvin != 0) {
    Console.Put(MsgTemperature);
    PutCelsius(kelvin);
    Console.Line();
  }
  Console.Put(MsgAvailableSpare).Uint(log[3]).Put(MsgPercent).Put(MsgCommaBlank).Put(MsgThreshold);
  Console.Uint(log[4]).Put(MsgPercent).Line();
  Console.Put(MsgPercentageUsed).Uint(log[5]).Put(MsgPercent).Line();
  PrintData(MsgDataRead, log + 32);
  PrintData(MsgDataWritten, log + 48);
  static constexpr Counter kCounters[] = {
      {&MsgPowerCycles, 112}, {&MsgPowerOnHours, 128}, {&MsgUnsafeShutdowns, 144},
      {&MsgMediaErrors, 160}, {&MsgErrorLogEntries, 176},
  };
  for (const Counter& c : kCounters) {
    Console.Put(*c.label).Put(CounterItem(NvmeOword(log + c.offset)).text()).Line();
  }
}
