// One line per field of an NVMe structure, from a table: the label, then
// the field as its kind says. Most lines of the summary, the extended
// block and the health log are printed this way.
#include "common/console_writer.h"
#include "common/decimal.h"
#include "messages/catalogue.h"
#include "report/nvme_fields.h"
#include "report/nvme_sections.h"
#include "report/overview.h"

namespace {

// Data units are thousands of 512-byte blocks, units x 512000 bytes:
// "6.32 TB (12345678 x 512000 bytes)", the size in decimal units as a
// drive's label gives it, while the bytes fit 64 bits.
void PutDataUnits(const uint8_t* at) {
  const U128 units = NvmeOword(at);
  if (units.high == 0 && units.low <= 36028797018963ull) {  // 2^64 / 512000
    PutDecimalSize(units.low * 512000);
    Console.Char(' ');
  }
  Console.Char('(');
  PutNvmeCounter(at);
  Console.Put(MsgDataUnits);
}

void PutHexWord(uint16_t value) {
  Console.Hex(static_cast<uint8_t>(value >> 8)).Hex(static_cast<uint8_t>(value)).Put(MsgHexSuffix);
}

}  // namespace

void PutDecimalSize(uint64_t bytes) {
  uint8_t text[8];
  const uint8_t n = FormatCapacity(bytes, text);
  for (uint8_t i = 0; i < n; ++i) Console.Char(text[i]);
}

void PutNvmeCounter(const uint8_t* at) {
  const U128 value = NvmeOword(at);
  if (value.high != 0) Console.Put(MsgMoreThan);
  Console.Uint64(value.high != 0 ? ~uint64_t{0} : value.low);
}

void PutCelsius(uint16_t kelvin) {
  if (kelvin < 273) {
    Console.Char('-').Uint(273u - kelvin);
  } else {
    Console.Uint(kelvin - 273u);
  }
  Console.Put(MsgCelsius);
}

void PutNvmeBytes(uint64_t bytes) {
  Console.Uint64(bytes).Put(MsgBytesOpen);
  PutDecimalSize(bytes);
  Console.Put(MsgClose);
}

void PrintNvmeFields(const uint8_t* base, const NvmeField* fields, uint8_t count) {
  for (uint8_t i = 0; i < count; ++i) {
    const NvmeField& f = fields[i];
    const uint8_t* at = base + f.offset;
    const U128 wide = NvmeOword(at);
    // A temperature or a capacity of 0 is not reported.
    if ((f.kind == kFieldKelvin && LeWord(at) == 0) ||
        (f.kind == kFieldBytes && wide.high == 0 && wide.low == 0)) {
      continue;
    }
    Console.Put(*f.label);
    switch (f.kind) {
      case kFieldText: {
        Text text;
        NvmeText(at, f.arg, text);
        Console.Put(text);
        break;
      }
      case kFieldWord:
        Console.Uint(LeWord(at));
        break;
      case kFieldPercent:
        Console.Uint(at[0]).Put(MsgPercent);
        if (f.arg != 0) Console.Put(MsgCommaBlank).Put(MsgThreshold).Uint(at[1]).Put(MsgPercent);
        break;
      case kFieldKelvin:
        PutCelsius(LeWord(at));
        break;
      case kFieldCounter:
        PutNvmeCounter(at);
        if (f.arg != 0) Console.Put(MsgMinutes);
        break;
      case kFieldDword:
        Console.Uint(LeDword(at));
        if (f.arg != 0) Console.Put(MsgMinutes);
        break;
      case kFieldData:
        PutDataUnits(at);
        break;
      case kFieldVendor:
        PutHexWord(LeWord(at));
        Console.Put(MsgCommaBlank).Put(MsgSubsystem);
        PutHexWord(LeWord(at + 2));
        break;
      case kFieldOui:
        Console.Hex(at[2]).Hex(at[1]).Hex(at[0]).Put(MsgHexSuffix);
        break;
      case kFieldBytes:
        if (wide.high != 0) {
          PutNvmeCounter(at);
        } else {
          PutNvmeBytes(wide.low);
        }
        break;
    }
    Console.Line();
  }
}
