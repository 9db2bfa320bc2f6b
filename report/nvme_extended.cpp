// The extended block of an NVMe namespace (/X): what Identify Controller
// says of the controller, then the namespace's LBA formats. A line whose
// subject the controller does not report is left out.
#include "common/console_writer.h"
#include "messages/catalogue.h"
#include "report/nvme_fields.h"
#include "report/nvme_sections.h"
#include "report/value_line.h"

namespace {

// Identify Controller offsets.
constexpr uint16_t kMdts = offsetof(NvmeIdentifyController, mdts);
constexpr uint16_t kOacs = offsetof(NvmeIdentifyController, oacs);
constexpr uint16_t kWctemp = offsetof(NvmeIdentifyController, wctemp);
constexpr uint16_t kCctemp = offsetof(NvmeIdentifyController, cctemp);
constexpr uint16_t kSanicap = offsetof(NvmeIdentifyController, sanicap);
constexpr uint16_t kOncs = offsetof(NvmeIdentifyController, oncs);
constexpr uint16_t kVwc = offsetof(NvmeIdentifyController, vwc);
constexpr uint8_t kAdminBits = 10;  // OACS bits 0-9; the name after them is sanitize's
constexpr uint8_t kNvmBits = 9;

constexpr NvmeField kIdentityFields[] = {
    {&MsgControllerId, offsetof(NvmeIdentifyController, cntlid), kFieldWord, 0},
    {&MsgIeeeOui, offsetof(NvmeIdentifyController, ieee), kFieldOui, 0},
    {&MsgPciVendor, offsetof(NvmeIdentifyController, vid), kFieldVendor, 0},
};
// TNVMCAP and UNVMCAP.
constexpr NvmeField kCapacityFields[] = {
    {&MsgTotalCapacity, offsetof(NvmeIdentifyController, tnvmcap), kFieldBytes, 0},
    {&MsgUnallocated, offsetof(NvmeIdentifyController, unvmcap), kFieldBytes, 0},
};

// WCTEMP and CCTEMP in kelvin, each left out when 0.
void PutLimit(const Message& which, uint16_t offset, bool after) {
  const uint16_t kelvin = LeWord(NvmeControllerData + offset);
  if (kelvin == 0) return;
  if (after) Console.Put(MsgCommaBlank);
  Console.Put(which);
  PutCelsius(kelvin);
}

}  // namespace

void PutNvmeVersion(uint32_t version) {
  Console.Uint(version >> 16).Char('.').Uint((version >> 8) & 0xFF);
  if ((version & 0xFF) != 0) Console.Char('.').Uint(version & 0xFF);
}

void PrintNamedBits(const Message& label, uint16_t bits, uint8_t count, const Message* names, bool extra) {
  ValueLine line(label);
  if (bits == 0 && !extra) line.Item(MsgNoneOfThem);
  for (uint8_t n = 0; n < count; ++n) {
    if ((bits >> n & 1) != 0) line.Item(names[n]);
  }
  if (extra) line.Item(names[count]);
  line.Close();
}

void ReportNvmeExtended(const NvmeNamespace& ns, uint32_t version, uint8_t mpsmin_shift) {
  // Taken here, not at namespace scope: the reference is another file's,
  // so a pointer initialised from it would need a constructor.
  const uint8_t* const id = NvmeControllerData;
  Console.Put(MsgNvmeVersion);
  PutNvmeVersion(version);
  Console.Line();
  PrintNvmeFields(id, kIdentityFields, 3);
  // MDTS: a power of two in units of the smallest memory page; 0: no
  // limit. Beyond 2^40 bytes it cannot be meant: the line is left out.
  const uint8_t mdts = id[kMdts];
  if (mdts + mpsmin_shift <= 40) {
    Console.Put(MsgMaxTransfer);
    if (mdts == 0) {
      Console.Put(MsgNoLimit);
    } else {
      Console.Uint64(uint64_t{1} << (mdts + mpsmin_shift - 10)).Put(MsgKilobytes);
    }
    Console.Line();
  }
  PrintNamedBits(MsgAdminCommands, LeWord(id + kOacs) & ((1u << kAdminBits) - 1), kAdminBits,
                 MsgAdminCommandNames, (id[kSanicap] & 7) != 0);
  PrintNamedBits(MsgNvmCommands, LeWord(id + kOncs) & ((1u << kNvmBits) - 1), kNvmBits,
                 MsgNvmCommandNames, false);
  Console.Put(MsgWriteCache).Put((id[kVwc] & 1) != 0 ? MsgVolatile : MsgNone).Line();
  const bool warning = LeWord(id + kWctemp) != 0;
  if (warning || LeWord(id + kCctemp) != 0) {
    Console.Put(MsgTemperatureLimits);
    PutLimit(MsgWarningAt, kWctemp, false);
    PutLimit(MsgCriticalAt, kCctemp, warning);
    Console.Line();
  }
  PrintNvmeFields(id, kCapacityFields, 2);
  // Each format: data bytes + metadata bytes, relative performance.
  ValueLine formats(MsgLbaFormats);
  for (uint8_t i = 0; i < ns.formats && i < kNvmeMaxFormats; ++i) {
    const uint32_t f = ns.format[i];
    const uint8_t shift = NvmeFormatShift(f);
    ItemText item;
    // A size the structure cannot mean (below 512 bytes, or beyond 32
    // bits) shows as its power of two.
    if (shift >= 9 && shift < 32) {
      item.Decimal(uint32_t{1} << shift);
    } else {
      item.Put(MsgPowerOfTwo).Decimal(shift);
    }
    item.Put(MsgPlus).Decimal(f & 0xFFFF);
    item.Put(MsgPerformance[(f >> 24) & 3]);
    if (i == ns.current) item.Put(MsgInUse);
    formats.Item(item);
  }
  formats.Close();
}
