// The channel list built from what a PCI scan found: its order, the disk
// numbers, which channel a PCI function serves, and the flags that decide
// how each channel is probed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hw/channel_list.h"

namespace {

PciFunction IdeFunction(uint8_t device, uint8_t prog_if, std::vector<uint32_t> bars, uint16_t command = 1) {
  PciFunction f{};
  f.device = device;
  f.vendor_id = 0x105A;
  f.device_id = static_cast<uint16_t>(0x4D00 + device);
  f.class_code = kPciClassMassStorage;
  f.subclass = kPciSubclassIde;
  f.prog_if = prog_if;
  f.command = command;
  for (size_t i = 0; i < bars.size(); ++i) f.bars[i] = bars[i];
  return f;
}

StorageFunctions Scan(std::vector<PciFunction> functions) {
  StorageFunctions s{};
  s.pci_present = true;
  for (const PciFunction& f : functions) s.functions[s.count++] = f;
  return s;
}

struct Listed {
  uint16_t command_base;
  uint16_t control;
  ChannelKind kind;
  uint8_t first_disk;
  bool usable;
  int pci_device;  // -1: no PCI function serves it

  bool operator==(const Listed&) const = default;
};

std::vector<Listed> ListOf(const StorageFunctions& scan, bool every) {
  ChannelList list{};
  BuildChannelList(scan, every, list);
  std::vector<Listed> out;
  for (uint8_t i = 0; i < list.count; ++i) {
    const IdeChannel& c = list.channels[i];
    out.push_back(Listed{c.command_base, c.control, c.kind, c.first_disk, (c.flags & kChannelUsable) != 0,
                         (c.flags & kChannelPci) != 0 ? c.pci.device : -1});
  }
  return out;
}

void PrintTo(const Listed& l, std::ostream* os) {
  *os << std::hex << l.command_base << "/" << l.control << std::dec << " kind " << int(l.kind) << " disk "
      << int(l.first_disk) << (l.usable ? " usable" : " not usable") << " pci " << l.pci_device;
}

const std::vector<Listed> kFixed = {{0x1F0, 0x3F6, kChannelPrimary, 0, true, -1},
                                    {0x170, 0x376, kChannelSecondary, 2, true, -1},
                                    {0x1E8, 0x3EE, kChannelTertiary, 4, true, -1},
                                    {0x168, 0x36E, kChannelQuaternary, 6, true, -1}};

TEST(ChannelList, WithoutEveryTheLegacyPairAndNoPci) {
  const StorageFunctions scan = Scan({IdeFunction(5, 0x85, {0xC001, 0xC401, 0xD001, 0xD401})});
  EXPECT_EQ(ListOf(scan, false), (std::vector<Listed>{kFixed[0], kFixed[1]}));
}

TEST(ChannelList, FixedPositionsThenNativeChannelsInScanOrder) {
  struct Case {
    const char* name;
    std::vector<PciFunction> functions;
    std::vector<Listed> expected;
  };
  std::vector<Listed> compat = kFixed;
  compat[0].pci_device = 1;
  compat[1].pci_device = 1;
  std::vector<Listed> primary_native = kFixed;
  primary_native[1].pci_device = 6;  // the secondary stays in compatibility mode
  const auto with = [](std::vector<Listed> base, std::vector<Listed> more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
  };
  const Case cases[] = {
      {"no_pci", {}, kFixed},
      {"compatibility_mode_serves_the_legacy_pair", {IdeFunction(1, 0x80, {})}, compat},
      {"two_native_functions",
       {IdeFunction(5, 0x85, {0xC001, 0xC401, 0xD001, 0xD401}), IdeFunction(6, 0x8F, {0xE001, 0xE401, 0xE801, 0xEC01})},
       with(kFixed, {{0xC000, 0xC402, kChannelPciNative, 8, true, 5},
                     {0xD000, 0xD402, kChannelPciNative, 10, true, 5},
                     {0xE000, 0xE402, kChannelPciNative, 12, true, 6},
                     {0xE800, 0xEC02, kChannelPciNative, 14, true, 6}})},
      {"primary_native_secondary_compatible",
       {IdeFunction(6, 0x81, {0xC001, 0xC401, 0, 0})},
       with(primary_native, {{0xC000, 0xC402, kChannelPciNative, 8, true, 6}})},
      {"io_disabled", {IdeFunction(5, 0x85, {0xC001, 0xC401, 0xD001, 0xD401}, 0)},
       with(kFixed, {{0xC000, 0xC402, kChannelPciNative, 8, false, 5},
                     {0xD000, 0xD402, kChannelPciNative, 10, false, 5}})},
      {"zero_base_or_a_memory_bar", {IdeFunction(5, 0x85, {0x0001, 0xC401, 0xFEB00000, 0xD401})},
       with(kFixed, {{0x0000, 0xC402, kChannelPciNative, 8, false, 5},
                     {0x0000, 0xD402, kChannelPciNative, 10, false, 5}})},
      {"native_bars_at_the_primarys_ports_listed_once",
       {IdeFunction(5, 0x85, {0x1F1, 0x3F5, 0xD001, 0xD401})},
       with(std::vector<Listed>{{0x1F0, 0x3F6, kChannelPrimary, 0, true, 5}, kFixed[1], kFixed[2], kFixed[3]},
            {{0xD000, 0xD402, kChannelPciNative, 8, true, 5}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ListOf(Scan(c.functions), true), c.expected);
  }
}

// Functions of other mass-storage classes serve no channel.
TEST(ChannelList, OtherStorageClassesServeNoChannel) {
  PciFunction ahci = IdeFunction(0x1F, 0x01, {0, 0, 0, 0, 0xC041, 0xFEBFF000});
  ahci.subclass = kPciSubclassSata;
  EXPECT_EQ(ListOf(Scan({ahci}), true), kFixed);
}

TEST(ChannelList, HowEachChannelIsProbed) {
  ChannelList list{};
  BuildChannelList(Scan({IdeFunction(5, 0x85, {0xC001, 0xC401, 0xD001, 0xD401})}), true, list);
  constexpr uint8_t kAll = kChannelProbeFirst | kChannelFloatCheck;
  const uint8_t expected[] = {kAll, kAll, kAll | kChannelRegisterTest | kChannelNoInterrupts,
                              kAll | kChannelRegisterTest | kChannelNoInterrupts, kAll | kChannelNoInterrupts,
                              kAll | kChannelNoInterrupts};
  ASSERT_EQ(list.count, 6);
  for (uint8_t i = 0; i < list.count; ++i) {
    EXPECT_EQ(list.channels[i].flags & ~(kChannelUsable | kChannelPci), expected[i]) << int(i);
  }
  // Without /A the primary waits for its drives whatever its bus reads;
  // the secondary checks for a floating bus after its reset.
  BuildChannelList(Scan({}), false, list);
  EXPECT_EQ(list.channels[0].flags, kChannelUsable);
  EXPECT_EQ(list.channels[1].flags, kChannelUsable | kChannelFloatCheck);
}

}  // namespace
