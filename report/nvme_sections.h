// The report of an NVMe namespace: summary, extended block (/X), health
// (/S), each from the structures the controller returned.
#pragma once
#include <stdint.h>

#include "common/text.h"
#include "hw/nvme_identify.h"
#include "report/drive_list.h"

void ReportNvmeSummary(const NvmeFindings& found, const NvmeNamespace& ns);
// `version` is the controller's VS register, shown as on the controller line.
void ReportNvmeExtended(const NvmeNamespace& ns, uint32_t version, uint8_t mpsmin_shift);
// The verdict of the SMART / health log (512 bytes): failing when any bit
// of the critical warning is set. Decided once per controller; the drive
// records, the report and the exit code all read that one value.
DriveHealth NvmeHealthVerdict(const uint8_t* log);
// A completion's status field in words: "invalid field in command
// (generic status 02h)", or the type and code alone for one not named.
void PutNvmeStatus(uint16_t status);
// The line of the last command that failed (found.failed_status not 0):
// "  Get Log Page 02h failed: invalid log page (command specific status 09h)."
void ReportNvmeFailure(const NvmeFindings& found);
// The health log's lines, its verdict first.
void ReportNvmeHealth(const uint8_t* log, DriveHealth verdict);

// How a field of a table line shows.
enum NvmeFieldKind : uint8_t {
  kFieldText,     // ASCII, `arg` bytes
  kFieldWord,     // 16 bits, decimal
  kFieldPercent,  // a byte, " %"; with `arg`, the next byte as its threshold
  kFieldKelvin,   // 16 bits, shown in degrees Celsius; left out when 0
  kFieldCounter,  // 128 bits (PutNvmeCounter); with `arg`, in minutes
  kFieldDword,    // 32 bits, decimal; with `arg`, in minutes
  kFieldData,     // 128 bits of data units of 512000 bytes
  kFieldVendor,   // PCI vendor, then subsystem vendor: two words
  kFieldOui,      // three bytes, the most significant last
  kFieldBytes,    // 128 bits, a byte count; left out when 0
};
struct NvmeField {
  const Message* label;
  uint16_t offset;
  NvmeFieldKind kind;
  uint8_t arg;
};
// One line per field, the fields at their offsets from `base`.
void PrintNvmeFields(const uint8_t* base, const NvmeField* fields, uint8_t count);

// "1.4", "1.3.1": a version register's major, minor and tertiary numbers.
void PutNvmeVersion(uint32_t version);
// A 128-bit little-endian counter: exact while it fits 64 bits, "more
// than" the 64-bit maximum beyond, never a wrapped number.
void PutNvmeCounter(const uint8_t* at);
// A temperature in kelvin, written as degrees Celsius.
void PutCelsius(uint16_t kelvin);
// "67108864 bytes (67.1 MB)": the size in decimal units beside the bytes.
void PutNvmeBytes(uint64_t bytes);
// A byte count in decimal units, three significant digits: "6.32 TB".
void PutDecimalSize(uint64_t bytes);
// The names of the bits set in `bits` (bit n: names[n]), then names[count]
// when `extra`; "none" when there is nothing to name.
void PrintNamedBits(const Message& label, uint16_t bits, uint8_t count, const Message* names, bool extra);
