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
  // Without /A both check for a floating bus after the reset; the
  // primary's drives are still read then, without the waits.
  BuildChannelList(Scan({}), false, list);
  EXPECT_EQ(list.channels[0].flags, kChannelUsable | kChannelFloatCheck | kChannelFloatReadAnyway);
  EXPECT_EQ(list.channels[1].flags, kChannelUsable | kChannelFloatCheck);
}

// A native channel's BARs are checked before any access: against the
// channel itself, the ports nothing may touch and the channels listed
// before it. The last channel of each case is the one judged; a refused
// channel is still listed, under its number, without kChannelUsable.
TEST(ChannelList, NativeChannelsWhoseBarsReachOtherPortsAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint32_t> before;  // BAR0/BAR1 of a native channel listed first, if any
    uint32_t command_bar;
    uint32_t control_bar;
    ChannelRefusal expected;
  };
  const Case cases[] = {
      {"control_on_the_primarys_device_control", {}, 0xC001, 0x3F5, kRefusedLegacyIde},
      {"control_on_the_secondarys_device_control", {}, 0xC001, 0x375, kRefusedLegacyIde},
      {"control_in_the_primarys_command_block", {}, 0xC001, 0x1F1, kRefusedLegacyIde},
      {"command_over_the_secondarys_control", {}, 0x371, 0xC401, kRefusedLegacyIde},
      {"command_over_the_tertiarys_control", {}, 0x3E9, 0xC401, kRefusedLegacyIde},
      {"command_on_the_floppy_controller", {}, 0x3F1, 0xC401, kRefusedFloppy},
      {"control_on_the_floppy_controller", {}, 0xC001, 0x3F1, kRefusedFloppy},
      {"control_inside_its_own_command_block", {}, 0xC001, 0xC001, kRefusedControlInCommand},
      {"control_inside_its_own_command_block_at_6", {}, 0xC001, 0xC005, kRefusedControlInCommand},
      {"control_inside_another_channels_command_block", {0xC001, 0xC401}, 0xD001, 0xC005, kRefusedListed},
      {"command_of_another_channel_with_another_control", {0xC001, 0xC401}, 0xC001, 0xD401, kRefusedListed},
      {"command_over_another_channels_control", {0xC001, 0xD005}, 0xD001, 0xE001, kRefusedListed},
      {"the_interrupt_controller", {}, 0x21, 0xA1, kRefusedSystemBoard},
      {"port_92h_and_the_keyboard_controller", {}, 0x61, 0x91, kRefusedSystemBoard},
      {"the_last_block_below_100h", {}, 0xF9, 0xC401, kRefusedSystemBoard},
      {"command_on_the_pci_address_register", {}, 0xCF9, 0xC401, kRefusedPciConfiguration},
      {"control_on_the_pci_data_register", {}, 0xC001, 0xCFD, kRefusedPciConfiguration},
      {"control_block_on_the_pci_address_register", {}, 0xC001, 0xCF9, kRefusedPciConfiguration},
      {"command_not_on_a_multiple_of_8", {}, 0xC005, 0xC401, kRefusedCommandAlignment},
      {"control_bar_with_its_reserved_bit_set", {}, 0xC001, 0xC403, kRefusedControlAlignment},
      // Beside them all, as close as a block may be.
      {"just_above_the_system_board", {}, 0x101, 0x10D, kRefusedNone},
      {"just_below_0cf8h", {}, 0xCF1, 0xCF1, kRefusedControlInCommand},
      {"command_just_below_0cf8h", {}, 0xCF1, 0xCE5, kRefusedNone},
      {"below_the_floppy_controller", {}, 0x3E1, 0xC401, kRefusedNone},
      {"the_top_of_io_space", {}, 0xFFF1, 0xFFFD, kRefusedNone},
      {"beside_another_channel", {0xC001, 0xC401}, 0xC009, 0xC405, kRefusedNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PciFunction> functions;
    if (!c.before.empty()) functions.push_back(IdeFunction(4, 0x81, c.before));
    functions.push_back(IdeFunction(5, 0x81, {c.command_bar, c.control_bar}));
    ChannelList list{};
    BuildChannelList(Scan(functions), true, list);
    ASSERT_EQ(list.count, 4 + functions.size());
    const IdeChannel& judged = list.channels[list.count - 1];
    EXPECT_EQ(judged.refusal, c.expected);
    EXPECT_EQ((judged.flags & kChannelUsable) != 0, c.expected == kRefusedNone);
    EXPECT_EQ(judged.first_disk, 8 + 2 * (functions.size() - 1));
    if (!c.before.empty()) {
      EXPECT_EQ(list.channels[4].refusal, kRefusedNone);
    }
  }
}

// A refused channel's ports stay its own: a later channel on them is
// refused too, and one exactly on a fixed position is that position, as
// a channel with sound BARs always was.
TEST(ChannelList, RefusedChannelsKeepTheirPortsAndTheLegacyPairIsStillRecognised) {
  ChannelList list{};
  BuildChannelList(Scan({IdeFunction(4, 0x85, {0xC001, 0xC001, 0x171, 0x375}),
                         IdeFunction(5, 0x85, {0xC001, 0xC401, 0xD001, 0xD401})}),
                   true, list);
  ASSERT_EQ(list.count, 7);
  EXPECT_EQ(list.channels[4].refusal, kRefusedControlInCommand);
  EXPECT_EQ(list.channels[5].refusal, kRefusedListed);
  EXPECT_EQ(list.channels[6].refusal, kRefusedNone);
  EXPECT_EQ(list.channels[6].flags & kChannelUsable, kChannelUsable);
  EXPECT_EQ(list.channels[1].pci.device, 4) << "the secondary is function 4's";
  EXPECT_EQ(list.channels[1].flags & kChannelUsable, kChannelUsable);
}

}  // namespace
