// The SMART / health log of an NVMe controller (/S): the critical warning
// bit by bit and the counters, which are 128 bits wide.
#include "common/build_variant.h"
#include "common/console_writer.h"
#include "messages/catalogue.h"
#include "report/item_text.h"
#include "report/nvme_fields.h"
#include "report/nvme_sections.h"
#include "report/value_line.h"

namespace {

// Critical warning bits 0-5 have names; 6 and 7 are reserved, and a
// controller that sets one is failing all the same.
constexpr uint8_t kNamedWarningBits = 6;

// The log's fields in its own order, as smartctl -x and nvme smart-log
// show them; the warning and critical temperature times are minutes.
constexpr NvmeField kHealthFields[] = {
    {&MsgTemperature, offsetof(NvmeHealthLog, temperature), kFieldKelvin, 0},        {&MsgAvailableSpare, offsetof(NvmeHealthLog, available_spare), kFieldPercent, 1},
    {&MsgPercentageUsed, offsetof(NvmeHealthLog, percentage_used), kFieldPercent, 0},    {&MsgDataRead, offsetof(NvmeHealthLog, data_units_read), kFieldData, 0},
    {&MsgDataWritten, offsetof(NvmeHealthLog, data_units_written), kFieldData, 0},         {&MsgHostReads, offsetof(NvmeHealthLog, host_reads), kFieldCounter, 0},
    {&MsgHostWrites, offsetof(NvmeHealthLog, host_writes), kFieldCounter, 0},       {&MsgBusyTime, offsetof(NvmeHealthLog, busy_minutes), kFieldCounter, 1},
    {&MsgPowerCycles, offsetof(NvmeHealthLog, power_cycles), kFieldCounter, 0},     {&MsgPowerOnHours, offsetof(NvmeHealthLog, power_on_hours), kFieldCounter, 0},
    {&MsgUnsafeShutdowns, offsetof(NvmeHealthLog, unsafe_shutdowns), kFieldCounter, 0}, {&MsgMediaErrors, offsetof(NvmeHealthLog, media_errors), kFieldCounter, 0},
    {&MsgErrorLogEntries, offsetof(NvmeHealthLog, error_log_entries), kFieldCounter, 0}, {&MsgWarningTempTime, offsetof(NvmeHealthLog, warning_temp_minutes), kFieldDword, 1},
    {&MsgCriticalTempTime, offsetof(NvmeHealthLog, critical_temp_minutes), kFieldDword, 1},
};
// Temperature sensors 1-8 (kelvin, 0: not reported) from here; then the
// thermal management temperatures' transition counts and total times (s).
constexpr uint16_t kSensors = offsetof(NvmeHealthLog, temp_sensors);
constexpr uint16_t kThermalCounts = offsetof(NvmeHealthLog, thermal_counts);
constexpr uint16_t kThermalTimes = offsetof(NvmeHealthLog, thermal_seconds);

}  // namespace

DriveHealth NvmeHealthVerdict(const uint8_t* log) { return log[offsetof(NvmeHealthLog, critical_warning)] != 0 ? kHealthFailing : kHealthPassed; }

void ReportNvmeHealth(const uint8_t* log, DriveHealth verdict) {
  Console.Put(MsgSmartHealth).Put(verdict == kHealthFailing ? MsgNvmeFailing : MsgSmartPassed).Line();
  const uint8_t warning = log[offsetof(NvmeHealthLog, critical_warning)];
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
  for (uint8_t n = 0; n < (kUefiProgram ? 0 : 8); ++n) {  // not in the UEFI programs (64 KiB)
    const uint16_t kelvin = LeWord(log + kSensors + 2 * n);
    if (kelvin == 0) continue;
    Console.Put(MsgSensor).Uint(n + 1u).Put(MsgSensorColon);
    PutCelsius(kelvin);
    Console.Line();
  }
  // A thermal management temperature the controller never throttled at
  // shows no line. (Not in the UEFI programs, which must stay within 64
  // KiB.)
  for (uint8_t n = 0; n < (kUefiProgram ? 0 : 2); ++n) {
    const uint32_t count = LeDword(log + kThermalCounts + 4 * n);
    const uint32_t seconds = LeDword(log + kThermalTimes + 4 * n);
    if (count == 0 && seconds == 0) continue;
    Console.Put(MsgThermal).Uint(n + 1u).Put(MsgSensorColon).Uint(count).Put(MsgTransitions).Uint(seconds);
    Console.Put(MsgSeconds).Line();
  }
}
