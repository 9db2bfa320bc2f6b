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
constexpr uint16_t kVid = 0, kSsvid = 2, kOui = 73, kMdts = 77, kCntlid = 78, kOacs = 256;
constexpr uint16_t kWctemp = 266, kCctemp = 268, kTnvmcap = 280, kUnvmcap = 296;
constexpr uint16_t kSanicap = 328, kOncs = 520, kVwc = 525;
constexpr uint8_t kAdminBits = 10;  // OACS bits 0-9; the last name is sanitize's
constexpr uint8_t kNvmBits = 9;

const uint8_t* const kId = NvmeControllerData;

void PutHexWord(uint16_t value) {
  Console.Hex(static_cast<uint8_t>(value >> 8)).Hex(static_cast<uint8_t>(value)).Put(MsgHexSuffix);
}

// The names of the set bits; `extra` adds the name after them.
void PrintBits(const Message& label, uint16_t bits, uint8_t count, const Message* names, bool extra) {
  ValueLine line(label);
  bool any = extra;
  for (uint8_t n = 0; n < count; ++n) {
    if ((bits >> n & 1) == 0) continue;
    line.Item(names[n]);
    any = true;
  }
  if (extra) line.Item(names[count]);
  if (!any) line.Item(MsgNone);
  line.Close();
}

void PrintCapacity(const Message& label, uint16_t offset) {
  const U128 bytes = NvmeOword(kId + offset);
  if (bytes.high == 0 && bytes.low == 0) return;
  if (bytes.high != 0) {
    Console.Put(label).Put(CounterItem(bytes).text()).Line();
  } else {
    ReportNvmeBytes(label, bytes.low, nullptr);
  }
}

void PrintTemperature(const Message& which, uint16_t kelvin, bool first) {
  if (kelvin == 0) return;
  if (!first) Console.Put(MsgCommaBlank);
  Console.Put(which);
  PutCelsius(kelvin);
}

}  // namespace

ItemText VersionItem(uint32_t version) {
  ItemText item;
  item.Decimal(version >> 16).Put(MakeMessage(".")).Decimal((version >> 8) & 0xFF);
  if ((version & 0xFF) != 0) item.Put(MakeMessage(".")).Decimal(version & 0xFF);
  return item;
}

void ReportNvmeExtended(const NvmeNamespace& ns, uint32_t version, uint8_t mpsmin_shift) {
  Console.Put(MsgNvmeVersion).Put(VersionItem(version).text()).Line();
  Console.Put(MsgControllerId).Uint(NvmeWord(kId + kCntlid)).Line();
  Console.Put(MsgIeeeOui).Hex(kId[kOui + 2]).Hex(kId[kOui + 1]).Hex(kId[kOui]).Put(MsgHexSuffix).Line();
  Console.Put(MsgPciVendor);
  PutHexWord(NvmeWord(kId + kVid));
  Console.Put(MsgCommaBlank).Put(MsgSubsystem);
  PutHexWord(NvmeWord(kId + kSsvid));
  Console.Line();
  // MDTS: a power of two in units of the smallest memory page; 0: no limit.
  const uint8_t mdts = kId[kMdts];
  Console.Put(MsgMaxTransfer);
  if (mdts == 0 || mdts + mpsmin_shift > 40) {
    Console.Put(MsgNoLimit);
  } else {
    Console.Uint64(uint64_t{1} << (mdts + mpsmin_shift - 10)).Put(MsgKilobytes);
  }
  Console.Line();
  PrintBits(MsgAdminCommands, NvmeWord(kId + kOacs), kAdminBits, MsgAdminCommandNames,
            (NvmeDword(kId + kSanicap) & 7) != 0);
  PrintBits(MsgNvmCommands, NvmeWord(kId + kOncs), kNvmBits, MsgNvmCommandNames, false);
  Console.Put(MsgWriteCache).Put((kId[kVwc] & 1) != 0 ? MsgVolatile : MsgNone).Line();
  const uint16_t warning = NvmeWord(kId + kWctemp), critical = NvmeWord(kId + kCctemp);
  if (warning != 0 || critical != 0) {
    Console.Put(MsgTemperatureLimits);
    PrintTemperature(MsgWarningAt, warning, true);
    PrintTemperature(MsgCriticalAt, critical, warning == 0);
    Console.Line();
  }
  PrintCapacity(MsgTotalCapacity, kTnvmcap);
  PrintCapacity(MsgUnallocated, kUnvmcap);
  // Each format: data bytes + metadata bytes, relative performance.
  ValueLine formats(MsgLbaFormats);
  for (uint8_t i = 0; i < ns.formats; ++i) {
    const uint32_t f = ns.format[i];
    const uint8_t shift = NvmeFormatShift(f);
    ItemText item;
    item.Decimal(shift < 32 ? uint64_t{1} << shift : 0).Put(MakeMessage("+")).Decimal(f & 0xFFFF);
    item.Put(MsgPerformance[(f >> 24) & 3]);
    if (i == ns.current) item.Put(MsgInUse);
    formats.Item(item);
  }
  formats.Close();
}
