#include "hw/channel_list.h"

#include "hw/ata.h"

ChannelList Channels;
StorageFunctions StorageScan;

namespace {

struct FixedPorts {
  uint16_t command_base;
  uint16_t control;
};

// By ChannelKind: primary, secondary, tertiary, quaternary.
constexpr FixedPorts kFixedPorts[] = {{0x1F0, 0x3F6}, {0x170, 0x376}, {0x1E8, 0x3EE}, {0x168, 0x36E}};
constexpr uint8_t kFirstNativeDisk = 8;
constexpr uint8_t kBarIoSpace = 0x01;  // bit 0 of a BAR: it maps I/O space

bool IsIdeFunction(const PciFunction& f) {
  return f.class_code == kPciClassMassStorage && f.subclass == kPciSubclassIde;
}

uint8_t NativeBit(uint8_t half) { return half == 0 ? kPciIdePrimaryNative : kPciIdeSecondaryNative; }

// Out of line (here and SetFixed): in the 16-bit build each copy the
// compiler would inline costs more than the call.
[[gnu::noinline]] void SetPci(IdeChannel& c, const PciFunction& f) {
  c.flags |= kChannelPci;
  c.pci.bus = f.bus;
  c.pci.device = f.device;
  c.pci.function = f.function;
  c.pci.vendor_id = f.vendor_id;
  c.pci.device_id = f.device_id;
}

// An I/O BAR's port address, its flag bit cleared, or 0 when the BAR maps
// memory or lies above the 64 KiB of I/O space. Bit 1 is reserved in an
// I/O BAR and reads 0 on a well-made function: it is kept, so that a BAR
// that sets it shows as the misplaced block it describes.
uint16_t IoBase(uint32_t bar) {
  const uint32_t address = bar & ~uint32_t{kBarIoSpace};
  if ((bar & kBarIoSpace) == 0 || address > 0xFFFCu) return 0;
  return static_cast<uint16_t>(address);
}

// The native channel `half` (0 primary, 1 secondary) of an IDE function:
// command block at BAR0 / BAR2, control block at BAR1 / BAR3, whose
// device control register is at offset 2.
void SetNative(IdeChannel& c, const PciFunction& f, uint8_t half) {
  const uint16_t control_block = IoBase(f.bars[2 * half + 1]);
  c.command_base = IoBase(f.bars[2 * half]);
  c.control = control_block != 0 ? static_cast<uint16_t>(control_block + 2) : 0;
  c.kind = kChannelPciNative;
  c.pci.channel = half;
  c.flags = kChannelProbeFirst | kChannelFloatCheck | kChannelNoInterrupts;
  c.refusal = kRefusedNone;
  if ((f.command & kPciCommandIo) != 0 && c.command_base != 0 && control_block != 0) {
    c.flags |= kChannelUsable;
  }
  SetPci(c, f);
}

// Ports a channel may never be given, whatever its BARs say: a write there
// would reach a device of the system board, the PCI configuration
// mechanism or the floppy disk controller. (3F6h and 3F7h, which the
// floppy controller shares, are the primary channel's control block and
// are judged with the channels.)
struct PortSpan {
  uint16_t first;
  uint16_t last;
  ChannelRefusal refusal;
};
constexpr PortSpan kNeverTouched[] = {
    {0x0000, 0x00FF, kRefusedSystemBoard},
    {0x0CF8, 0x0CFF, kRefusedPciConfiguration},
    {0x03F0, 0x03F5, kRefusedFloppy},
};

// A channel's ports: its command block of eight, and the device control
// register with the drive address register after it (a control block of
// two at the fixed positions, offsets 2 and 3 of the BAR's block of four on
// a native channel).
bool Overlaps(uint16_t first, uint16_t last, const IdeChannel& c) {
  const uint16_t command_last = static_cast<uint16_t>(c.command_base + kAtaRegCommand);
  return (first <= command_last && c.command_base <= last) || (first <= c.control + 1 && c.control <= last);
}

// Why the native channel `c` must be left alone, or kRefusedNone. It is
// judged against itself, against the ports nothing may touch, then against
// every channel listed before it (the four fixed positions first).
ChannelRefusal Refusal(const IdeChannel& c, const ChannelList& list) {
  if ((c.command_base & 7) != 0) return kRefusedCommandAlignment;
  if ((c.control & 3) != 2) return kRefusedControlAlignment;
  if (c.control >= c.command_base && c.control <= c.command_base + kAtaRegCommand) {
    return kRefusedControlInCommand;
  }
  for (const PortSpan& span : kNeverTouched) {
    if (Overlaps(span.first, span.last, c)) return span.refusal;
  }
  for (uint8_t i = 0; i < list.count; ++i) {
    const IdeChannel& listed = list.channels[i];
    if (Overlaps(listed.command_base, static_cast<uint16_t>(listed.command_base + kAtaRegCommand), c) ||
        Overlaps(listed.control, static_cast<uint16_t>(listed.control + 1), c)) {
      return listed.kind == kChannelPciNative ? kRefusedListed : kRefusedLegacyIde;
    }
  }
  return kRefusedNone;
}

// The channel listed before `c` at the same ports, or nullptr.
IdeChannel* FindListed(ChannelList& list, const IdeChannel& c) {
  for (uint8_t i = 0; i < list.count; ++i) {
    IdeChannel& listed = list.channels[i];
    if (listed.command_base == c.command_base && listed.control == c.control) return &listed;
  }
  return nullptr;
}

// Each native channel is built in the list's next free entry, and counted
// only when its ports are new. A channel whose ports are new but not its
// own to take is listed as not usable, with the reason.
void AppendNativeChannels(const StorageFunctions& scan, ChannelList& list) {
  uint8_t disk = kFirstNativeDisk;
  for (uint8_t i = 0; i < scan.count && list.count < kMaxChannels; ++i) {
    const PciFunction& f = scan.functions[i];
    if (!IsIdeFunction(f)) continue;
    for (uint8_t half = 0; half < 2 && list.count < kMaxChannels; ++half) {
      if ((f.prog_if & NativeBit(half)) == 0) continue;
      IdeChannel& c = list.channels[list.count];
      SetNative(c, f, half);
      if (IdeChannel* listed = FindListed(list, c)) {
        // BARs that point at a fixed position: that channel is this
        // function's, and keeps its place and numbers.
        if ((listed->flags & kChannelPci) == 0) SetPci(*listed, f);
        continue;
      }
      if ((c.flags & kChannelUsable) != 0) {
        c.refusal = Refusal(c, list);
        if (c.refusal != kRefusedNone) c.flags = static_cast<uint8_t>(c.flags & ~kChannelUsable);
      }
      c.first_disk = disk;
      disk = static_cast<uint8_t>(disk + kUnitsPerChannel);
      ++list.count;
    }
  }
}

[[gnu::noinline]] void SetFixed(IdeChannel& c, ChannelKind kind) {
  c.command_base = kFixedPorts[kind].command_base;
  c.control = kFixedPorts[kind].control;
  c.kind = kind;
  c.flags = kChannelUsable;
  c.refusal = kRefusedNone;
  c.first_disk = static_cast<uint8_t>(kUnitsPerChannel * kind);
}

}  // namespace

IdeChannel FixedChannel(ChannelKind kind) {
  IdeChannel c{};
  SetFixed(c, kind);
  return c;
}

const PciFunction* CompatibilityFunction(const StorageFunctions& scan, ChannelKind kind) {
  if (kind != kChannelPrimary && kind != kChannelSecondary) return nullptr;
  const uint8_t native = NativeBit(kind == kChannelPrimary ? 0 : 1);
  for (uint8_t i = 0; i < scan.count; ++i) {
    const PciFunction& f = scan.functions[i];
    if (IsIdeFunction(f) && (f.prog_if & native) == 0) return &f;
  }
  return nullptr;
}

void BuildChannelList(const StorageFunctions& scan, bool every, ChannelList& list) {
  list.count = every ? kChannelQuaternary + 1 : kChannelSecondary + 1;
  for (uint8_t k = 0; k < list.count; ++k) {
    const ChannelKind kind = static_cast<ChannelKind>(k);
    IdeChannel& c = list.channels[k];
    SetFixed(c, kind);
    if (every) {
      c.flags |= kChannelProbeFirst | kChannelFloatCheck;
      if (kind >= kChannelTertiary) c.flags |= kChannelRegisterTest | kChannelNoInterrupts;
      if (const PciFunction* f = CompatibilityFunction(scan, kind)) SetPci(c, *f);
    } else if (kind == kChannelSecondary) {
      // A secondary channel without a controller is common and is
      // recognised after its reset.
      c.flags |= kChannelFloatCheck;
    } else {
      // A current PC often has no IDE controller at all: its primary bus
      // floats, and BSY in a status of FFh never clears. The drives are
      // still read, without the waits; a drive merely slow to reset (BSY
      // with its other bits clear) keeps every wait.
      c.flags |= kChannelFloatCheck | kChannelFloatReadAnyway;
    }
  }
  if (every) AppendNativeChannels(scan, list);
}

void DiscoverChannels(bool every) {
  StorageScan.count = 0;
  StorageScan.pci_present = false;
  if (every) ScanStorageFunctions(StorageScan);
  BuildChannelList(StorageScan, every, Channels);
}
