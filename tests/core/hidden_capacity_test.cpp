// The capacity a drive hides, under /X: a host protected area (the native
// maximum above what the identify data offers) and a device configuration
// overlay (its largest capacity, the modes and features it allows that the
// identify data does not show); read on both transports, and a drive that
// refuses both commands, as QEMU's do, gets no line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_output.h"
#include "messages/catalogue.h"
#include "platform/sim/runner.h"
#include "sim/config/machine_config.h"
#include "sim/ide/smart_sectors.h"

namespace {

constexpr uint16_t kWordCommandSet1 = 82, kWordCommandSet2 = 83;

// The example drive with LBA28 addresses (1000000 sectors), Multiword DMA
// 0-2 and Ultra DMA 0-5, SMART in its feature words; `hpa` and `overlay`
// set the bits of words 82 and 83 that say it has those features.
DriveConfig Drive(bool hpa, bool overlay, bool lba48 = false) {
  DriveConfig d = ExampleDrive();
  DriveSector& w = d.identify;
  w[49] = 0x0300;  // DMA and LBA
  w[53] = 0x0004;  // word 88 valid
  w[60] = static_cast<uint16_t>(1000000 & 0xFFFF);
  w[61] = static_cast<uint16_t>(1000000 >> 16);
  w[63] = 0x0007;
  w[88] = 0x003F;
  w[kWordCommandSet1] = static_cast<uint16_t>(0x0001 | (hpa ? 0x0400 : 0));
  w[kWordCommandSet2] = static_cast<uint16_t>(0x4000 | (overlay ? 0x0800 : 0) | (lba48 ? 0x0400 : 0));
  if (lba48) {
    w[100] = 0x0000;
    w[101] = 0x0000;
    w[102] = 0x0001;  // 2^32 sectors
  }
  return d;
}

// The overlay's sector: Multiword DMA 0-2, Ultra DMA 0-6, the largest
// address, SMART, security, the host protected area and 48-bit addresses
// allowed, the integrity word.
DriveSector OverlaySector(uint64_t max_address) {
  DriveSector w{};
  w[0] = 0x0002;
  w[1] = 0x0007;
  w[2] = 0x007F;
  for (int k = 0; k < 4; ++k) w[3 + k] = static_cast<uint16_t>(max_address >> (16 * k));
  w[7] = 0x0189;  // bits 0, 3, 7, 8
  w[255] = 0x00A5;
  SetSectorChecksum(w);
  return w;
}

MachineConfig With(const DriveConfig& d) {
  MachineConfig m = DefaultMachine();
  m.master = d;
  return m;
}

// The report's line that starts with `label`, or "" when there is none.
std::string LineOf(const std::string& output, const Message& label) {
  for (const std::string& line : SplitLines(output)) {
    if (line.rfind(M(label), 0) == 0) return line.substr(label.length);
  }
  return "";
}

std::vector<uint8_t> Commands(const RunResult& r) {
  std::vector<uint8_t> commands;
  for (const PortWrite& w : r.writes) {
    if (w.port == 0x1F7) commands.push_back(w.value);
  }
  return commands;
}

TEST(HiddenCapacity, HostProtectedAreaShowsTheHiddenSectors) {
  DriveConfig d = Drive(true, false);
  d.native_max = 1999999;  // the highest address: 2000000 sectors
  const RunResult r = RunProgram(With(d), {"/D0", "/X"});
  EXPECT_EQ(LineOf(r.output, MsgNativeMaximum),
            InThisBuild("2000000 sectors, 1000000 hidden (512 MB)", "2000000 secteurs, 1000000 cach\x82s (512 Mo)"));
  EXPECT_EQ(Commands(r), (std::vector<uint8_t>{0xEC, 0xF8}));
  // The drive's LBA select and the 28-bit address read back; nothing else written.
  EXPECT_EQ(r.DistinctWritesTo(0x1F6), (std::vector<uint8_t>{0xA0, 0xE0, 0xA0}));
}

TEST(HiddenCapacity, AnLba48DriveAnswersTheExtFormWithItsHighBytes) {
  DriveConfig d = Drive(true, false, true);
  d.native_max = 0x1'2345'6789;
  const RunResult r = RunProgram(With(d), {"/D0", "/X"});
  EXPECT_EQ(LineOf(r.output, MsgNativeMaximum), InThisBuild("4886718346 sectors, 591751050 hidden (302 GB)",
                                                            "4886718346 secteurs, 591751050 cach\x82s (302 Go)"));
  EXPECT_EQ(Commands(r), (std::vector<uint8_t>{0xEC, 0x27}));
  // HOB set for the high bytes, then cleared again, before the final reset.
  const std::vector<uint8_t> control = r.DistinctWritesTo(0x3F6);
  EXPECT_EQ(control, (std::vector<uint8_t>{0x04, 0x00, 0x80, 0x00, 0x04, 0x00}));
}

TEST(HiddenCapacity, NoneHiddenAndTheSameOnASataPort) {
  DriveConfig d = Drive(true, false);
  d.native_max = 999999;
  const std::string line = InThisBuild("1000000 sectors", "1000000 secteurs");
  EXPECT_EQ(LineOf(RunProgram(With(d), {"/D0", "/X"}).output, MsgNativeMaximum), line);
  d.native_max = 1999999;
  MachineConfig sata = DefaultMachine();
  sata.controller = false;
  sata.master.reset();
  sata.ahci = AhciConfig{};
  sata.ahci->ports = {AhciPortConfig{.drive = d}};
  const RunResult r = RunProgram(sata, {"/A", "/X"});
  EXPECT_EQ(LineOf(r.output, MsgNativeMaximum),
            InThisBuild("2000000 sectors, 1000000 hidden (512 MB)", "2000000 secteurs, 1000000 cach\x82s (512 Mo)"));
  EXPECT_EQ(r.ahci_commands, (std::vector<uint8_t>{0xEC, 0xF8}));
  EXPECT_EQ(r.not_as_found, std::vector<std::string>{});
}

TEST(HiddenCapacity, OverlayShowsItsLargestCapacityAndWhatItHides) {
  DriveConfig d = Drive(true, true);
  d.configuration_overlay = OverlaySector(2999999);
  const RunResult r = RunProgram(With(d), {"/D0", "/X"});
  EXPECT_EQ(LineOf(r.output, MsgNativeMaximum), "") << "the drive refused READ NATIVE MAX";
  EXPECT_EQ(LineOf(r.output, MsgOverlayMaximum),
            InThisBuild("3000000 sectors, 2000000 hidden (1.02 GB)", "3000000 secteurs, 2000000 cach\x82s (1,02 Go)"));
  // Ultra DMA 6 and security and 48-bit addresses: the identify data shows
  // neither; SMART and the host protected area it shows.
  EXPECT_EQ(LineOf(r.output, MsgOverlayHides),
            InThisBuild("Ultra DMA 6, security, 48-bit addressing",
                        "Ultra DMA 6, s\x82" "curit\x82" ", adressage 48 bits"));
  EXPECT_EQ(Commands(r), (std::vector<uint8_t>{0xEC, 0xF8, 0xB1}));
  EXPECT_EQ(r.DistinctWritesTo(0x1F1), (std::vector<uint8_t>{0x00, 0xC2}));

  // An overlay that allows no more than the drive shows.
  DriveSector same = OverlaySector(999999);
  same[2] = 0x003F;
  same[7] = 0x0081;  // SMART and the host protected area
  SetSectorChecksum(same);
  d.configuration_overlay = same;
  const RunResult plain = RunProgram(With(d), {"/D0", "/X"});
  EXPECT_EQ(LineOf(plain.output, MsgOverlayMaximum), InThisBuild("1000000 sectors", "1000000 secteurs"));
  EXPECT_EQ(LineOf(plain.output, MsgOverlayHides), InThisBuild("nothing", "rien"));
}

TEST(HiddenCapacity, AnOverlayWithAWrongChecksumIsNotShown) {
  DriveConfig d = Drive(false, true);
  DriveSector wrong = OverlaySector(2999999);
  wrong[3] ^= 0x0001;
  d.configuration_overlay = wrong;
  const RunResult r = RunProgram(With(d), {"/D0", "/X"});
  EXPECT_EQ(LineOf(r.output, MsgOverlayMaximum), M(MsgOverlayUnchecked));
  EXPECT_EQ(LineOf(r.output, MsgOverlayHides), "");
}

// QEMU's disks: both commands refused, no line and no error; the report is
// the one the drive gets with its words saying neither feature (except the
// features line, which names the host protected area).
TEST(HiddenCapacity, RefusedByTheDriveGivesNoLine) {
  const RunResult both = RunProgram(With(Drive(true, true)), {"/D0", "/X"});
  EXPECT_EQ(Commands(both), (std::vector<uint8_t>{0xEC, 0xF8, 0xB1}));
  std::string expected = MaskSpeed(RunProgram(With(Drive(false, false)), {"/D0", "/X"}).output);
  std::string got = MaskSpeed(both.output);
  const std::string features = M(MsgFeatures);
  got.erase(got.find(features), got.find("\r\n", got.find(features)) - got.find(features));
  expected.erase(expected.find(features), expected.find("\r\n", expected.find(features)) - expected.find(features));
  EXPECT_EQ(got, expected);
  EXPECT_EQ(both.output.find(M(MsgError)), std::string::npos);
}

TEST(HiddenCapacity, NothingIsAskedWithoutX) {
  DriveConfig d = Drive(true, true);
  d.native_max = 1999999;
  d.configuration_overlay = OverlaySector(2999999);
  for (const char* options : {"/D0", "/D0/S", "/D0/L"}) {
    const RunResult r = RunProgram(With(d), {options});
    for (const uint8_t command : Commands(r)) {
      EXPECT_TRUE(command == 0xEC || command == 0xB0) << options << " sent " << int{command};
    }
    EXPECT_EQ(LineOf(r.output, MsgNativeMaximum), "") << options;
  }
}

}  // namespace
