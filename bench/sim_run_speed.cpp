// How fast the simulated PC runs the whole program: simulated time, real
// time and hardware accesses for a few machines. Prints figures; it is not
// a test and has no threshold.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sim/runner.h"
#include "sim/ide/identify_block.h"

namespace {

void Measure(const char* name, const MachineConfig& machine, const std::vector<std::string>& args) {
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = RunProgram(machine, args);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  uint64_t accesses = r.bios_reads;
  for (const auto& [port, n] : r.byte_reads) accesses += n;
  for (const auto& [port, n] : r.word_reads) accesses += n;
  for (const PortWrite& w : r.writes) accesses += w.repeats;
  const double simulated = static_cast<double>(r.duration) / static_cast<double>(kSimUnitsPerSecond);
  std::printf("%-28s exit %3d  simulated %8.3f s  real %7.3f s  %11llu accesses  %6.1f M accesses/s  %6zu log entries\n",
              name, r.exit_code, simulated, wall, static_cast<unsigned long long>(accesses),
              static_cast<double>(accesses) / wall / 1e6, r.writes.size());
}

}  // namespace

int main() {
  Measure("default machine", DefaultMachine(), {});
  MachineConfig two = DefaultMachine();
  two.slave = ExampleDrive();
  two.slave->rpm = 3600;
  Measure("two drives, 5400 + 3600 rpm", two, {});
  Measure("listing only (/L)", two, {"/L"});
  MachineConfig stuck = DefaultMachine();
  stuck.master->faults.busy_stuck = true;
  stuck.slave = ExampleDrive();
  stuck.slave->faults.busy_stuck = true;
  Measure("both drives stuck busy", stuck, {});
  MachineConfig no_index = two;
  no_index.master->faults.index = IndexFault::kStuckSet;
  no_index.slave->rpm = 0;
  Measure("index stuck / no spindle", no_index, {});
  return 0;
}
