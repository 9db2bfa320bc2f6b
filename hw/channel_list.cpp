#include "hw/channel_list.h"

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

// An I/O BAR's port base, or 0 when the BAR maps memory or lies above the
// 64 KiB of I/O space.
uint16_t IoBase(uint32_t bar) {
  if ((bar & kBarIoSpace) == 0 || (bar & kPciBarIoMask) > 0xFFFCu) return 0;
  return static_cast<uint16_t>(bar & kPciBarIoMask);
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
  if ((f.command & kPciCommandIo) != 0 && c.command_base != 0 && control_block != 0) {
    c.flags |= kChannelUsable;
  }
  SetPci(c, f);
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
// only when its ports are new.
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
      // The primary's drives are always waited for; a secondary channel
      // without a controller is common and is recognised after its reset.
      c.flags |= kChannelFloatCheck;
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
