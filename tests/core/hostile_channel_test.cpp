// /A on machines whose PCI IDE function has BARs that put a native channel
// on ports that are not its own: the system board's, the PCI configuration
// mechanism, the floppy controller, the legacy channels, or a command
// block that holds its own or another channel's control port. The channel
// is listed with the reason it is not used, and the program reads and
// writes nothing but the registers of the channels it may use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "expected_output.h"
#include "hw/channel.h"
#include "messages/catalogue.h"
#include "platform/sim/runner.h"
#include "sim/config/machine_config.h"

namespace {

struct NativeChannel {
  uint16_t command;
  uint16_t control;
  ChannelRefusal refusal;  // kRefusedNone: the program may use it
};

struct Case {
  const char* name;
  std::vector<NativeChannel> channels;  // of one function at 00:05.0, in order
};

const Case kCases[] = {
    {"control_on_the_primarys_device_control", {{0xC000, 0x3F6, kRefusedLegacyIde}}},
    {"control_on_the_secondarys_device_control", {{0xC000, 0x376, kRefusedLegacyIde}}},
    {"command_on_the_floppy_controller", {{0x3F0, 0xC402, kRefusedFloppy}}},
    {"control_inside_its_own_command_block", {{0xC000, 0xC006, kRefusedControlInCommand}}},
    {"control_inside_the_other_channels_command_block",
     {{0xC000, 0xC402, kRefusedNone}, {0xD000, 0xC002, kRefusedListed}}},
    {"control_inside_the_primarys_command_block", {{0xC000, 0x1F2, kRefusedLegacyIde}}},
    {"command_on_the_interrupt_controller", {{0x20, 0xA2, kRefusedSystemBoard}}},
    {"command_on_the_keyboard_controller_control_on_port_92h", {{0x60, 0x92, kRefusedSystemBoard}}},
    {"command_on_the_pci_configuration_registers", {{0xCF8, 0xC402, kRefusedPciConfiguration}}},
    {"command_over_the_secondarys_control", {{0x370, 0xC402, kRefusedLegacyIde}}},
    {"a_sound_channel_after_a_refused_one", {{0x20, 0xA2, kRefusedSystemBoard}, {0xD000, 0xD402, kRefusedNone}}},
};

std::string Hex(uint16_t port) {
  char text[8];
  std::snprintf(text, sizeof text, "%Xh", port);
  return text;
}

MachineConfig HostileMachine(const Case& c) {
  MachineConfig m = DefaultMachine();
  PciFunctionConfig f;
  f.device = 5;
  f.vendor_id = 0x105A;
  f.device_id = 0x4D69;
  f.class_code = 0x01;
  f.subclass = 0x01;
  f.prog_if = c.channels.size() == 2 ? 0x85 : 0x81;
  for (const NativeChannel& n : c.channels) {
    // A drive on every channel, so that a program that obeyed the BARs
    // would find one there and talk to it.
    f.channels.push_back(PciChannelConfig{n.command, n.control, ExampleDrive(), std::nullopt});
  }
  m.pci = std::vector<PciFunctionConfig>{f};
  return m;
}

// The command blocks and control ports the program may use on the
// machine: the four fixed positions and the native channels it accepts.
struct Ports {
  uint16_t command;
  uint16_t control;
};
std::vector<Ports> UsablePorts(const Case& c) {
  std::vector<Ports> ports = {{0x1F0, 0x3F6}, {0x170, 0x376}, {0x1E8, 0x3EE}, {0x168, 0x36E}};
  for (const NativeChannel& n : c.channels) {
    if (n.refusal == kRefusedNone) ports.push_back({n.command, n.control});
  }
  return ports;
}

bool OnAUsableChannel(uint16_t port, const std::vector<Ports>& usable) {
  return std::any_of(usable.begin(), usable.end(), [port](const Ports& p) {
    return (port >= p.command && port <= p.command + 7) || port == p.control;
  });
}

TEST(HostileChannels, NothingIsReadOrWrittenOutsideTheRegistersOfTheUsableChannels) {
  const std::vector<std::vector<std::string>> runs = {{"/A"}, {"/A", "/S"}, {"/A", "/X"}};
  for (const Case& c : kCases) {
    for (const std::vector<std::string>& args : runs) {
      SCOPED_TRACE(std::string(c.name) + " " + args.back());
      const RunResult r = RunProgram(HostileMachine(c), args);
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(r.not_as_found, std::vector<std::string>{});
      const std::vector<Ports> usable = UsablePorts(c);
      for (const PortWrite& w : r.writes) {
        const bool timer = w.port == 0x40 || w.port == 0x43;
        EXPECT_TRUE(timer || OnAUsableChannel(w.port, usable))
            << "write of " << int{w.value} << " to port " << Hex(w.port);
      }
      for (const PortDwordWrite& w : r.dword_writes) EXPECT_EQ(w.port, 0xCF8);
      for (const auto* reads : {&r.byte_reads, &r.word_reads}) {
        for (const auto& [port, count] : *reads) {
          const bool timer = port == 0x40;
          EXPECT_TRUE(timer || OnAUsableChannel(port, usable)) << count << " reads of port " << Hex(port);
        }
      }
      // The drive of each accepted channel is reported; every refused
      // channel's header ends with its reason.
      const std::string output = r.output;
      for (size_t i = 0; i < c.channels.size(); ++i) {
        const NativeChannel& n = c.channels[i];
        const std::string header = M(MsgChannelHeader) + Hex(n.command) + "/" + Hex(n.control) +
                                   M(MsgPciOpen) + "00:05.0 105Ah:4D69h" + M(MsgNativeMode);
        const size_t at = output.find(header);
        ASSERT_NE(at, std::string::npos) << output;
        const std::string after = output.substr(at + header.size());
        const std::string disk = Header(8 + 2 * static_cast<int>(i)) + M(MsgIdentDone);
        if (n.refusal == kRefusedNone) {
          EXPECT_EQ(after.rfind("\r\n" + disk, 0), 0u) << after.substr(0, 80);
        } else {
          const std::string reason = M(MsgChannelRefused[n.refusal - 1]) + "\r\n";
          EXPECT_TRUE(after.rfind(M(MsgCommaBlank) + reason, 0) == 0 || after.rfind(",\r\n  " + reason, 0) == 0)
              << after.substr(0, 160);
          EXPECT_EQ(output.find(disk), std::string::npos);
        }
      }
      for (const std::string& line : SplitLines(output)) {
        EXPECT_LE(line.size() - std::count(line.begin(), line.end(), '\b') * 2, 79u) << line;
      }
    }
  }
}

}  // namespace
