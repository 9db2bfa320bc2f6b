// Machines built at random from fixed seeds: NVMe controllers with any
// CAP, CSTS, queue geometry, damaged queue memory, namespace lists, sizes,
// health logs and faults, more controllers and namespaces than the
// program's lists hold, and BIOS disks that name them or not. The program
// runs on each in a mode drawn with it. The simulated PC's guards end the
// process at the first write a controller's state does not permit; beyond
// that every run must end with exit code 0 (3 under /S with a failing
// verdict shown), print no control byte but CR, LF and the speed line's
// backspaces, keep every line within 79 columns, and have its table agree
// with its reports: one row per drive reported, under the same number.
//
// The count is small so that the quick set stays quick (both languages,
// and the sanitizers' build); DRVSCOPE_HOSTILE_MACHINES asks for more per
// block of seeds, DRVSCOPE_HOSTILE_SEED for one seed alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "expected_output.h"
#include "messages/catalogue.h"
#include "platform/sim/runner.h"
#include "sim/config/machine_config.h"
#include "sim/nvme/nvme_identify.h"
#include "sim/time/sim_time.h"

namespace {

constexpr uint64_t kQemuCap = 0x0040182000000000ull | 0x0F0107FFull;

class Draw {
 public:
  explicit Draw(uint32_t seed) : random_(seed) {}
  uint64_t Below(uint64_t n) { return std::uniform_int_distribution<uint64_t>(0, n - 1)(random_); }
  bool Chance(unsigned percent) { return Below(100) < percent; }
  template <typename T, size_t N>
  T Of(const T (&values)[N]) {
    return values[Below(N)];
  }

 private:
  std::mt19937_64 random_;
};

NvmeNamespaceConfig RandomNamespace(Draw& d, uint32_t id) {
  NvmeNamespaceConfig ns;
  ns.id = id;
  const uint64_t sizes[] = {0, 1, 2048, 2'097'152, 1ull << 32, 1ull << 40, ~0ull >> 9, ~0ull};
  ns.blocks = d.Chance(70) ? 1 + d.Below(1ull << 36) : d.Of(sizes);
  ns.lba_formats.clear();
  const unsigned formats = 1 + static_cast<unsigned>(d.Below(16));
  for (unsigned f = 0; f < formats; ++f) {
    NvmeLbaFormat lbaf;
    lbaf.data_size_log2 = static_cast<uint8_t>(9 + d.Below(8));
    lbaf.metadata = static_cast<uint16_t>(d.Chance(20) ? d.Below(65536) : 0);
    lbaf.performance = static_cast<uint8_t>(d.Below(4));
    ns.lba_formats.push_back(lbaf);
  }
  ns.current_format = static_cast<uint8_t>(d.Below(formats));
  if (d.Chance(15)) {
    // The whole structure as a hostile drive has it: bytes of the size,
    // NLBAF, FLBAS and the formats scrambled.
    NvmeIdentifyBytes id = IdentifyNamespaceBytes(ns);
    for (uint64_t k = 1 + d.Below(6); k-- > 0;) {
      const size_t places[] = {0, 7, 25, 26, 128, 129, 130, 131, 134, 190, static_cast<size_t>(d.Below(4096))};
      id[d.Of(places)] = static_cast<uint8_t>(d.Below(256));
    }
    ns.identify = id;
  }
  return ns;
}

// One controller at device `slot`, its registers and memory apart from
// every other's.
NvmeConfig RandomController(Draw& d, uint8_t slot, bool slow) {
  NvmeConfig n = ExampleNvme();
  n.device = static_cast<uint8_t>(2 + slot);
  n.bar0 = 0xFE000000u + 0x10000u * slot;
  const uint32_t base = 0x01000000u + 0x100000u * slot;
  n.asq = base;
  n.acq = base + 0x40000;
  n.bios_buffer = base + 0x50000;
  if (d.Chance(30)) {
    const uint16_t sizes[] = {2, 3, 4, 16, 64, 255, 256, 1024, 4096};
    n.sq_entries = d.Of(sizes);
    n.cq_entries = d.Of(sizes);
  }
  n.commands_done = static_cast<uint32_t>(d.Chance(50) ? 259 : d.Below(700));
  if (d.Chance(5)) n.enabled = false, n.commands_done = 0, n.command = 0x0103;
  if (d.Chance(5)) n.command = d.Chance(50) ? 0x0103 : 0x0105;
  if (d.Chance(5)) n.msix_enabled = true;
  if (d.Chance(5)) n.aer_outstanding = n.enabled;
  if (d.Chance(10)) n.intms = 1;
  if (d.Chance(30)) {
    n.cap = (kQemuCap & ~(0xFull << 32)) | d.Below(16) << 32;
    if (d.Chance(30)) *n.cap ^= d.Below(1ull << 16) | d.Below(16) << 48;  // MQES, MPSMIN
  }
  if (d.Chance(10)) {
    const uint32_t bits[] = {0x2, 0x4, 0x8, 0xC, 0x10, 0x20};
    n.csts_extra = d.Of(bits);
  }
  if (d.Chance(30)) {
    // Something else wrote the queues: a dword of the CQ or the SQ.
    for (uint64_t k = 1 + d.Below(3); k-- > 0;) {
      const bool cq = d.Chance(60);
      const uint32_t entries = cq ? n.cq_entries : n.sq_entries;
      const uint32_t at = (cq ? n.acq : n.asq) + static_cast<uint32_t>(d.Below(entries)) * (cq ? 16 : 64) +
                          4 * static_cast<uint32_t>(d.Below(4));
      const uint32_t values[] = {0, 1u << 16, 0xFFFFFFFF, static_cast<uint32_t>(d.Below(1ull << 32))};
      n.memory_after_start.emplace_back(at, d.Of(values));
    }
  }
  const uint32_t nn = d.Chance(80) ? 1 + static_cast<uint32_t>(d.Below(8)) : d.Chance(50) ? 256 : 0xFFFFFFFE;
  n.namespaces.clear();
  std::set<uint32_t> ids;
  for (uint64_t k = d.Below(8); k-- > 0;) ids.insert(1 + static_cast<uint32_t>(d.Below(std::min<uint32_t>(nn, 300))));
  for (const uint32_t id : ids) n.namespaces.push_back(RandomNamespace(d, id));
  SetNvmeNn(n.identify, nn);
  if (d.Chance(15)) {
    n.active_list.emplace();
    for (uint64_t k = d.Below(12); k-- > 0;) {
      const uint32_t id = ids.empty() || d.Chance(30) ? static_cast<uint32_t>(d.Below(1ull << 32))
                                                      : *std::next(ids.begin(), static_cast<long>(d.Below(ids.size())));
      n.active_list->push_back(id);
    }
  } else if (d.Chance(10)) {
    n.active_list_refused = true;
  }
  if (d.Chance(15)) n.health.critical_warning = static_cast<uint8_t>(1 + d.Below(255));
  if (d.Chance(10)) n.health.temperature_kelvin = static_cast<uint16_t>(d.Below(65536));
  if (d.Chance(8)) n.faults.silent_after = static_cast<uint32_t>(d.Below(20));
  if (d.Chance(8)) n.faults.stray_completion_after = static_cast<uint32_t>(1 + d.Below(600));
  if (d.Chance(10)) {
    n.faults.error_after = static_cast<uint32_t>(1 + d.Below(12));
    n.faults.error_status = static_cast<uint16_t>(d.Below(0x8000));
  }
  if (d.Chance(5)) n.faults.wrong_cid_at = static_cast<uint32_t>(1 + d.Below(600));
  if (d.Chance(5)) n.faults.wrong_sqid_at = static_cast<uint32_t>(1 + d.Below(600));
  if (slow) n.command_time = Milliseconds(1 + d.Below(4900));
  else if (d.Chance(10)) n.command_time = Microseconds(1 + d.Below(2000));
  if (d.Chance(20)) n.pcie_link.reset();
  if (d.Chance(10)) n.pcie_link = std::pair<uint8_t, uint8_t>{static_cast<uint8_t>(1 + d.Below(5)), 32};
  if (d.Chance(10)) {
    const uint32_t versions[] = {0, 0x00010000, 0x00010100, 0x00020000, 0xFFFFFFFF, 0x0009FFFF,
                                 static_cast<uint32_t>(d.Below(1ull << 32))};
    n.version = d.Of(versions);
  }
  return n;
}

struct HostileRun {
  MachineConfig machine;
  std::vector<std::string> args;
};

HostileRun RandomRun(uint32_t seed) {
  Draw d(seed);
  HostileRun run;
  run.machine = DefaultMachine();
  // Now and then more controllers than 16 drives' records hold.
  const uint8_t controllers = static_cast<uint8_t>(d.Chance(15) ? 5 + d.Below(2) : 1 + d.Below(3));
  const uint8_t slow = d.Chance(10) ? static_cast<uint8_t>(d.Below(controllers)) : 0xFF;
  for (uint8_t i = 0; i < controllers; ++i) run.machine.nvme.push_back(RandomController(d, i, i == slow));
  for (uint64_t k = d.Below(5); k-- > 0;) {
    BiosDiskConfig disk;
    const uint64_t sizes[] = {0, 2'097'152, 1'032'192, ~0ull};
    disk.sectors = d.Chance(50) ? d.Of(sizes) : d.Below(1ull << 40);
    if (d.Chance(80)) {
      BiosDiskPath path;
      const char* kinds[] = {"NVME", "ATA", "SATA", "USB"};
      path.interface = d.Of(kinds);
      path.device = static_cast<uint8_t>(d.Chance(70) ? 2 + d.Below(controllers) : d.Below(32));
      path.device_path = static_cast<uint32_t>(d.Chance(70) ? 1 + d.Below(8) : d.Below(1ull << 32));
      disk.path = path;
    }
    run.machine.bios_disks.push_back(disk);
  }
  run.args = {d.Chance(15) ? "/B" : "/A"};
  if (d.Chance(40)) run.args.push_back("/S");
  if (d.Chance(40)) run.args.push_back("/X");
  if (d.Chance(10)) run.args.push_back("/L");
  if (d.Chance(15)) run.args.push_back("/D" + std::to_string(d.Below(30)));
  return run;
}

// The columns a line takes on the screen, a backspace stepping back one.
size_t Columns(const std::string& line) {
  size_t at = 0, widest = 0;
  for (const char c : line) {
    at = c == '\b' ? (at == 0 ? 0 : at - 1) : at + 1;
    if (at > widest) widest = at;
  }
  return widest;
}

bool Has(const std::vector<std::string>& args, const std::string& arg) {
  for (const std::string& a : args) {
    if (a.rfind(arg, 0) == 0) return true;
  }
  return false;
}

// The disk numbers of the table's rows (a BIOS disk's row has none) and
// of the reports' headers; whether any row's verdict is failing.
struct Seen {
  std::vector<int> rows, reports;
  bool failing = false;
};

Seen Read(const std::string& output) {
  Seen seen;
  bool table = false;
  const std::string header = M(MsgPhysicalDisk);
  for (const std::string& line : SplitLines(output)) {
    // The table's heading: "Disk Where ... Model ...", its first column at
    // the right of its cell.
    const size_t disk = line.find(M(MsgTableHeadDisk));
    if (disk != std::string::npos && line.find_first_not_of(' ') == disk &&
        line.find(M(MsgTableHeadModel)) != std::string::npos && line.find(M(MsgPhysicalDisk)) == std::string::npos) {
      table = true;
      continue;
    }
    if (table) {
      if (line.empty() || line.rfind(M(MsgTooManyDrives), 0) == 0) continue;
      const size_t first = line.find_first_not_of(' ');
      if (first != std::string::npos && std::isdigit(static_cast<unsigned char>(line[first]))) {
        seen.rows.push_back(std::atoi(line.c_str() + first));
      }
      if (line.find(M(MsgTableFailing)) != std::string::npos) seen.failing = true;
    } else if (line.rfind(header, 0) == 0) {
      seen.reports.push_back(std::atoi(line.c_str() + header.size()));
    }
  }
  return seen;
}

class HostileMachines : public testing::TestWithParam<uint32_t> {};

TEST_P(HostileMachines, EndWellWithinTheScreenAndTheTableAgrees) {
  // DRVSCOPE_HOSTILE_SEED runs that seed alone, for a look at one.
  const char* one = std::getenv("DRVSCOPE_HOSTILE_SEED");
  if (one != nullptr && GetParam() != 1) GTEST_SKIP();
  const uint32_t first = one != nullptr ? static_cast<uint32_t>(std::atoi(one)) : GetParam();
  const char* more = one != nullptr ? "1" : std::getenv("DRVSCOPE_HOSTILE_MACHINES");
  const uint32_t count = more != nullptr ? static_cast<uint32_t>(std::atoi(more)) : 8;
  for (uint32_t seed = first; seed < first + count; ++seed) {
    const HostileRun run = RandomRun(seed);
    std::string args;
    for (const std::string& a : run.args) args += " " + a;
    SCOPED_TRACE("seed " + std::to_string(seed) + ":" + args);
    if (one != nullptr) {
      for (const NvmeConfig& n : run.machine.nvme) {
        std::fprintf(stderr, "nvme %u: cap %llx csts %x en %d cmd %04x msix %d sq %u cq %u done %u aer %d "
                     "intms %u mem %zu ns %zu list %d/%d faults s%d st%d e%d c%d q%d time %llu\n",
                     n.device, static_cast<unsigned long long>(n.cap.value_or(0)), n.csts_extra, n.enabled, n.command,
                     n.msix_enabled, n.sq_entries, n.cq_entries, n.commands_done, n.aer_outstanding, n.intms,
                     n.memory_after_start.size(), n.namespaces.size(), n.active_list.has_value(), n.active_list_refused,
                     static_cast<int>(n.faults.silent_after.value_or(0)), static_cast<int>(n.faults.stray_completion_after.value_or(0)),
                     static_cast<int>(n.faults.error_after.value_or(0)), static_cast<int>(n.faults.wrong_cid_at.value_or(0)),
                     static_cast<int>(n.faults.wrong_sqid_at.value_or(0)),
                     static_cast<unsigned long long>(n.command_time / kSimMicrosecond));
        for (const auto& [at, value] : n.memory_after_start) std::fprintf(stderr, "  %08x = %08x\n", at, value);
      }
    }
    const RunResult r = RunProgram(run.machine, run.args);
    for (const char c : r.output) {
      const auto u = static_cast<unsigned char>(c);
      EXPECT_TRUE(u >= 0x20 || c == '\r' || c == '\n' || c == '\b') << "control byte " << int{u};
    }
    for (const std::string& line : SplitLines(r.output)) EXPECT_LE(Columns(line), 79u) << line;
    const Seen seen = Read(r.output);
    const bool smart = Has(run.args, "/S");
    // The table shows every drive's verdict but under /D; a listing (/L)
    // shows none in the reports.
    const bool chosen = Has(run.args, "/D");
    if (chosen) {
      EXPECT_TRUE(r.exit_code == 0 || (smart && r.exit_code == 3)) << r.exit_code;
    } else {
      EXPECT_EQ(r.exit_code, smart && seen.failing ? 3 : 0) << r.output;
    }
    // Every drive reported has its row, and (without /B, which reports
    // none, and /D, which reports one) every numbered row its report.
    const bool brief = Has(run.args, "/B");
    // The primary's master is always there: a table without its row was
    // not read.
    if (!chosen) {
      EXPECT_FALSE(seen.rows.empty()) << r.output;
    }
    std::set<int> rows(seen.rows.begin(), seen.rows.end());
    EXPECT_EQ(rows.size(), seen.rows.size()) << "a number twice in the table\n" << r.output;
    if (!brief && !chosen && r.output.find(M(MsgTooManyDrives)) == std::string::npos) {
      // (A header whose drive was not found has no row.)
      std::set<int> reports(seen.reports.begin(), seen.reports.end());
      for (const int n : rows) EXPECT_EQ(reports.count(n), 1u) << "row " << n << " without a report\n" << r.output;
    }
  }
}

// Seeds in blocks of 8: each block one test case, so that the shares of
// the quick set run them side by side.
INSTANTIATE_TEST_SUITE_P(Seeds, HostileMachines, testing::Values(1u, 101u, 201u, 301u, 401u, 501u));

}  // namespace
