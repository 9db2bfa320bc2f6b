#include "platform/sim/runner.h"

#include "driver/program.h"
#include "platform/sim/sim_platform.h"

uint64_t RunResult::ByteReads(uint16_t port) const {
  const auto it = byte_reads.find(port);
  return it == byte_reads.end() ? 0 : it->second;
}

std::vector<uint8_t> RunResult::DistinctWritesTo(uint16_t port) const {
  std::vector<uint8_t> values;
  for (const PortWrite& w : writes) {
    if (w.port == port && (values.empty() || values.back() != w.value)) values.push_back(w.value);
  }
  return values;
}

std::vector<std::pair<uint16_t, uint8_t>> RunResult::LastWrites(size_t n) const {
  std::vector<std::pair<uint16_t, uint8_t>> last;
  const size_t from = writes.size() > n ? writes.size() - n : 0;
  for (size_t i = from; i < writes.size(); ++i) last.emplace_back(writes[i].port, writes[i].value);
  return last;
}

RunResult RunProgram(const MachineConfig& config, const std::vector<std::string>& args,
                     const ConsoleOptions& console) {
  return RunProgram(config, DosCommandTail::FromArgs(args), console);
}

RunResult RunProgram(const MachineConfig& config, std::initializer_list<std::string> args,
                     const ConsoleOptions& console) {
  return RunProgram(config, DosCommandTail::FromArgs(std::vector<std::string>(args)), console);
}

RunResult RunProgram(const MachineConfig& config, const DosCommandTail& tail,
                     const ConsoleOptions& console_options) {
  Machine machine(config);
  CaptureConsole console(console_options);
  RunResult result;
  {
    InstalledMachine installed_machine(machine);
    InstalledSystem installed_system(tail, console);
    try {
      DrvscopeMain();
    } catch (const ProgramExit& exit) {
      result.exit_code = exit.code;
    }
  }
  result.output = console.Bytes();
  result.writes = machine.Writes();
  for (uint32_t port = 0; port < 65536; ++port) {
    const auto p = static_cast<uint16_t>(port);
    if (machine.ByteReads(p) != 0) result.byte_reads[p] = machine.ByteReads(p);
    if (machine.WordReads(p) != 0) result.word_reads[p] = machine.WordReads(p);
    if (machine.DwordReads(p) != 0) result.dword_reads[p] = machine.DwordReads(p);
  }
  result.dword_writes = machine.DwordWrites();
  if (PciHostBridge* pci = machine.pci()) {
    result.pci_config_writes = pci->ConfigWrites();
    result.pci_narrow_writes = pci->NarrowAddressWrites();
  }
  result.not_as_found = machine.NotAsFound();
  result.physical_accesses = machine.PhysicalAccesses();
  if (AhciHba* hba = machine.ahci()) result.ahci_commands = hba->Commands();
  for (const auto& n : machine.nvme()) {
    result.nvme_commands.push_back(n->Commands());
    result.nvme_interrupts += n->Interrupts();
  }
  result.bios_reads = machine.BiosReads();
  result.duration = machine.Now();
  result.console_write_calls = console.WriteCalls();
  return result;
}
