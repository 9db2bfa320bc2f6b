#include "platform/sim/memory_guard.h"

#include "platform/sim/nvme_guard.h"

#include <cstdio>
#include <cstdlib>

#include "platform/sim/port_guard.h"

using namespace ahci;

namespace {

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08Xh", v);
  return text;
}

// The commands a port may be given: those a task file may carry
// (IsPermittedAtaCommand), taken from the Register H2D FIS.
bool PermittedCommand(const uint8_t fis[16]) {
  return IsPermittedAtaCommand(AtaCommandRegisters{fis[2], fis[3], fis[12], fis[4], fis[5], fis[6]});
}

}  // namespace

std::string ForbiddenMemoryWrite(Machine& machine, uint32_t address, uint32_t value) {
  if (std::optional<std::string> nvme = NvmeWriteVerdict(machine, address, value)) return *nvme;
  if (machine.memory().ram().InProgramBuffer(address, 4)) return "";
  AhciHba* hba = machine.ahci();
  const uint32_t abar = hba ? hba->config().abar & ~0xFu : 0;
  if (hba == nullptr || address - abar >= kAbarSize) {
    return "outside every controller's registers";
  }
  const uint32_t offset = address - abar;
  const std::vector<std::optional<AhciPortConfig>>& ports = hba->config().ports;
  auto borrowable = [&](unsigned n) {
    return n < ports.size() && ports[n] && !ports[n]->busy_with_bios;
  };
  if (offset < kPortBase) {
    if (offset != kIs) return "an HBA register other than IS";
    // The bit of the port being put back, and no other.
    const uint32_t borrowed = hba->BorrowedPorts(machine.Now());
    for (unsigned n = 0; n < ports.size(); ++n) {
      if (value == 1u << n && borrowable(n) && (borrowed & ~(1u << n)) == 0) return "";
    }
    return "IS bits of no port the program has borrowed";
  }
  const unsigned n = (offset - kPortBase) / kPortSize;
  const uint32_t reg = (offset - kPortBase) % kPortSize;
  if (!borrowable(n)) return "a port that had no device or was in use by the BIOS";
  const SimTime now = machine.Now();
  if ((hba->BorrowedPorts(now) & ~(1u << n)) != 0) {
    return "a port while another one is borrowed (one port at a time)";
  }
  switch (reg) {
    case kPxClb:
    case kPxClbu:
    case kPxFb:
    case kPxFbu:
    case kPxIs:
    case kPxIe:
    case kPxSerr:
      return "";
    case kPxCmd: {
      const uint32_t current = hba->ReadRegister(offset, now);
      const uint32_t status = kCmdFr | kCmdCr;
      if (((value ^ current) & ~(kCmdSt | kCmdFre | status)) != 0) {
        return "PxCMD bits other than ST and FRE changed (was " + Hex(current) + ")";
      }
      return "";
    }
    case kPxCi: {
      if (value != 1) return "PxCI other than slot 0";
      const uint32_t clb = hba->ReadRegister(kPortBase + n * kPortSize + kPxClb, now);
      const uint32_t table = machine.memory().ram().DmaReadDword(clb + 8) & ~0x7Fu;
      uint8_t fis[16];
      machine.memory().ram().DmaRead(table, fis, sizeof fis);
      if (fis[0] != 0x27) return "a command FIS that is no Register H2D FIS";
      if (!PermittedCommand(fis)) {
        char what[64];
        std::snprintf(what, sizeof what, "command %02Xh, features %02Xh", fis[2], fis[3]);
        return what;
      }
      return "";
    }
    default:
      return "a port register the program never writes (SCTL, SACT, TFD, SIG, SSTS)";
  }
}

void CheckProgramMemoryWrite(Machine& machine, uint32_t address, uint32_t value) {
  const std::string why = ForbiddenMemoryWrite(machine, address, value);
  if (why.empty()) return;
  std::fprintf(stderr,
               "drvscope: forbidden memory write by the program: %08Xh to %08Xh: %s\n",
               value, address, why.c_str());
  std::abort();
}
