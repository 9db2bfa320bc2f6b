// The SMART / health log of an NVMe controller (/S): the critical warning
// bit by bit and the counters, which are 128 bits wide.
#include "common/console_writer.h"
#include "messages/catalogue.h"
#include "report/nvme_sections.h"

namespace {

constexpr uint8_t kWarningBits = 5;

constexpr NvmeField kHealthFields[] = {
    {&MsgTemperature, 1, kFieldKelvin, 0},       {&MsgAvailableSpare, 3, kFieldPercent, 1},
    {&MsgPercentageUsed, 5, kFieldPercent, 0},   {&MsgDataRead, 32, kFieldData, 0},
    {&MsgDataWritten, 48, kFieldData, 0},        {&MsgPowerCycles, 112, kFieldCounter, 0},
    {&MsgPowerOnHours, 128, kFieldCounter, 0},   {&MsgUnsafeShutdowns, 144, kFieldCounter, 0},
    {&MsgMediaErrors, 160, kFieldCounter, 0},    {&MsgErrorLogEntries, 176, kFieldCounter, 0},
};

}  // namespace

void ReportNvmeHealth(const uint8_t* log) {
  const uint8_t warning = static_cast<uint8_t>(log[0] & ((1u << kWarningBits) - 1));
  Console.Put(MsgSmartHealth).Put(warning != 0 ? MsgNvmeFailing : MsgSmartPassed).Line();
  PrintNamedBits(MsgCriticalWarning, warning, kWarningBits, MsgWarningNames, false);
  PrintNvmeFields(log, kHealthFields, sizeof kHealthFields / sizeof kHealthFields[0]);
}
