// Machine files: the loader on good and bad files, and the Linux program
// on a few of them.
#include <gtest/gtest.h>

#include <optional>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "scratch_dir.h"
#include "sim/ide/identify_block.h"
#include "sim/ide/smart_sectors.h"
#include "sim/ide/spindle.h"
#include "sim/loader/machine_file.h"

namespace {

namespace fs = std::filesystem;

// A scratch directory of files written by the test.
class SimMachineFile : public ScratchDirTest {
 protected:
  // The example drive as a hex text, in the given number of words.
  std::string HexText(size_t words) {
    const DriveSector block = ExampleIdentifyWords();
    std::ostringstream out;
    for (size_t i = 0; i < words; ++i) {
      char w[8];
      std::snprintf(w, sizeof w, "%04x", block[i % 256]);
      out << w << ((i % 8) == 7 ? '\n' : ' ');
    }
    return out.str();
  }
  // Loads and returns the error message, "" if the file loaded.
  static std::string ErrorOf(const fs::path& p) {
    try {
      LoadMachineFile(p);
    } catch (const MachineFileError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(SimMachineFile, SampleDefaultMachineMatchesTheBuiltInOne) {
  const MachineConfig m = LoadMachineFile(MachinesDir() / "default.json");
  const MachineConfig builtin = DefaultMachine();
  EXPECT_TRUE(m.controller);
  ASSERT_TRUE(m.master.has_value());
  EXPECT_EQ(m.master->identify, builtin.master->identify);
  EXPECT_EQ(m.master->rpm, 5400u);
  EXPECT_FALSE(m.slave.has_value());
}

TEST_F(SimMachineFile, EverySettingIsRead) {
  const MachineConfig m = LoadMachineFile(MachinesDir() / "every-setting.json");
  ASSERT_TRUE(m.master.has_value());
  const DriveConfig& d = *m.master;
  EXPECT_EQ(d.rpm, 7200u);
  EXPECT_EQ(d.index_width_ppm, 25'000u);
  EXPECT_EQ(d.index_phase_ppm, 100'000u);
  EXPECT_EQ(d.reset_busy, Milliseconds(30));
  EXPECT_EQ(d.identify_busy, Milliseconds(2));
  EXPECT_FALSE(d.faults.busy_stuck);
  EXPECT_EQ(d.faults.error_during_identify, 4);
  EXPECT_FALSE(d.faults.error_before_identify.has_value());
  EXPECT_EQ(d.faults.drq_drop_after, 100);
  EXPECT_EQ(d.faults.index, IndexFault::kStuckClear);
  EXPECT_EQ(m.costs.port_read, Nanoseconds(800));
  EXPECT_EQ(m.costs.port_write, Nanoseconds(900));
  EXPECT_EQ(m.costs.bios_read, Nanoseconds(50));
  EXPECT_EQ(m.interrupt_latency, Microseconds(20));
  EXPECT_EQ(m.pit_elapsed_periods, 40000u);
  EXPECT_EQ(m.start_ticks, 1572000u);
  ASSERT_TRUE(m.tick_jump.has_value());
  EXPECT_EQ(m.tick_jump->at, Milliseconds(1500));
  EXPECT_EQ(m.tick_jump->to, 0u);
}

TEST_F(SimMachineFile, BinaryAndTextIdentifyFilesGiveTheSameWords) {
  const DriveSector block = ExampleIdentifyWords();
  std::string bytes;
  for (uint16_t w : block) {
    bytes += static_cast<char>(w & 0xFF);
    bytes += static_cast<char>(w >> 8);
  }
  const fs::path bin = Write("block.bin", bytes);
  const fs::path hex = Write("block.hex", HexText(256));
  EXPECT_EQ(LoadSectorFile(bin), block);
  EXPECT_EQ(LoadSectorFile(hex), block);
  // Short words and upper case, one per line, are hex text too.
  std::string loose;
  for (uint16_t w : block) {
    char s[8];
    std::snprintf(s, sizeof s, "%X\n", w);
    loose += s;
  }
  EXPECT_EQ(LoadSectorFile(Write("loose.hex", loose)), block);
}

// 512 bytes are a block as it lies in memory unless they read as a text: a
// hex text of one-digit words can be 512 bytes long with DOS's end-of-file
// byte, and a block can hold nothing but printable bytes.
TEST_F(SimMachineFile, FiveHundredTwelveBytesAreBinaryOnlyWhenNotAText) {
  DriveSector digits{};
  std::string text;
  for (size_t k = 0; k < digits.size(); ++k) {
    digits[k] = static_cast<uint16_t>(k % 16);
    text += "0123456789abcdef"[k % 16];
    text += k + 1 < digits.size() ? " " : "\x1A";
  }
  ASSERT_EQ(text.size(), 512u);
  EXPECT_EQ(LoadSectorFile(Write("digits.hex", text)), digits);
  DriveSector letters;
  letters.fill(0x4241);  // "AB" in every word
  std::string printable;
  for (int k = 0; k < 256; ++k) printable += "AB";
  EXPECT_EQ(LoadSectorFile(Write("letters.bin", printable)), letters);
}

TEST_F(SimMachineFile, IdentifyPathIsRelativeToTheMachineFile) {
  fs::create_directories(dir_ / "drives");
  Write("drives/a.hex", HexText(256));
  const fs::path machine =
      Write("m.json", R"({"master": null, "slave": {"identify": "drives/a.hex", "rpm": 3600}})");
  const MachineConfig m = LoadMachineFile(machine);
  EXPECT_FALSE(m.master.has_value());
  ASSERT_TRUE(m.slave.has_value());
  EXPECT_EQ(m.slave->rpm, 3600u);
  EXPECT_EQ(m.slave->identify, ExampleIdentifyWords());
}

TEST_F(SimMachineFile, RpmMissingMeansNoPulses) {
  Write("a.hex", HexText(256));
  const MachineConfig m = LoadMachineFile(Write("m.json", R"({"master": {"identify": "a.hex"}})"));
  EXPECT_EQ(m.master->rpm, 0u);
}

TEST_F(SimMachineFile, SecondaryChannelAndPacketDevice) {
  const MachineConfig m = LoadMachineFile(MachinesDir() / "dvd-on-secondary.json");
  EXPECT_TRUE(m.master.has_value() && m.slave.has_value());
  ASSERT_TRUE(m.secondary.has_value());
  EXPECT_TRUE(m.secondary->controller);
  ASSERT_TRUE(m.secondary->master.has_value());
  EXPECT_TRUE(m.secondary->master->packet);
  EXPECT_EQ(m.secondary->master->rpm, 0u);
  EXPECT_EQ(m.secondary->master->identify[0], 0x85C0);
  ASSERT_TRUE(m.secondary->slave.has_value());
  EXPECT_FALSE(m.secondary->slave->packet);
  EXPECT_EQ(m.secondary->slave->rpm, 7200u);
  // Missing: no controller on the secondary channel.
  EXPECT_FALSE(LoadMachineFile(MachinesDir() / "default.json").secondary.has_value());
  Write("a.hex", HexText(256));
  const MachineConfig off = LoadMachineFile(Write("m.json", R"({"secondary": {"controller": false}})"));
  ASSERT_TRUE(off.secondary.has_value());
  EXPECT_FALSE(off.secondary->controller);
}

// q35's controller: its PCI function becomes the machine's AHCI
// controller, its ports in order, each empty or a drive with its link.
TEST_F(SimMachineFile, AhciFunctionAndItsPorts) {
  const MachineConfig m = LoadMachineFile(MachinesDir() / "q35-ahci.json");
  ASSERT_TRUE(m.ahci.has_value());
  EXPECT_EQ(m.ahci->abar, 0xFEBFF000u);
  EXPECT_EQ(m.ahci->device, 0x1F);
  EXPECT_EQ(m.ahci->function, 2);
  EXPECT_EQ(m.ahci->device_id, 0x2922);
  EXPECT_EQ(m.ahci->command, 0x0007);
  ASSERT_EQ(m.ahci->ports.size(), 6u);
  EXPECT_EQ(m.ahci->ports[0]->link_generation, 1);
  EXPECT_FALSE(m.ahci->ports[0]->drive.packet);
  EXPECT_TRUE(m.ahci->ports[1]->drive.packet);
  EXPECT_EQ(m.ahci->ports[1]->link_generation, 2);
  EXPECT_EQ(m.ahci->ports[2]->link_generation, 3);
  EXPECT_FALSE(m.ahci->ports[3].has_value());
  // Only the LPC bridge stays in the list: the machine models the HBA.
  ASSERT_TRUE(m.pci.has_value());
  EXPECT_EQ(m.pci->size(), 1u);
  EXPECT_FALSE(m.v86);
  EXPECT_TRUE(m.a20);
  const MachineConfig modes = LoadMachineFile(Write("m.json", R"({"v86": true, "a20": false})"));
  EXPECT_TRUE(modes.v86);
  EXPECT_FALSE(modes.a20);
}

// The AHCI controller as a PCI function and back: each command register
// the refusal tests use comes back as it went, I/O decoding in bit 0 of the
// function and the other bits beside it; and a file's AHCI function with
// "io_enabled": false keeps memory space and bus mastering on.
TEST_F(SimMachineFile, AhciControllerAsPciFunctionAndBack) {
  for (const uint16_t command : {0x0007, 0x0006, 0x0005, 0x0003}) {
    SCOPED_TRACE(command);
    AhciConfig a;
    a.bus = 2;
    a.device = 3;
    a.function = 4;
    a.vendor_id = 0x1B4B;
    a.device_id = 0x9230;
    a.command = command;
    a.abar = 0xE0000000;
    const PciFunctionConfig f = PciFunctionOf(a);
    EXPECT_EQ(f.class_code, 0x01);
    EXPECT_EQ(f.subclass, 0x06);
    EXPECT_EQ(f.prog_if, 0x01);
    EXPECT_EQ(f.bar5, 0xE0000000u);
    EXPECT_EQ(f.io_enabled, (command & 1) != 0);
    const AhciConfig back = AhciOf(f);
    EXPECT_EQ(std::tie(back.bus, back.device, back.function, back.vendor_id, back.device_id),
              std::tie(a.bus, a.device, a.function, a.vendor_id, a.device_id));
    EXPECT_EQ(back.command, command);
    EXPECT_EQ(back.abar, a.abar);
  }
  const MachineConfig m = LoadMachineFile(Write("m.json", R"({"pci": [
    {"address": "00:1F.0", "vendor": "8086", "device": "2918", "class": "060100"},
    {"address": "00:1F.2", "vendor": "8086", "device": "2922", "class": "010601",
     "io_enabled": false, "abar": "FEBFF000", "ports": [null]}]})"));
  ASSERT_TRUE(m.ahci.has_value());
  EXPECT_EQ(m.ahci->command, 0x0006);
}

// The states a BIOS or a device can leave an AHCI port in, and registers
// that claim other ports than there are.
TEST_F(SimMachineFile, AhciPortStatesAndRegisterClaims) {
  const MachineConfig m = LoadMachineFile(MachinesDir() / "ahci-port-states.json");
  ASSERT_TRUE(m.ahci.has_value());
  ASSERT_EQ(m.ahci->ports.size(), 5u);
  EXPECT_EQ(m.ahci->cap_ports, std::optional<uint8_t>(8));
  EXPECT_FALSE(m.ahci->ports_implemented.has_value());
  const auto& ports = m.ahci->ports;
  EXPECT_FALSE(ports[0]->busy_with_bios || ports[0]->will_not_stop || ports[0]->signature.has_value());
  EXPECT_TRUE(ports[1]->busy_with_bios);
  EXPECT_TRUE(ports[2]->will_not_stop);
  EXPECT_EQ(ports[3]->signature, std::optional<uint32_t>(0x12345678));
  const MachineConfig none = LoadMachineFile(MachinesDir() / "ahci-no-ports.json");
  EXPECT_EQ(none.ahci->ports_implemented, std::optional<uint32_t>(0));
  EXPECT_FALSE(none.ahci->cap_ports.has_value());
}

// The ISA channels and the PCI functions, with the keys of
// docs/simulated-pc.md.
TEST_F(SimMachineFile, IsaChannelsAndPciFunctions) {
  const MachineConfig m = LoadMachineFile(MachinesDir() / "every-channel.json");
  ASSERT_TRUE(m.tertiary.has_value());
  EXPECT_TRUE(m.tertiary->controller);
  ASSERT_TRUE(m.tertiary->slave.has_value());
  EXPECT_TRUE(m.tertiary->slave->packet);
  EXPECT_FALSE(m.quaternary.has_value());
  ASSERT_TRUE(m.pci.has_value());
  ASSERT_EQ(m.pci->size(), 4u);
  const PciFunctionConfig& promise = m.pci->at(3);
  EXPECT_EQ(promise.bus, 0);
  EXPECT_EQ(promise.device, 5);
  EXPECT_EQ(promise.function, 0);
  EXPECT_EQ(promise.vendor_id, 0x105A);
  EXPECT_EQ(promise.device_id, 0x4D69);
  EXPECT_EQ(promise.class_code, 0x01);
  EXPECT_EQ(promise.subclass, 0x01);
  EXPECT_EQ(promise.prog_if, 0x85);
  EXPECT_TRUE(promise.io_enabled);
  ASSERT_EQ(promise.channels.size(), 2u);
  EXPECT_EQ(promise.channels[1].command, 0xD000);
  EXPECT_EQ(promise.channels[1].control, 0xD402);
  EXPECT_TRUE(promise.channels[0].master.has_value());
  EXPECT_FALSE(promise.channels[0].slave.has_value());
  EXPECT_TRUE(m.pci->at(2).channels.empty());  // NVMe: no channel

  Write("a.hex", HexText(256));
  const MachineConfig off = LoadMachineFile(Write("m.json", R"({"pci": [{"address": "1A:1F.7", "vendor": "0x8086",
      "device": "FFFF", "class": "010180", "io_enabled": false}, {"address": "1a:1f.0", "vendor": "8086",
      "device": "0", "class": "060100"}], "quaternary": {"master": {"identify": "a.hex"}}})"));
  EXPECT_EQ(off.pci->at(0).bus, 0x1A);
  EXPECT_EQ(off.pci->at(0).device, 0x1F);
  EXPECT_EQ(off.pci->at(0).function, 7);
  EXPECT_FALSE(off.pci->at(0).io_enabled);
  EXPECT_TRUE(off.quaternary->master.has_value());
}

TEST_F(SimMachineFile, RpmWithADecimalFractionIsKeptToTheMillionth) {
  Write("a.hex", HexText(256));
  const MachineConfig m =
      LoadMachineFile(Write("m.json", R"({"master": {"identify": "a.hex", "rpm": 7212.37}})"));
  EXPECT_EQ(RpmMillionths(m.master->rpm), 7'212'370'000u);
}

TEST_F(SimMachineFile, SmartSettingsAreRead) {
  const SmartAttributeEntry attributes[] = {{.id = 5, .value = 90, .worst = 80, .threshold = 36, .raw = 7}};
  auto hex = [](const DriveSector& words) {
    std::ostringstream out;
    for (const uint16_t w : words) out << std::hex << w << ' ';
    return out.str();
  };
  Write("d.hex", HexText(256));
  Write("data.hex", hex(BuildSmartData(attributes)));
  Write("thresholds.hex", hex(BuildSmartThresholds(attributes)));
  Write("m.json", R"({"master": {"identify": "d.hex",
                      "smart": {"data": "data.hex", "thresholds": "thresholds.hex", "enabled": false,
                                "abort": true}},
                      "slave": {"identify": "d.hex", "smart": {}}})");
  const MachineConfig m = LoadMachineFile(dir_ / "m.json");
  ASSERT_TRUE(m.master->smart.has_value());
  EXPECT_EQ(m.master->smart->data, BuildSmartData(attributes));
  EXPECT_EQ(m.master->smart->thresholds, BuildSmartThresholds(attributes));
  EXPECT_FALSE(m.master->smart->enabled);
  EXPECT_TRUE(m.master->smart->abort);
  // Every key left out: enabled, and sectors that hold no attribute.
  ASSERT_TRUE(m.slave->smart.has_value());
  EXPECT_TRUE(m.slave->smart->enabled);
  EXPECT_FALSE(m.slave->smart->abort);
  EXPECT_EQ(m.slave->smart->data, EmptySmartSector());
  EXPECT_FALSE(LoadMachineFile(MachinesDir() / "default.json").master->smart.has_value());
}

// The logs, the native maximum and the overlay: each from its key, none
// without it (the drive then refuses the command).
TEST_F(SimMachineFile, LogsNativeMaximumAndOverlayAreRead) {
  auto hex = [](const DriveSector& words) {
    std::ostringstream out;
    for (const uint16_t w : words) out << std::hex << w << ' ';
    return out.str();
  };
  DriveSector errors{}, tests{}, overlay{};
  errors[0] = 0x0201;
  tests[254] = 0x0001;
  overlay[3] = 0x1234;
  Write("d.hex", HexText(256));
  Write("errors.hex", hex(errors));
  Write("tests.hex", hex(tests));
  Write("overlay.hex", hex(overlay));
  Write("m.json", R"({"master": {"identify": "d.hex", "native_max": 281474976710655,
                                 "configuration_overlay": "overlay.hex",
                                 "smart": {"error_log": "errors.hex", "self_test_log": "tests.hex"}},
                      "slave": {"identify": "d.hex", "smart": {}}})");
  const MachineConfig m = LoadMachineFile(dir_ / "m.json");
  ASSERT_TRUE(m.master->smart.has_value());
  EXPECT_EQ(m.master->smart->error_log, errors);
  EXPECT_EQ(m.master->smart->self_test_log, tests);
  EXPECT_EQ(m.master->native_max, 0xFFFF'FFFF'FFFFull);
  EXPECT_EQ(m.master->configuration_overlay, overlay);
  EXPECT_FALSE(m.slave->smart->error_log.has_value());
  EXPECT_FALSE(m.slave->smart->self_test_log.has_value());
  EXPECT_FALSE(m.slave->native_max.has_value());
  EXPECT_FALSE(m.slave->configuration_overlay.has_value());
}

// A saved run's listing holds several blocks: the identify block follows
// no SMART header, the SMART sectors the first and second that follow one.
TEST_F(SimMachineFile, ListingBlocksArePickedByTheirHeaders) {
  auto listing = [](uint8_t fill) {
    std::string out;
    for (unsigned line = 0; line < 32; ++line) {
      char text[16];
      std::snprintf(text, sizeof text, "%04X:  ", line * 16);
      out += text;
      for (unsigned j = 0; j < 16; ++j) {
        std::snprintf(text, sizeof text, "%02X ", fill);
        out += text;
      }
      // The characters column as the program shows the byte.
      out += "   " + std::string(16, fill < 0x20 || fill > 0xA0 ? '.' : static_cast<char>(fill)) + "\r\n";
    }
    return out;
  };
  auto words = [](uint8_t fill) {
    DriveSector w;
    w.fill(static_cast<uint16_t>(fill << 8 | fill));
    return w;
  };
  const std::string saved = "DRVSCOPE banner\r\n\r\nPhysical disk 0 : The identification gave the "
                            "following codes : \r\n\r\n" + listing(0x11) +
                            "\r\nSecteur des donn\x82" "es SMART : \r\n\r\n" + listing(0x22) +
                            "\r\nSMART thresholds sector : \r\n\r\n" + listing(0x33) + "\r\n";
  const fs::path file = Write("saved.txt", saved);
  EXPECT_EQ(LoadSectorFile(file), words(0x11));
  EXPECT_EQ(LoadSectorFile(file, SavedBlock::kSmartData), words(0x22));
  EXPECT_EQ(LoadSectorFile(file, SavedBlock::kSmartThresholds), words(0x33));
  // A listing of one block without any header is an identify block.
  const fs::path one = Write("one.txt", listing(0x44));
  EXPECT_EQ(LoadSectorFile(one), words(0x44));
  // Saved without /S: no SMART sector to give.
  const fs::path two = Write("two.txt", "Physical disk 0 : x\r\n" + listing(0x11) + "\r\nnot found\r\n" +
                                            "SMART health        : not supported\r\n");
  EXPECT_EQ(LoadSectorFile(two), words(0x11));
  for (const auto& [path, block, problem] :
       {std::tuple{two, SavedBlock::kSmartData, "no listing of the SMART data sector"},
        std::tuple{one, SavedBlock::kSmartThresholds, "no listing of the SMART thresholds sector"},
        std::tuple{Write("drives.txt", listing(1) + "\r\n" + listing(2)), SavedBlock::kIdentify,
                   "listings of two drives"},
        std::tuple{Write("only.txt", "SMART data sector : \r\n" + listing(1) + "SMART thresholds sector : \r\n" +
                                         listing(2)),
                   SavedBlock::kIdentify, "no identify listing"}}) {
    try {
      LoadSectorFile(path, block);
      ADD_FAILURE() << path << " accepted";
    } catch (const MachineFileError& e) {
      EXPECT_NE(std::string(e.what()).find(problem), std::string::npos) << e.what();
    }
  }
}

struct BadFile {
  const char* name;
  const char* machine;     // contents of m.json; nullptr: no machine file at all
  const char* identify;    // contents of d.hex (nullptr: none written)
  const char* blamed;      // the file the message must name
  const char* problem;     // a part of the message
};

class SimMachineFileError : public SimMachineFile, public ::testing::WithParamInterface<BadFile> {};

TEST_P(SimMachineFileError, OneMessageNamingTheFile) {
  const BadFile& b = GetParam();
  if (b.machine != nullptr) {
    std::string machine = b.machine;
    // A NUL, then more: the parser would take the NUL for the end.
    if (machine == "<NUL after the value>") machine = std::string("{\"controller\": false}") + '\0' + "garbage";
    if (machine == "<NUL inside>") machine = std::string("{\"controller\": fa") + '\0' + "lse}";
    Write("m.json", machine);
  }
  if (b.identify != nullptr) {
    std::string identify = b.identify;
    if (identify == "<good>") identify = HexText(256);
    if (identify == "<255 words>") identify = HexText(255);
    if (identify == "<bad word>") identify = HexText(40) + "zz12 " + HexText(215);
    if (identify == "<300 bytes>") identify = std::string(300, '\0');
    Write("d.hex", identify);
  }
  const std::string message = ErrorOf(dir_ / "m.json");
  ASSERT_FALSE(message.empty()) << "the file was accepted";
  EXPECT_EQ(message.rfind((dir_ / b.blamed).string() + ": ", 0), 0u) << message;
  EXPECT_NE(message.find(b.problem), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, SimMachineFileError,
    ::testing::Values(
        BadFile{"missing_file", nullptr, nullptr, "m.json", "cannot open"},
        BadFile{"malformed_json", R"({"master": {"identify": "d.hex",})", nullptr, "m.json", "not valid JSON"},
        BadFile{"malformed_json_says_where", "{\n  \"master\": null,\n}\n", nullptr, "m.json",
                "not valid JSON at line 3, column 1: \"}\" where a key in double quotes is due"},
        BadFile{"json_cut_short", "{\"master\": null", nullptr, "m.json",
                "not valid JSON at line 1, column 16: the end of the file where \",\" or \"}\" is due"},
        BadFile{"not_an_object", "[1, 2]", nullptr, "m.json", "JSON object"},
        BadFile{"nul_after_the_value", "<NUL after the value>", nullptr, "m.json",
                "not valid JSON at line 1, column 22: byte 00h where the end of the file is due"},
        BadFile{"nul_inside", "<NUL inside>", nullptr, "m.json", "not valid JSON at line 1, column 18: byte 00h"},
        BadFile{"unknown_key", R"({"master": null, "slaev": null})", nullptr, "m.json", "\"slaev\""},
        BadFile{"wrong_type", R"({"controller": "yes"})", nullptr, "m.json", "true or false"},
        BadFile{"unknown_key_in_secondary", R"({"secondary": {"maser": null}})", nullptr, "m.json",
                "\"maser\" in \"secondary\""},
        BadFile{"secondary_not_an_object", R"({"secondary": 1})", nullptr, "m.json",
                "\"secondary\" must be an object"},
        BadFile{"secondary_drive_error_named",
                R"({"secondary": {"slave": {"identify": "d.hex", "rpm": "fast"}}})", "<good>",
                "m.json", "\"rpm\" in \"secondary\" \"slave\""},
        BadFile{"packet_not_a_bool", R"({"master": {"identify": "d.hex", "packet": 1}})", "<good>",
                "m.json", "\"packet\" in \"master\" must be true or false"},
        BadFile{"negative_rpm", R"({"master": {"identify": "d.hex", "rpm": -1}})", "<good>", "m.json",
                "\"rpm\""},
        BadFile{"rpm_as_text", R"({"master": {"identify": "d.hex", "rpm": "7200"}})", "<good>",
                "m.json", "\"rpm\" in \"master\" must be a number"},
        BadFile{"rpm_too_high", R"({"master": {"identify": "d.hex", "rpm": 1000000.5}})", "<good>",
                "m.json", "from 0 to 1000000"},
        BadFile{"free_port_reads", R"({"timing": {"port_read_ns": 0}})", nullptr, "m.json",
                "from 1 to"},
        BadFile{"bad_index_fault", R"({"master": {"identify": "d.hex", "faults": {"index": "on"}}})",
                "<good>", "m.json", "stuck_set"},
        BadFile{"no_identify", R"({"master": {"rpm": 5400}})", nullptr, "m.json", "\"identify\""},
        BadFile{"missing_identify_file", R"({"master": {"identify": "d.hex"}})", nullptr, "d.hex",
                "cannot open"},
        BadFile{"wrong_size_binary", R"({"master": {"identify": "d.hex"}})", "<300 bytes>", "d.hex",
                "300 bytes, expected 512"},
        BadFile{"too_few_words", R"({"slave": {"identify": "d.hex"}})", "<255 words>", "d.hex",
                "255 hexadecimal words, expected 256"},
        BadFile{"bad_hex_word", R"({"master": {"identify": "d.hex"}})", "<bad word>", "d.hex",
                "line 6: word 40 \"zz12\""},
        BadFile{"unknown_key_in_tertiary", R"({"tertiary": {"slavee": null}})", nullptr, "m.json",
                "\"slavee\" in \"tertiary\""},
        BadFile{"pci_not_an_array", R"({"pci": {}})", nullptr, "m.json", "\"pci\" must be an array"},
        BadFile{"pci_unknown_key", R"({"pci": [{"address": "00:00.0", "vendor": "8086", "device": "1237",
                "class": "060000", "irq": 5}]})", nullptr, "m.json", "\"irq\" in \"pci\" function 0"},
        BadFile{"pci_bad_address", R"({"pci": [{"address": "00:20.0", "vendor": "8086", "device": "1",
                "class": "060000"}]})", nullptr, "m.json", "\"BB:DD.F\""},
        BadFile{"pci_vendor_as_number", R"({"pci": [{"address": "00:00.0", "vendor": 32902,
                "device": "1", "class": "060000"}]})", nullptr, "m.json", "\"vendor\" in \"pci\" function 0"},
        BadFile{"pci_no_vendor", R"({"pci": [{"address": "00:00.0", "vendor": "ffff", "device": "1",
                "class": "060000"}]})", nullptr, "m.json", "0 to fffe"},
        BadFile{"pci_class_missing", R"({"pci": [{"address": "00:00.0", "vendor": "8086", "device": "1"}]})",
                nullptr, "m.json", "needs \"class\""},
        BadFile{"pci_twice_at_one_address", R"({"pci": [{"address": "00:00.0", "vendor": "8086", "device": "1",
                "class": "060000"}, {"address": "00:00.0", "vendor": "8086", "device": "2", "class": "060000"}]})",
                nullptr, "m.json", "two functions at 00:00.0"},
        BadFile{"pci_function_without_function_0", R"({"pci": [{"address": "00:01.1", "vendor": "8086",
                "device": "7010", "class": "010180"}]})", nullptr, "m.json", "no function 0"},
        BadFile{"pci_native_channels_missing", R"({"pci": [{"address": "00:05.0", "vendor": "105a",
                "device": "4d69", "class": "010185", "channels": [{"command": "c000", "control": "c402"}]}]})",
                nullptr, "m.json", "1 \"channels\" where its class says 2"},
        BadFile{"pci_channels_on_another_class", R"({"pci": [{"address": "00:04.0", "vendor": "144d",
                "device": "a808", "class": "010802", "channels": []}]})", nullptr, "m.json",
                "only an IDE function"},
        BadFile{"pci_command_misaligned", R"({"pci": [{"address": "00:05.0", "vendor": "105a",
                "device": "4d69", "class": "010181", "channels": [{"command": "c004", "control": "c402"}]}]})",
                nullptr, "m.json", "multiple of 8"},
        BadFile{"pci_control_misaligned", R"({"pci": [{"address": "00:05.0", "vendor": "105a",
                "device": "4d69", "class": "010181", "channels": [{"command": "c000", "control": "c400"}]}]})",
                nullptr, "m.json", "2 more than a multiple of 4"},
        BadFile{"pci_channel_drive_error_named", R"({"pci": [{"address": "00:05.0", "vendor": "105a",
                "device": "4d69", "class": "010181", "channels": [{"command": "c000", "control": "c402",
                "slave": {"identify": "d.hex", "rpm": "fast"}}]}]})", "<good>", "m.json",
                "\"rpm\" in channel 0 of \"pci\" function 0 \"slave\""},
        BadFile{"five_digit_word", R"({"master": {"identify": "d.hex"}})", "12345", "d.hex",
                "word 0 \"12345\""},
        BadFile{"abar_on_an_ide_function",
                R"({"pci": [{"address": "00:01.0", "vendor": "8086", "device": "7010",
                             "class": "010180", "abar": "febff000"}]})",
                nullptr, "m.json", "only an AHCI function (class 010601)"},
        BadFile{"ahci_without_ports",
                R"({"pci": [{"address": "00:02.0", "vendor": "8086", "device": "2922",
                             "class": "010601", "abar": "febff000"}]})",
                nullptr, "m.json", "needs \"ports\""},
        BadFile{"ahci_without_abar",
                R"({"pci": [{"address": "00:02.0", "vendor": "8086", "device": "2922",
                             "class": "010601", "ports": [null]}]})",
                nullptr, "m.json", "needs \"abar\""},
        BadFile{"abar_not_aligned",
                R"({"pci": [{"address": "00:02.0", "vendor": "8086", "device": "2922",
                             "class": "010601", "abar": "febff010", "ports": [null]}]})",
                nullptr, "m.json", "multiple of 1000h"},
        BadFile{"bad_link_rate",
                R"({"pci": [{"address": "00:02.0", "vendor": "8086", "device": "2922",
                             "class": "010601", "abar": "febff000",
                             "ports": [{"identify": "d.hex", "link_gbps": 2}]}]})",
                "<good>", "m.json", "\"link_gbps\" in port 0 of \"pci\" function 0"},
        BadFile{"unknown_key_in_a_port",
                R"({"pci": [{"address": "00:02.0", "vendor": "8086", "device": "2922",
                             "class": "010601", "abar": "febff000",
                             "ports": [{"identify": "d.hex", "speed": 3}]}]})",
                "<good>", "m.json", "\"speed\" in port 0"},
        BadFile{"cap_ports_zero",
                R"({"pci": [{"address": "00:02.0", "vendor": "8086", "device": "2922",
                             "class": "010601", "abar": "febff000", "cap_ports": 0, "ports": [null]}]})",
                nullptr, "m.json", "\"cap_ports\" in \"pci\" function 0 must be a whole number from 1 to 32"},
        BadFile{"cap_ports_past_32",
                R"({"pci": [{"address": "00:02.0", "vendor": "8086", "device": "2922",
                             "class": "010601", "abar": "febff000", "cap_ports": 33, "ports": [null]}]})",
                nullptr, "m.json", "from 1 to 32"},
        BadFile{"pi_as_a_number",
                R"({"pci": [{"address": "00:02.0", "vendor": "8086", "device": "2922",
                             "class": "010601", "abar": "febff000", "pi": 3, "ports": [null]}]})",
                nullptr, "m.json", "\"pi\" in \"pci\" function 0 must be a hexadecimal number"},
        BadFile{"pi_on_an_ide_function",
                R"({"pci": [{"address": "00:01.0", "vendor": "8086", "device": "7010",
                             "class": "010180", "pi": "1"}]})",
                nullptr, "m.json", "only an AHCI function (class 010601)"},
        BadFile{"signature_not_hexadecimal",
                R"({"pci": [{"address": "00:02.0", "vendor": "8086", "device": "2922",
                             "class": "010601", "abar": "febff000",
                             "ports": [{"identify": "d.hex", "signature": "disk"}]}]})",
                "<good>", "m.json", "\"signature\" in port 0 of \"pci\" function 0"},
        BadFile{"bios_command_not_a_bool",
                R"({"pci": [{"address": "00:02.0", "vendor": "8086", "device": "2922",
                             "class": "010601", "abar": "febff000",
                             "ports": [{"identify": "d.hex", "bios_command": 1}]}]})",
                "<good>", "m.json", "\"bios_command\" in port 0 of \"pci\" function 0 must be true or false"},
        BadFile{"will_not_stop_not_a_bool",
                R"({"pci": [{"address": "00:02.0", "vendor": "8086", "device": "2922",
                             "class": "010601", "abar": "febff000",
                             "ports": [{"identify": "d.hex", "will_not_stop": "yes"}]}]})",
                "<good>", "m.json", "\"will_not_stop\" in port 0"},
        BadFile{"two_ahci_functions",
                R"({"pci": [{"address": "00:02.0", "vendor": "8086", "device": "2922",
                             "class": "010601", "abar": "febff000", "ports": [null]},
                            {"address": "00:03.0", "vendor": "8086", "device": "2922",
                             "class": "010601", "abar": "febfe000", "ports": [null]}]})",
                nullptr, "m.json", "more than one AHCI function"},
        BadFile{"v86_not_a_bool", R"({"v86": 1})", nullptr, "m.json", "true or false"},
        BadFile{"native_max_beyond_48_bits",
                R"({"master": {"identify": "d.hex", "native_max": 281474976710656}})", "<good>", "m.json",
                "\"native_max\" in \"master\" must be a whole number from 0 to 281474976710655"},
        BadFile{"overlay_not_a_name",
                R"({"master": {"identify": "d.hex", "configuration_overlay": true}})", "<good>", "m.json",
                "\"configuration_overlay\" in \"master\" must be a file name"},
        BadFile{"native_max_on_a_packet_device",
                R"({"master": {"identify": "d.hex", "packet": true, "native_max": 5}})", "<good>", "m.json",
                "packet device"},
        BadFile{"error_log_file_missing",
                R"({"master": {"identify": "d.hex", "smart": {"error_log": "e.hex"}}})", "<good>", "e.hex",
                "cannot open"},
        BadFile{"bios_disks_not_a_list", R"({"bios_disks": {"sectors": 1}})", nullptr, "m.json",
                "\"bios_disks\" must be an array"},
        BadFile{"bios_disk_without_sectors", R"({"bios_disks": [{"path": null}]})", nullptr, "m.json",
                "BIOS disk 0 needs \"sectors\""},
        BadFile{"bios_disk_path_host", R"({"bios_disks": [{"sectors": 1, "path": {"host": "USB"}}]})", nullptr,
                "m.json", "\"host\" in the path of BIOS disk 0 must be \"PCI\" or \"ISA\""},
        BadFile{"bios_disk_interface_too_long",
                R"({"bios_disks": [{"sectors": 1, "path": {"host": "PCI", "address": "00:01.1",
                                                           "interface": "PARALLELATA"}}]})",
                nullptr, "m.json", "\"interface\" in the path of BIOS disk 0"},
        BadFile{"bios_disk_unknown_key", R"({"bios_disks": [{"sectors": 1, "size": 2}]})", nullptr, "m.json",
                "unknown key \"size\" in BIOS disk 0"},
        BadFile{"smart_unknown_key", R"({"master": {"identify": "d.hex", "smart": {"dat": "d.hex"}}})",
                "<good>", "m.json", "\"dat\" in \"master\" smart"},
        BadFile{"smart_data_not_a_name", R"({"master": {"identify": "d.hex", "smart": {"data": 5}}})",
                "<good>", "m.json", "\"data\" in \"master\" smart must be a file name"},
        BadFile{"smart_enabled_not_a_bool",
                R"({"master": {"identify": "d.hex", "smart": {"enabled": "yes"}}})", "<good>", "m.json",
                "\"enabled\" in \"master\" smart must be true or false"},
        BadFile{"smart_on_a_packet_device",
                R"({"master": {"identify": "d.hex", "packet": true, "smart": {}}})", "<good>", "m.json",
                "packet device"},
        BadFile{"smart_thresholds_file_missing",
                R"({"master": {"identify": "d.hex", "smart": {"thresholds": "t.hex"}}})", "<good>", "t.hex",
                "cannot open"},
        BadFile{"smart_data_too_short",
                R"({"master": {"identify": "d.hex", "smart": {"data": "d.hex"}}})", "<255 words>", "d.hex",
                "255 hexadecimal words"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// The built program: bad machine files give exit status 2, one line on
// standard error and nothing on standard output.
class SimLinuxProgram : public SimMachineFile {
 protected:
  static fs::path Binary() {
    if (const char* env = std::getenv("DRVSCOPE_EN_BINARY")) return env;
    return LinuxProgram("en");
  }
  struct Outcome {
    int status;
    std::string out, err;
  };
  // Starts the program on a machine with the Ctrl-C hook on a socket
  // (DRVSCOPE_BREAK_READY_FD), standard output to `out`; returns its pid
  // and sets `hook` to this end of the socket, where the program says when
  // its handler is in place and then waits until released.
  pid_t StartWithReadyHook(const std::string& machine, const char* option, const fs::path& out,
                           int& hook) {
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0) return -1;
    const std::string binary = Binary().string();
    const pid_t pid = fork();
    if (pid == 0) {
      close(sockets[0]);
      setenv("DRVSCOPE_BREAK_READY_FD", std::to_string(sockets[1]).c_str(), 1);
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(o, 1);
      execl(binary.c_str(), binary.c_str(), "--machine", machine.c_str(), option,
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(sockets[1]);
    if (pid < 0) {
      close(sockets[0]);
      return pid;
    }
    hook = sockets[0];
    return pid;
  }
  Outcome Run(const std::string& args, const std::string& prefix = "") {
    const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
    const std::string command = prefix + "'" + Binary().string() + "' " + args + " >'" + out.string() +
                                "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    return Outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadWholeFile(out), ReadWholeFile(err)};
  }
  void SetUp() override {
    SimMachineFile::SetUp();
    ASSERT_TRUE(fs::exists(Binary())) << Binary() << " is not built";
  }
};

TEST_F(SimLinuxProgram, RunsASampleMachine) {
  const Outcome o = Run("--machine '" + (MachinesDir() / "two-drives.json").string() + "' /D1");
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(o.err.empty()) << o.err;
  EXPECT_NE(o.out.find("Physical disk 1 : End of identification.\r\n"), std::string::npos);
  EXPECT_NE(o.out.find("EXAMPLE DRIVE 2100B"), std::string::npos);
  EXPECT_EQ(o.out.find("Physical disk 0"), std::string::npos);
}

TEST_F(SimLinuxProgram, BadMachineFileStopsBeforeAnyOutput) {
  Write("m.json", R"({"master": {"identify": "d.hex"}})");
  Write("d.hex", "0040 3fff zz");
  const Outcome o = Run("--machine '" + (dir_ / "m.json").string() + "'");
  EXPECT_EQ(o.status, 2);
  EXPECT_TRUE(o.out.empty()) << o.out;
  EXPECT_NE(o.err.find((dir_ / "d.hex").string()), std::string::npos) << o.err;
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  const Outcome missing = Run("--machine '" + (dir_ / "nowhere.json").string() + "'");
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(missing.out.empty());
  EXPECT_NE(missing.err.find("nowhere.json"), std::string::npos) << missing.err;
}

TEST_F(SimLinuxProgram, InterruptEndsTheRunWithCode255) {
  // The program says on a socket when its Ctrl-C handler is in place and
  // waits there; the interrupt is sent only then, so that neither a slow
  // start (the signal before the handler: status 130) nor a fast run (over
  // before the signal: status 0) can decide the result.
  const fs::path out = dir_ / "stdout";
  int hook = -1;
  const pid_t pid = StartWithReadyHook((MachinesDir() / "busy-forever.json").string(), nullptr, out, hook);
  ASSERT_GE(pid, 0);
  char ready = 0;
  const ssize_t got = read(hook, &ready, 1);
  if (got == 1) kill(pid, SIGINT);
  int raw = 0;
  waitpid(pid, &raw, 0);
  close(hook);
  ASSERT_EQ(got, 1) << "the program ended without saying its handler was in place";
  EXPECT_EQ(ready, 'R');
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
  EXPECT_EQ(WEXITSTATUS(raw), 255);
  // Nothing of the run came out: it was stopped before the banner.
  EXPECT_EQ(ReadWholeFile(out), "");
}

TEST_F(SimLinuxProgram, RunsThroughWhenReleasedAfterSayingReady) {
  // The same hand-shake without the interrupt: once released, the run goes
  // on to its end as it would without the hook (exit 0, the banner out).
  const fs::path out = dir_ / "stdout";
  int hook = -1;
  const pid_t pid = StartWithReadyHook((MachinesDir() / "two-drives.json").string(), "/D1", out, hook);
  ASSERT_GE(pid, 0);
  char ready = 0;
  const ssize_t got = read(hook, &ready, 1);
  close(hook);  // the release
  int raw = 0;
  waitpid(pid, &raw, 0);
  EXPECT_EQ(got, 1);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_NE(ReadWholeFile(out).find("Physical disk 1 : End of identification.\r\n"), std::string::npos);
}

}  // namespace
