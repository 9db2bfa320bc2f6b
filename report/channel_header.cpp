// The lines of /A that stand before a channel's drives, and those of the
// disk controllers the program does not read:
//
//   IDE channel 1F0h/3F6h (PCI 00:01.1 8086h:7010h, compatibility mode)
//   IDE channel D000h/D402h (PCI 00:05.0 105Ah:4D69h, native mode), not usable
//   Controller PCI 00:1F.2 8086h:2922h, class 01h/06h/01h: not read
//
// A channel's state ends its line, unless the line would then run past
// column 79 (a compatibility-mode channel with no controller): then the
// line ends with the comma and the state stands alone on the next one,
// indented by two blanks.
#include "common/console_writer.h"
#include "common/hex_byte.h"
#include "messages/catalogue.h"
#include "report/sections.h"

namespace {

constexpr uint8_t kLineColumns = 79;

// Columns the header line has taken so far.
uint8_t header_columns = 0;

// A port number in hexadecimal without leading zeros, then "h".
void PutPort(uint16_t port) {
  uint8_t shift = 12;
  while (shift != 0 && (port >> shift) == 0) shift = static_cast<uint8_t>(shift - 4);
  header_columns = static_cast<uint8_t>(header_columns + (shift >> 2) + 1 + MsgHexSuffix.length);
  for (;; shift = static_cast<uint8_t>(shift - 4)) {
    Console.Char(static_cast<uint8_t>(HexDigit(static_cast<uint8_t>(port >> shift))));
    if (shift == 0) break;
  }
  Console.Put(MsgHexSuffix);
}

}  // namespace

void PutPortNumber(uint16_t port) { PutPort(port); }

namespace {

void PutHexWord(uint16_t value) {
  Console.Hex(static_cast<uint8_t>(value >> 8)).Hex(static_cast<uint8_t>(value)).Put(MsgHexSuffix);
}

// "00:05.0 105Ah:4D69h": bus, device and function, vendor and device.
void PutPciFunction(uint8_t bus, uint8_t device, uint8_t function, uint16_t vendor_id,
                    uint16_t device_id) {
  Console.Hex(bus).Char(':').Hex(device).Char('.').Char(static_cast<uint8_t>(HexDigit(static_cast<uint8_t>(function & 0x07)))).Char(' ');
  PutHexWord(vendor_id);
  Console.Char(':');
  PutHexWord(device_id);
}

}  // namespace

void ReportChannelName(const IdeChannel& channel) {
  header_columns = static_cast<uint8_t>(MsgChannelHeader.length + 1);  // with the "/"
  Console.Put(MsgChannelHeader);
  PutPort(channel.command_base);
  Console.Char('/');
  PutPort(channel.control);
  if ((channel.flags & kChannelPci) != 0) {
    const PciLocation& p = channel.pci;
    const Message& mode = channel.kind == kChannelPciNative ? MsgNativeMode : MsgCompatibilityMode;
    Console.Put(MsgPciOpen);
    PutPciFunction(p.bus, p.device, p.function, p.vendor_id, p.device_id);
    Console.Put(mode);
    // "BB:DD.F VVVVh:DDDDh"
    header_columns = static_cast<uint8_t>(header_columns + MsgPciOpen.length + 19 + mode.length);
  }
  Console.End();
}

void ReportChannelState(const Message& state) {
  if (header_columns + MsgCommaBlank.length + state.length > kLineColumns) {
    Console.Char(',').Line();
    Console.Char(' ').Char(' ');
  } else {
    Console.Put(MsgCommaBlank);
  }
  Console.Put(state).Line();
}

// The kinds of mass-storage function (class 01h) named on the controller
// line, by subclass and programming interface (FFh: any).
struct ControllerKind {
  uint8_t subclass;
  uint8_t prog_if;
  const Message* name;
};
constexpr ControllerKind kControllerKinds[] = {
    {0x00, 0xFF, &MsgKindScsi},     {0x01, 0xFF, &MsgKindIde},  {0x02, 0xFF, &MsgKindFloppy},
    {0x04, 0xFF, &MsgKindRaid},     {0x05, 0xFF, &MsgKindAta},  {0x06, 0x01, &MsgKindSataAhci},
    {0x06, 0xFF, &MsgKindSata},     {0x07, 0xFF, &MsgKindSas},  {0x08, 0x02, &MsgKindNvme},
};

const Message* ControllerKindName(uint8_t subclass, uint8_t prog_if) {
  for (const ControllerKind& k : kControllerKinds) {
    if (k.subclass == subclass && (k.prog_if == 0xFF || k.prog_if == prog_if)) return k.name;
  }
  return nullptr;
}

// The kind, as ", SATA AHCI", where the table knows it; else the class
// codes as ", class 01h/06h/01h": class, subclass, programming interface.
void ReportControllerName(const PciFunction& f) {
  Console.Put(MsgControllerPci);
  PutPciFunction(f.bus, f.device, f.function, f.vendor_id, f.device_id);
  if (f.class_code == kPciClassMassStorage) {
    if (const Message* name = ControllerKindName(f.subclass, f.prog_if)) {
      Console.Put(MsgCommaBlank).Put(*name).End();
      return;
    }
  }
  Console.Put(MsgClassOpen);
  const uint8_t codes[] = {f.class_code, f.subclass, f.prog_if};
  for (uint8_t i = 0; i < 3; ++i) {
    if (i != 0) Console.Char('/');
    Console.Hex(codes[i]).Put(MsgHexSuffix);
  }
  Console.End();
}

void ReportPciAddress(const PciFunction& f) {
  PutPciFunction(f.bus, f.device, f.function, f.vendor_id, f.device_id);
}

void ReportPciFunctionName(const PciFunction& f) {
  Console.Put(MsgControllerPci);
  ReportPciAddress(f);
}

void ReportUnreadController(const PciFunction& f) {
  ReportControllerName(f);
  Console.Put(MsgNotRead).Line();
}
