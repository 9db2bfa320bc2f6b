// The report of an NVMe namespace: summary, extended block (/X), health
// (/S), each from the structures the controller returned.
#pragma once
#include <stdint.h>

#include "common/text.h"
#include "hw/nvme_identify.h"
#include "common/wide_arith.h"
#include "report/item_text.h"

// "label : 67108864 bytes (64 MB)" and an item after it when one is given.
void ReportNvmeBytes(const Message& label, uint64_t bytes, const ItemText* after);
void ReportNvmeSummary(const NvmeFindings& found, const NvmeNamespace& ns);
// `version` is the controller's VS register, shown as on the controller line.
void ReportNvmeExtended(const NvmeNamespace& ns, uint32_t version, uint8_t mpsmin_shift);
// The SMART / health log (512 bytes).
void ReportNvmeHealth(const uint8_t* log);
// "1.4", "1.3.1": a version register's major, minor and tertiary numbers.
ItemText VersionItem(uint32_t version);
// A 128-bit counter: exact while it fits 64 bits, "more than" its maximum
// beyond.
ItemText CounterItem(const U128& value);
// A temperature in kelvin, written as degrees Celsius.
void PutCelsius(uint16_t kelvin);
