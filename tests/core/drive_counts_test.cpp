// The drive list and the sizes when a PC or a drive holds more than the
// program's records or numbers: drives past the list's records still count
// for the exit code and can be chosen by number; sizes beyond 64 bits, or
// of sectors no drive has, give one answer in the table and under /X; an
// overlay maximum of all ones, a block size of 2^32 and a version register
// of all ones each get a sound line within 79 columns; a BIOS disk naming a
// drive another one named keeps a row of its own.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "expected_output.h"
#include "messages/catalogue.h"
#include "platform/sim/runner.h"
#include "report/drive_list.h"
#include "sim/config/machine_config.h"
#include "sim/ide/smart_sectors.h"
#include "sim/nvme/nvme_identify.h"

namespace {

// The disk numbers NVMe namespaces start from under /A: after the eight
// positions of the four ISA channels.
constexpr int kFirstNvmeDisk = 8;

// Five controllers of four namespaces each: with the primary's master, 21
// drives, five past the 16 records (disks 23 to 27); the last controller's
// health log has a critical warning.
MachineConfig TwentyOneDrives() {
  MachineConfig m = DefaultMachine();
  for (uint8_t i = 0; i < 5; ++i) {
    NvmeConfig n = ExampleNvme();
    n.device = static_cast<uint8_t>(2 + i);
    n.bar0 = 0xFE000000u + 0x10000u * i;
    n.asq = 0x01000000u + 0x100000u * i;
    n.acq = n.asq + 0x40000;
    n.bios_buffer = n.asq + 0x50000;
    n.namespaces.clear();
    for (uint32_t id = 1; id <= 4; ++id) n.namespaces.push_back(NvmeNamespaceConfig{.id = id, .blocks = 2048});
    SetNvmeNn(n.identify, 4);
    if (i == 4) n.health.critical_warning = 0x04;
    m.nvme.push_back(n);
  }
  return m;
}

// The table's row of `disk`, or "" when it has none.
std::string RowOf(const std::string& output, int disk) {
  const std::string heading = OverviewHeadings();
  const size_t table = output.find(heading);
  if (table == std::string::npos) return "";
  for (const std::string& row : SplitLines(output.substr(table + heading.size()))) {
    const size_t first = row.find_first_not_of(' ');
    if (first != std::string::npos && row.compare(first, std::to_string(disk).size() + 1, std::to_string(disk) + " ") == 0)
      return row;
  }
  return "";
}

// The report's line that starts with `label`, after it; "" when none.
std::string LineOf(const std::string& output, const Message& label) {
  for (const std::string& line : SplitLines(output)) {
    if (line.rfind(M(label), 0) == 0) return line.substr(label.length);
  }
  return "";
}

// The capacity column of a row ("-" when none).
std::string CapacityCell(const std::string& row) {
  const std::string heading = OverviewHeadings();
  const size_t end = heading.find(M(MsgTableHeadCapacity)) + MsgTableHeadCapacity.length;
  // The column is 8 wide, its figures at the right.
  const std::string cell = row.size() >= end ? row.substr(end - 8, 8) : "";
  const size_t first = cell.find_first_not_of(' ');
  return first == std::string::npos ? "" : cell.substr(first);
}

// An ATA master whose identify words are changed.
MachineConfig Master(const std::function<void(DriveSector&)>& change) {
  MachineConfig m = DefaultMachine();
  change(m.master->identify);
  return m;
}

void Lba48Sectors(DriveSector& w, uint64_t sectors) {
  w[83] = static_cast<uint16_t>(0x4000 | 0x0400);
  w[86] = static_cast<uint16_t>(w[86] | 0x0400);
  for (int k = 0; k < 4; ++k) w[100 + k] = static_cast<uint16_t>(sectors >> (16 * k));
}

struct Case {
  const char* what;
  std::function<MachineConfig()> machine;
  std::vector<std::string> args;
  std::function<void(const RunResult&)> check;
};

const Case kCases[] = {
    {"a failing drive past the records counts for the exit code", TwentyOneDrives, {"/A", "/S"},
     [](const RunResult& r) {
       EXPECT_NE(r.output.find(M(MsgTooManyDrives)), std::string::npos);
       EXPECT_EQ(RowOf(r.output, kFirstNvmeDisk + 16), "");  // controller 5's disks are past the table
       EXPECT_EQ(r.exit_code, 3);
     }},
    {"a drive past the records chosen under /B", TwentyOneDrives, {"/B", "/D25"},
     [](const RunResult& r) {
       EXPECT_EQ(r.output.find(M(MsgNoSuchDisk)), std::string::npos) << r.output;
       EXPECT_NE(RowOf(r.output, 25).find("NVMe 00:06.0 n2"), std::string::npos) << r.output;
       EXPECT_EQ(r.exit_code, 0);
     }},
    {"a drive past the records chosen under /B /S, failing", TwentyOneDrives, {"/B", "/S", "/D27"},
     [](const RunResult& r) {
       EXPECT_NE(RowOf(r.output, 27).find(M(MsgTableFailing)), std::string::npos) << r.output;
       EXPECT_EQ(r.exit_code, 3);
     }},
    {"a drive past the records chosen under /B /S, passing", TwentyOneDrives, {"/B", "/S", "/D8"},
     [](const RunResult& r) { EXPECT_EQ(r.exit_code, 0) << r.output; }},
    // 2^64-1 sectors of 512 bytes: no true size in either place.
    {"LBA48 sectors of all ones", [] { return Master([](DriveSector& w) { Lba48Sectors(w, ~0ull); }); },
     {"/A", "/X"},
     [](const RunResult& r) {
       EXPECT_EQ(CapacityCell(RowOf(r.output, 0)), "-") << r.output;
       EXPECT_EQ(LineOf(r.output, MsgCapacity), "") << r.output;
     }},
    // 128 KiB logical sectors (words 117-118: 65536 words): no drive has
    // them, and neither place believes them.
    {"logical sectors of 128 KiB",
     [] {
       return Master([](DriveSector& w) {
         Lba48Sectors(w, 16514064);
         w[106] = 0x4000 | 0x1000;
         w[117] = 0;
         w[118] = 1;
       });
     },
     {"/A", "/X"},
     [](const RunResult& r) {
       EXPECT_EQ(CapacityCell(RowOf(r.output, 0)), "-") << r.output;
       EXPECT_EQ(LineOf(r.output, MsgCapacity), "") << r.output;
     }},
    // 4 KiB logical sectors: both places show the same product.
    {"logical sectors of 4 KiB",
     [] {
       return Master([](DriveSector& w) {
         Lba48Sectors(w, 1'000'000);
         w[106] = 0x4000 | 0x1000;
         w[117] = 2048;
         w[118] = 0;
       });
     },
     {"/A", "/X"},
     [](const RunResult& r) {
       EXPECT_EQ(CapacityCell(RowOf(r.output, 0)), InThisBuild("4.09 GB", "4,09 Go")) << r.output;
       EXPECT_EQ(LineOf(r.output, MsgCapacity).rfind("4096000000", 0), 0u) << r.output;
     }},
    {"an overlay maximum of all ones",
     [] {
       MachineConfig m = Master([](DriveSector& w) { w[83] = static_cast<uint16_t>(0x4000 | 0x0800); });
       DriveSector o{};
       o[0] = 0x0002;
       for (int k = 0; k < 4; ++k) o[3 + k] = 0xFFFF;
       o[255] = 0x00A5;
       SetSectorChecksum(o);
       m.master->configuration_overlay = o;
       return m;
     },
     {"/A", "/X"},
     [](const RunResult& r) { EXPECT_EQ(LineOf(r.output, MsgOverlayMaximum), M(MsgOverlayBeyond48)) << r.output; }},
    // LBADS 32: a block of 2^32 bytes, no drive's: the format shows the
    // power, and the capacity is given in blocks.
    {"a block size of 2^32",
     [] {
       MachineConfig m = DefaultMachine();
       NvmeConfig n = ExampleNvme();
       NvmeIdentifyBytes id = IdentifyNamespaceBytes(n.namespaces[0]);
       id[128 + 2] = 32;
       n.namespaces[0].identify = id;
       m.nvme.push_back(n);
       return m;
     },
     {"/A", "/X"},
     [](const RunResult& r) {
       EXPECT_NE(LineOf(r.output, MsgLbaFormats).find("2^32" + M(MsgPlus) + "0"), std::string::npos) << r.output;
       EXPECT_EQ(CapacityCell(RowOf(r.output, kFirstNvmeDisk)), "-") << r.output;
     }},
    {"a version register of all ones",
     [] {
       MachineConfig m = DefaultMachine();
       NvmeConfig n = ExampleNvme();
       n.version = 0xFFFFFFFF;
       n.pcie_link = std::pair<uint8_t, uint8_t>{5, 32};
       m.nvme.push_back(n);
       return m;
     },
     {"/A", "/X"},
     [](const RunResult& r) {
       for (const std::string& line : SplitLines(r.output)) {
         if (line.rfind(M(MsgControllerPci), 0) == 0) {
           EXPECT_LE(line.size(), 79u) << line;
           EXPECT_NE(line.find(M(MsgNvmeKind) + M(MsgPcieOpen)), std::string::npos) << line;
         }
       }
     }},
    // Two BIOS disks whose paths name the NVMe namespace: the second is
    // not that drive too, and keeps a row of its own.
    {"two BIOS disks naming one drive",
     [] {
       MachineConfig m = DefaultMachine();
       m.nvme.push_back(ExampleNvme());
       BiosDiskConfig disk;
       disk.sectors = 2'097'152;
       BiosDiskPath path;
       path.device = 2;
       path.interface = "NVME";
       path.device_path = 1;
       disk.path = path;
       m.bios_disks = {disk, disk};
       return m;
     },
     {"/B"},
     [](const RunResult& r) {
       EXPECT_NE(RowOf(r.output, kFirstNvmeDisk).find("80h"), std::string::npos) << r.output;
       EXPECT_NE(r.output.find("81h"), std::string::npos) << r.output;
     }},
    // Six namespaces, four reported; the BIOS names the sixth: its row
    // says where it is, not only what the BIOS calls it.
    {"a BIOS disk naming a namespace past the four reported",
     [] {
       MachineConfig m = DefaultMachine();
       NvmeConfig n = ExampleNvme();
       n.namespaces.clear();
       for (uint32_t id = 1; id <= 6; ++id) n.namespaces.push_back(NvmeNamespaceConfig{.id = id, .blocks = 2048u * (id / 6 + 1)});
       SetNvmeNn(n.identify, 6);
       m.nvme.push_back(n);
       BiosDiskConfig disk;
       disk.sectors = 4096;  // the sixth's size, no reported one's
       BiosDiskPath path;
       path.device = 2;
       path.interface = "NVME";
       path.device_path = 6;
       disk.path = path;
       m.bios_disks = {disk};
       return m;
     },
     {"/B"},
     [](const RunResult& r) {
       bool found = false;
       for (const std::string& row : SplitLines(r.output)) {
         if (row.find("80h") == std::string::npos) continue;
         found = true;
         EXPECT_NE(row.find("NVMe 00:02.0 n6"), std::string::npos) << row;
         EXPECT_EQ(row.find_first_not_of(' '), row.find('-')) << row;
       }
       EXPECT_TRUE(found) << r.output;
     }},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class DriveCounts : public testing::TestWithParam<Case> {};

TEST_P(DriveCounts, SoundAndWithinTheScreen) {
  const Case& c = GetParam();
  const RunResult r = RunProgram(c.machine(), c.args);
  c.check(r);
  for (const std::string& line : SplitLines(r.output)) {
    if (line.find('\b') == std::string::npos) {
      EXPECT_LE(line.size(), 79u) << line;
    }
  }
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* p = info.param.what; *p != 0; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Machines, DriveCounts, testing::ValuesIn(kCases), CaseName);

}  // namespace
