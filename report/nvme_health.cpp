// The SMART / health log of an NVMe controller (/S): the critical warning
// bit by bit and the counters, which are 128 bits wide.
#include "common/console_writer.h"
#include "messages/catalogue.h"
#include "report/item_text.h"
#include "report/nvme_sections.h"
#include "report/value_line.h"

namespace {

// Critical warning bits 0-5 have names; 6 and 7 are reserved, and a
// controller that sets one is failing all the same.
constexpr uint8_t kNamedWarningBits = 6;

constexpr NvmeField kHealthFields[] = {
    {&MsgTemperature, 1, kFieldKelvin, 0},       {&MsgAvailableSpare, 3, kFieldPercent, 1},
    {&MsgPercentageUsed, 5, kFieldPercent, 0},   {&MsgDataRead, 32, kFieldData, 0},
    {&MsgDataWritten, 48, kFieldData, 0},        {&MsgPowerCycles, 112, kFieldCounter, 0},
    {&MsgPowerOnHours, 128, kFieldCounter, 0},   {&MsgUnsafeShutdowns, 144, kFieldCounter, 0},
    {&MsgMediaErrors, 160, kFieldCounter, 0},    {&MsgErrorLogEntries, 176, kFieldCounter, 0},
};

}  // namespace

DriveHealth NvmeHealthVerdict(const uint8_t* log) { return log[0] != 0 ? kHealthFailing : kHealthPassed; }

void ReportNvmeHealth(const uint8_t* log, DriveHealth verdict) {
  Console.Put(MsgSmartHealth).Put(verdict == kHealthFailing ? MsgNvmeFailing : MsgSmartPassed).Line();
  const uint8_t warning = log[0];
  ValueLine line(MsgCriticalWarning);
  if (warning == 0) line.Item(MsgNoneOfThem);
  for (uint8_t n = 0; n < 8; ++n) {
    if ((warning >> n & 1) == 0) continue;
    if (n < kNamedWarningBits) {
      line.Item(MsgWarningNames[n]);
    } else {
      line.Item(ItemText().Put(MsgUnknownWarningBit).Decimal(n));
    }
  }
  line.Close();
  PrintNvmeFields(log, kHealthFields, sizeof kHealthFields / sizeof kHealthFields[0]);
}
