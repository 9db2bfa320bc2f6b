// Whole runs on simulated PCs with both channels and a packet device (a
// CD/DVD drive): which drive is reported how, and where the program's port
// accesses go.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "channel_ports.h"
#include "expected_output.h"
#include "messages/catalogue.h"
#include "platform/sim/runner.h"
#include "report/sections.h"
#include "sim/config/machine_config.h"
#include "sim/loader/sector_file.h"
#include "support/test_paths.h"

namespace {

DriveConfig DvdDrive() {
  DriveConfig d;
  d.identify = LoadSectorFile(MachinesDir() / "dvd-rom.hex");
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
// The ATAPI block of the DVD drive of tests/machines/dvd-rom.hex.
std::string DvdBlock(bool swap = true) {
  const std::string serial = swap ? "EXCD00012345" : "XEDC00103254";
  const std::string reference = swap ? "1.04" : ".140";
  const std::string model = swap ? "EXAMPLE DVD-ROM DRIVE 16X" : "XEMALP EVD-DOR MRDVI E61 X";
  return InThisBuild(
      "  Device type         : CD/DVD drive, removable\r\n"
      "  Serial number       : " + serial + "\r\n"
      "  Reference           : " + reference + "\r\n"
      "  Model               : " + model + "\r\n"
      "  Packet size         : 12 bytes\r\n"
      "  ATA versions        : 4 5 6\r\n"
      "  PIO modes           : 0 1 2 3 4\r\n"
      "  Multiword DMA       : 0 1 2, mode 2 active\r\n"
      "  Ultra DMA           : 0 1 2 3 4 5, mode 2 active\r\n"
      "  Checksum            : correct\r\n",
      "  Type de p\x82riph\x82rique  : lecteur CD/DVD, amovible\r\n"
      "  Num\x82ro de s\x82rie       : " + serial + "\r\n"
      "  R\x82" "f\x82rence             : " + reference + "\r\n"
      "  Mod\x8Ale                : " + model + "\r\n"
      "  Taille des paquets    : 12 octets\r\n"
      "  Versions ATA          : 4 5 6\r\n"
      "  Modes PIO             : 0 1 2 3 4\r\n"
      "  DMA multimot          : 0 1 2, mode 2 actif\r\n"
      "  Ultra DMA             : 0 1 2 3 4 5, mode 2 actif\r\n"
      "  Somme de contr\x93le     : correcte\r\n");
}

std::string AtapiReport(int drive, bool swap = true) {
  return Header(drive) + M(MsgPacketIdentDone) + "\r\n" + DvdBlock(swap);
}

// Without /X a packet device is reported as IDENTIFY DEVICE refused it.
std::string PacketWithoutExtended(int drive) { return Header(drive) + ErrorLine(4, true) + SpeedFailed(); }

TEST(PacketDevice, SecondaryChannelWithoutExtended) {
  const RunResult r = RunProgram(DvdOnSecondary(), {"/C1"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(MaskSpeed(r.output), Banner() + PacketWithoutExtended(2) + "\r\n" + DiskReport(3));
  EXPECT_FALSE(Touches(r, IsPrimaryPort));
  std::vector<std::pair<uint16_t, uint8_t>> ata;
  for (const PortWrite& w : r.writes) {
    if (IsSecondaryPort(w.port)) ata.emplace_back(w.port, w.value);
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
  EXPECT_FALSE(Touches(r, IsSecondaryPort));
}

TEST(PacketDevice, OnThePrimarySlave) {
  MachineConfig m = DefaultMachine();
  m.slave = DvdDrive();
  const RunResult r = RunProgram(m, {"/D1"});
  EXPECT_EQ(r.output, Banner() + PacketWithoutExtended(1));
}

// Under /X the packet device identifies itself with IDENTIFY PACKET
// DEVICE; no speed section follows. The disk beside it is reported as any.
TEST(PacketDevice, ExtendedGivesTheAtapiBlockAndNoSpeed) {
  const RunResult r = RunProgram(DvdOnSecondary(), {"/C1", "/X", "/D0"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, Banner() + AtapiReport(2) + "\r\n");
  // IDENTIFY DEVICE, refused, then IDENTIFY PACKET DEVICE, on the secondary.
  EXPECT_EQ(r.DistinctWritesTo(0x177), (std::vector<uint8_t>{0xEC, 0xA1}));
  EXPECT_EQ(r.word_reads.at(0x170), 256u);
  EXPECT_FALSE(Touches(r, IsPrimaryPort));
}

TEST(PacketDevice, ExtendedOnThePrimarySlaveWithTextsAsSent) {
  MachineConfig m = DefaultMachine();
  m.slave = DvdDrive();
  const RunResult r = RunProgram(m, {"/D1", "/X", "/I"});
  EXPECT_EQ(r.output, Banner() + AtapiReport(1, false));
}

// IDENTIFY PACKET DEVICE that fails: the line of the refused IDENTIFY
// DEVICE, with the code it was refused with, then the speed section, as
// without /X.
TEST(PacketDevice, FailingIdentifyPacketDeviceGivesTheRefusalsLine) {
  struct Row {
    const char* name;
    DriveFaults faults;
  };
  Row rows[] = {{"ends with ERR", {}}, {"DRQ never set", {}}, {"DRQ drops after 100 words", {}},
                {"ERR with error 0", {}}};
  rows[0].faults.error_during_identify = 0x24;
  rows[1].faults.drq_never = true;
  rows[2].faults.drq_drop_after = 100;
  rows[3].faults.error_during_identify = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MachineConfig m = DvdOnSecondary();
    m.secondary->master->faults = row.faults;
    const RunResult with_x = RunProgram(m, {"/C1", "/X", "/D0"});
    const RunResult without_x = RunProgram(m, {"/C1", "/D0"});
    EXPECT_EQ(with_x.output, Banner() + PacketWithoutExtended(2) + "\r\n");
    EXPECT_EQ(with_x.output, without_x.output);
    EXPECT_EQ(with_x.DistinctWritesTo(0x177), (std::vector<uint8_t>{0xEC, 0xA1}));
    EXPECT_EQ(without_x.DistinctWritesTo(0x177), (std::vector<uint8_t>{0xEC}));
  }
}

TEST(PacketDevice, ListingUnderExtendedShowsTheIdentifyPacketDeviceData) {
  const RunResult r = RunProgram(DvdOnSecondary(), {"/C1", "/X", "/D0", "/L32"});
  EXPECT_EQ(r.output,
            Banner() + Header(2) + M(MsgListHeader) + "\r\n\r\n" +
                "0000:  C0 85 00 00 00 00 00 00 00 00 00 00 00 00 00 00    .\x85..............\r\n"
                "0010:  00 00 00 00 58 45 44 43 30 30 31 30 33 32 35 34    ....XEDC00103254\r\n"
                "\r\n");
  // Without /X: IDENTIFY DEVICE refused, no data to list.
  const RunResult without_x = RunProgram(DvdOnSecondary(), {"/C1", "/D0", "/L32"});
  EXPECT_EQ(without_x.output, Banner() + Header(2) + ErrorLine(4, true) + "\r\n");
}

// A disk never gets IDENTIFY PACKET DEVICE, with or without /X.
TEST(PacketDevice, DiskIsNeverAskedForPacketData) {
  const RunResult r = RunProgram(DvdOnSecondary(), {"/C2", "/X"});
  EXPECT_EQ(r.DistinctWritesTo(0x1F7), (std::vector<uint8_t>{0xEC}));
  EXPECT_NE(r.output.find(AtapiReport(2)), std::string::npos);
}

// The device type from word 0 bits 12:8, removable from bit 7, the packet
// size from bits 1:0.
TEST(AtapiBlock, WordZero) {
  struct Row {
    const char* name;
    uint16_t word0;
    const char* type_en;
    const char* type_fr;
    const char* size_en;  // nullptr: no packet size line
    const char* size_fr;
  };
  const Row rows[] = {
      {"CdDvdRemovable", 0x85C0, "CD/DVD drive, removable", "lecteur CD/DVD, amovible", "12 bytes", "12 octets"},
      {"DirectAccessFixed", 0x8000, "direct-access device", "p\x82riph\x82rique \x85 acc\x8As direct",
       "12 bytes", "12 octets"},
      {"TapeSixteenBytePackets", 0x8181, "tape drive, removable", "lecteur de bande, amovible", "16 bytes",
       "16 octets"},
      {"OpticalDisk", 0x8780, "optical disk, removable", "disque optique, amovible", "12 bytes", "12 octets"},
      {"OtherTypeReservedSize", 0x9F02, "type 1Fh", "type 1Fh", nullptr, nullptr},
      {"Type08h", 0x8803, "type 08h", "type 08h", nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    IdentifyBlock block{};
    block.words[0] = row.word0;
    const std::string out = CaptureOutput([&] { ReportPacketDevice(block, true); });
    const std::vector<std::string> lines = SplitLines(out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], M(MsgDeviceType) + InThisBuild(row.type_en, row.type_fr));
    EXPECT_EQ(lines[1], M(MsgSerial));  // empty texts: the label alone
    EXPECT_EQ(lines[3], M(MsgModel));
    const std::string size_line =
        row.size_en == nullptr ? "" : M(MsgPacketSize) + InThisBuild(row.size_en, row.size_fr);
    EXPECT_EQ(lines[4], row.size_en == nullptr ? M(MsgPioModes) + "0" : size_line);
    EXPECT_EQ(lines.back(), M(MsgChecksum) + M(MsgChecksumAbsent));
  }
}

// All-FFFFh and all-0000h blocks still give sane lines: no line past column 79.
TEST(AtapiBlock, JunkBlocksGiveShortLines) {
  for (const uint16_t fill : {0x0000, 0xFFFF}) {
    IdentifyBlock block;
    for (uint16_t& w : block.words) w = fill;
    const std::string out = CaptureOutput([&] { ReportPacketDevice(block, true); });
    for (const std::string& line : SplitLines(out)) EXPECT_LE(line.size(), 79u) << line;
  }
}

}  // namespace
