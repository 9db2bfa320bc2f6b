// The SMART / health log of an NVMe controller (/S): the critical warning
// bit by bit and the counters, which are 128 bits wide.
#include "common/console_writer.h"
#include "common/decimal.h"
#include "messages/catalogue.h"
#include "report/nvme_fields.h"
#include "report/nvme_sections.h"

namespace {

constexpr uint8_t kWarningBits = 5;
constexpr uint64_t kMax64 = ~uint64_t{0};

// The decimal digits of `value` without its last `drop` ones: a division
// by a power of ten that needs no division.
void PutDroppingDigits(uint64_t value, uint8_t drop) {
  char digits[20];
  const uint8_t count = FormatDecimalU64(value, digits);
  if (count <= drop) Console.Char('0');
  for (uint8_t i = 0; i + drop < count; ++i) Console.Char(static_cast<uint8_t>(digits[i]));
}

// Data units are thousands of 512-byte blocks, units x 512000 bytes:
// "6 GB (12345678 x 512000 bytes)", in terabytes from 10000 GB on.
void PutDataUnits(const uint8_t* at) {
  const U128 units = NvmeOword(at);
  if (units.high == 0 && (units.low >> 55) == 0) {
    const uint64_t kilobytes = units.low << 9;  // of 1000 bytes
    const bool tera = kilobytes >= 10000000000ull;  // 10000 GB
    PutDroppingDigits(kilobytes, tera ? 9 : 6);
    Console.Put(tera ? MsgTerabytes : MsgGigabytes).Char(' ');
  }
  Console.Char('(');
  PutNvmeCounter(at);
  Console.Put(MsgDataUnits);
}

// The lines after the warning, by kind.
enum RowKind : uint8_t { kRowKelvin, kRowSpare, kRowPercent, kRowData, kRowCounter };
struct Row {
  const Message* label;
  uint8_t offset;
  RowKind kind;
};

constexpr Row kRows[] = {
    {&MsgTemperature, 1, kRowKelvin},      {&MsgAvailableSpare, 3, kRowSpare},
    {&MsgPercentageUsed, 5, kRowPercent},  {&MsgDataRead, 32, kRowData},
    {&MsgDataWritten, 48, kRowData},       {&MsgPowerCycles, 112, kRowCounter},
    {&MsgPowerOnHours, 128, kRowCounter},  {&MsgUnsafeShutdowns, 144, kRowCounter},
    {&MsgMediaErrors, 160, kRowCounter},   {&MsgErrorLogEntries, 176, kRowCounter},
};

}  // namespace

void PutNvmeCounter(const uint8_t* at) {
  const U128 value = NvmeOword(at);
  if (value.high != 0) Console.Put(MsgMoreThan);
  Console.Uint64(value.high != 0 ? kMax64 : value.low);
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
  PrintNamedBits(MsgCriticalWarning, warning, kWarningBits, MsgWarningNames, false);
  for (const Row& row : kRows) {
    const uint8_t* at = log + row.offset;
    const uint16_t kelvin = NvmeWord(at);
    if (row.kind == kRowKelvin && kelvin == 0) continue;  // not reported
    Console.Put(*row.label);
    switch (row.kind) {
      case kRowKelvin:
        PutCelsius(kelvin);
        break;
      case kRowSpare:
        Console.Uint(at[0]).Put(MsgPercent).Put(MsgCommaBlank).Put(MsgThreshold).Uint(at[1]).Put(MsgPercent);
        break;
      case kRowPercent:
        Console.Uint(at[0]).Put(MsgPercent);
        break;
      case kRowData:
        PutDataUnits(at);
        break;
      case kRowCounter:
        PutNvmeCounter(at);
        break;
    }
    Console.Line();
  }
}
