// Runs the whole program on a fresh simulated PC and reports what it did.
//
//   RunResult r = RunProgram(DefaultMachine(), {"/D", "1"});
//   EXPECT_EQ(r.exit_code, 0);
//   EXPECT_NE(r.output.find("Physical disk 1"), std::string::npos);
#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform/sim/console_sink.h"
#include "platform/sim/host_system.h"
#include "sim/config/machine_config.h"
#include "sim/machine/machine.h"

struct RunResult {
  std::string output;  // every byte written to standard output
  int exit_code = -1;
  std::vector<PortWrite> writes;
  std::map<uint16_t, uint64_t> byte_reads;  // port -> 8-bit reads
  std::map<uint16_t, uint64_t> word_reads;  // port -> 16-bit reads
  std::map<uint16_t, uint64_t> dword_reads;  // port -> 32-bit reads
  std::vector<PortDwordWrite> dword_writes;
  // What the program left changed (Machine::NotAsFound): empty when the
  // AHCI ports and the A20 gate are as the BIOS had them.
  std::vector<std::string> not_as_found;
  uint64_t physical_accesses = 0;  // reads and writes of physical memory
  std::vector<uint8_t> ahci_commands;  // the commands the AHCI ports were given
  // Per NVMe controller, the admin commands it fetched from the program.
  std::vector<std::vector<SimNvmeController::Fetched>> nvme_commands;
  // Completions the NVMe controllers posted with vector 0 unmasked.
  uint64_t nvme_interrupts = 0;
  uint64_t pci_config_writes = 0;   // writes to the PCI data register (0CFCh-0CFFh)
  uint64_t pci_narrow_writes = 0;   // byte or word writes to 0CF8h-0CFBh
  uint64_t bios_reads = 0;
  SimTime duration = 0;  // simulated time from start to exit
  size_t console_write_calls = 0;

  uint64_t ByteReads(uint16_t port) const;
  // The values written to `port`, in order, each repeat counted once.
  std::vector<uint8_t> DistinctWritesTo(uint16_t port) const;
  // The last n entries of the write log, in order, as (port, value).
  std::vector<std::pair<uint16_t, uint8_t>> LastWrites(size_t n) const;
};

RunResult RunProgram(const MachineConfig& machine, const std::vector<std::string>& args,
                     const ConsoleOptions& console = {});
// RunProgram(machine, {}) and RunProgram(machine, {"/L"}): the arguments.
RunResult RunProgram(const MachineConfig& machine, std::initializer_list<std::string> args,
                     const ConsoleOptions& console = {});
RunResult RunProgram(const MachineConfig& machine, const DosCommandTail& tail,
                     const ConsoleOptions& console = {});
