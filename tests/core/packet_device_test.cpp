// Whole runs on simulated PCs with both channels and a packet device (a
// CD/DVD drive): which drive is reported how, and where the program's port
// accesses go.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "expected_output.h"
#include "platform/sim/runner.h"
#include "sim/identify_file.h"
#include "sim/machine_config.h"

namespace {

std::string MaskSpeed(const std::string& output) {
  return std::regex_replace(output, std::regex("\b([0-9]+) "), "\bN ");
}

DriveConfig DvdDrive() {
  DriveConfig d;
  d.identify = LoadIdentifyFile(std::filesystem::path(__FILE__).parent_path().parent_path() /
                                "machines" / "dvd-rom.hex");
  d.rpm = 0;
  d.packet = true;
  return d;
}

// The example disk on the primary master; on the secondary a DVD drive as
// master and the example disk again as slave.
MachineConfig DvdOnSecondary() {
  MachineConfig m = DefaultMachine();
  m.secondary = ChannelConfig{.controller = true, .master = DvdDrive(), .slave = ExampleDrive()};
  return m;
}

std::string DiskReport(int drive) { return Header(drive) + IdentifiedSummary() + SpeedMeasured(); }
// Without /X a packet device is reported as today: IDENTIFY DEVICE refused.
std::string PacketWithoutExtended(int drive) { return Header(drive) + ErrorLine(4, true) + SpeedFailed(); }

bool OnPrimary(uint16_t port) { return (port >= 0x1F0 && port <= 0x1F7) || port == 0x3F6; }
bool OnSecondary(uint16_t port) { return (port >= 0x170 && port <= 0x177) || port == 0x376; }

bool Touches(const RunResult& r, bool (*on_channel)(uint16_t)) {
  for (const PortWrite& w : r.writes) {
    if (on_channel(w.port)) return true;
  }
  for (const auto& reads : {r.byte_reads, r.word_reads}) {
    for (const auto& [port, count] : reads) {
      if (on_channel(port)) return true;
    }
  }
  return false;
}

TEST(PacketDevice, SecondaryChannelWithoutExtended) {
  const RunResult r = RunProgram(DvdOnSecondary(), {"/C1"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(MaskSpeed(r.output), Banner() + PacketWithoutExtended(2) + "\r\n" + DiskReport(3));
  EXPECT_FALSE(Touches(r, OnPrimary));
  std::vector<std::pair<uint16_t, uint8_t>> ata;
  for (const PortWrite& w : r.writes) {
    if (OnSecondary(w.port)) ata.emplace_back(w.port, w.value);
  }
  ASSERT_GE(ata.size(), 3u);
  EXPECT_EQ(std::vector(ata.end() - 3, ata.end()),
            (std::vector<std::pair<uint16_t, uint8_t>>{{0x376, 0x04}, {0x376, 0x00}, {0x176, 0xA0}}));
}

TEST(PacketDevice, BothChannelsAllFourPositions) {
  MachineConfig m = DvdOnSecondary();
  m.slave = ExampleDrive();
  const RunResult r = RunProgram(m, {"/C2"});
  EXPECT_EQ(MaskSpeed(r.output), Banner() + DiskReport(0) + "\r\n" + DiskReport(1) + "\r\n" +
                                     PacketWithoutExtended(2) + "\r\n" + DiskReport(3));
}

TEST(PacketDevice, PrimaryChannelAloneNeverTouchesTheSecondary) {
  const RunResult r = RunProgram(DvdOnSecondary(), std::vector<std::string>{});
  EXPECT_EQ(MaskSpeed(r.output), Banner() + DiskReport(0) + "\r\n" + Header(1) + NotFound());
  EXPECT_FALSE(Touches(r, OnSecondary));
}

TEST(PacketDevice, OnThePrimarySlave) {
  MachineConfig m = DefaultMachine();
  m.slave = DvdDrive();
  const RunResult r = RunProgram(m, {"/D1"});
  EXPECT_EQ(r.output, Banner() + PacketWithoutExtended(1));
}

}  // namespace
