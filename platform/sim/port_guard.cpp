#include "platform/sim/port_guard.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hw/ata.h"
#include "hw/pci.h"
#include "platform/sim/sim_platform.h"

namespace {

struct GuardedChannel {
  uint16_t command_base;
  uint16_t control;
  bool legacy;         // primary or secondary: nIEN clear, no register test
  bool register_test;  // tertiary or quaternary
};

// The channels the program may write to: the four ISA positions, whatever
// the machine has there, and the native channels that decode I/O on the
// machine installed. The ports come from the machine, not from the
// program, so a base the program got wrong is caught.
std::vector<GuardedChannel> GuardedChannels() {
  std::vector<GuardedChannel> channels;
  for (uint8_t k = kChannelPrimary; k <= kChannelQuaternary; ++k) {
    const IdeChannel fixed = FixedChannel(static_cast<ChannelKind>(k));
    const bool legacy = k == kChannelPrimary || k == kChannelSecondary;
    channels.push_back(GuardedChannel{fixed.command_base, fixed.control, legacy, !legacy});
  }
  if (Machine* machine = CurrentMachine()) {
    for (const auto& native : machine->native_channels()) {
      channels.push_back(GuardedChannel{native->Base(), native->Control(), false, false});
    }
  }
  return channels;
}

bool IsPermittedChannelWrite(const GuardedChannel& c, uint16_t port, uint8_t value) {
  const uint16_t reg = static_cast<uint16_t>(port - c.command_base);
  if (port == c.control) {  // device control: SRST set, then cleared
    return c.legacy ? (value == 0x04 || value == 0x00) : (value == 0x06 || value == 0x02);
  }
  if (port < c.command_base || reg > kAtaRegCommand) return false;
  switch (reg) {
    case kAtaRegDriveHead:  // select the master or the slave, head 0
      return value == 0xA0 || value == 0xB0;
    case kAtaRegCommand:  // IDENTIFY DEVICE / PACKET DEVICE only
      return value == 0xEC || value == 0xA1;
    case kAtaRegSectorCount:
      return c.register_test && value == 0x55;
    case kAtaRegLbaLow:
      return c.register_test && value == 0xAA;
    default:
      return false;  // data, features, cylinder registers: never
  }
}

}  // namespace

bool IsPermittedProgramWrite(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x43:  // PIT mode: channel 0 in mode 2, or latch channel 0
      return value == 0x34 || value == 0x04;
    case 0x40:  // PIT channel 0 reload count, both bytes 0 (65536)
      return value == 0x00;
    default:
      break;
  }
  for (const GuardedChannel& channel : GuardedChannels()) {
    const bool on_channel = port == channel.control ||
                            (port >= channel.command_base && port <= channel.command_base + kAtaRegCommand);
    if (on_channel) return IsPermittedChannelWrite(channel, port, value);
  }
  return false;  // any other port (0CF8h-0CFFh included): never a byte
}

// The address register selects what the data register shows; it changes
// nothing by itself, and the program puts back what it found there.
bool IsPermittedProgramDwordWrite(uint16_t port, uint32_t) { return port == kPortPciAddress; }

void CheckProgramWrite(uint16_t port, uint8_t value) {
  if (IsPermittedProgramWrite(port, value)) return;
  std::fprintf(stderr,
               "drvscope: forbidden port write by the program: 0x%02X to port 0x%03X "
               "(the program may only set up the PIT, reset an ATA channel, select a "
               "drive and send IDENTIFY DEVICE or IDENTIFY PACKET DEVICE)\n",
               value, port);
  std::abort();
}

void CheckProgramDwordWrite(uint16_t port, uint32_t value) {
  if (IsPermittedProgramDwordWrite(port, value)) return;
  std::fprintf(stderr,
               "drvscope: forbidden port write by the program: dword 0x%08X to port 0x%03X "
               "(the program writes whole dwords only to the PCI address register 0xCF8)\n",
               value, port);
  std::abort();
}
