// Real drives replayed: the structures of tests/machines/real-nvme were
// rebuilt from smartctl outputs published for those drives (each file names
// its source). Every field smartctl printed must read the same here, in
// the program's words: the same temperatures, counts, sizes in decimal
// units cut to three digits, and the exact data units beside them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/build_variant.h"
#include "platform/sim/runner.h"
#include "sim/loader/machine_file.h"
#include "support/test_paths.h"

namespace {

struct RealDrive {
  const char* machine;
  std::vector<std::string> lines;  // each a whole line of the English report
};

// smartctl's line, then the program's, for each field it printed:
//   Total NVM Capacity: 1,024,209,543,168 [1.02 TB]   -> Total capacity
//   Data Units Read: 1,699,027 [869 GB]                -> Data read
//   Controller Busy Time: 402 (minutes)                -> Controller busy
const RealDrive kDrives[] = {
    {"samsung-mzvlb1t0hblr.json",
     {"  Model               : SAMSUNG MZVLB1T0HBLR-000H1", "  Reference           : HPS0NEXF",
      "  Capacity            : 1024209543168 bytes (1.02 TB)", "  Block size          : 512 bytes",
      "  Namespaces          : 1 of 1", "  NVMe version        : 1.3", "  Controller ID       : 4",
      "  IEEE OUI            : 002538h", "  PCI vendor          : 144Dh, subsystem 144Dh",
      "  Maximum transfer    : 2048 KB",  // 512 pages of 4 KiB
      "  Admin commands      : security, format, firmware download, self-test",
      "  NVM commands        : compare, write uncorrectable, dataset management,",
      "                        write zeroes, saved features, timestamp",
      "  Temperature limits  : warning 81 \xF8" "C, critical 82 \xF8" "C",
      "  Total capacity      : 1024209543168 bytes (1.02 TB)", "  LBA formats         : 512+0 best (in use), 4096+0 best",
      "  SMART health        : passed", "  Critical warning    : none", "  Temperature         : 44 \xF8" "C",
      "  Available spare     : 100 %, threshold 5 %", "  Percentage used     : 0 %",
      "  Data read           : 869 GB (1699027 x 512000 bytes)",
      "  Data written        : 9.00 TB (17586666 x 512000 bytes)", "  Host read commands  : 16394111",
      "  Host write commands : 136342875", "  Controller busy     : 402 min", "  Power cycles        : 381",
      "  Power-on hours      : 145", "  Unsafe shutdowns    : 79", "  Media errors        : 0",
      "  Error log entries   : 499", "  Warning temp. time  : 0 min", "  Critical temp. time : 0 min"}},
    {"kingston-snv2s2000g.json",
     {"  Model               : KINGSTON SNV2S2000G", "  Reference           : SBK00104",
      "  Capacity            : 2000398934016 bytes (2.00 TB)", "  NVMe version        : 1.4",
      "  Controller ID       : 1", "  IEEE OUI            : 0026B7h", "  PCI vendor          : 2646h, subsystem 2646h",
      "  Maximum transfer    : 256 KB",  // 64 pages
      "  Admin commands      : format, firmware download, self-test",
      "  NVM commands        : compare, write uncorrectable, dataset management,",
      "                        write zeroes, saved features, verify",
      "  Temperature limits  : warning 83 \xF8" "C, critical 90 \xF8" "C", "  Temperature         : 43 \xF8" "C",
      "  Available spare     : 100 %, threshold 10 %", "  Data read           : 29.1 MB (57 x 512000 bytes)",
      "  Data written        : 32.7 MB (64 x 512000 bytes)", "  Host read commands  : 4403",
      "  Host write commands : 2022", "  Controller busy     : 18 min", "  Power cycles        : 3",
      "  Power-on hours      : 22", "  Unsafe shutdowns    : 1", "  Media errors        : 0",
      "  Error log entries   : 0"}},
};

TEST(NvmeRealDrive, EveryFieldSmartctlPrintedReadsTheSame) {
  for (const RealDrive& d : kDrives) {
    SCOPED_TRACE(d.machine);
    const RunResult r = RunProgram(LoadMachineFile(MachinesDir() / "real-nvme" / d.machine), {"/A", "/X", "/S"});
    EXPECT_EQ(r.exit_code, 0);
    if (kFrenchBuild) continue;  // the words are the English build's
    for (const std::string& line : d.lines) {
      EXPECT_NE(r.output.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << r.output;
    }
  }
}

}  // namespace
