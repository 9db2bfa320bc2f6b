#include "platform/sim/nvme_guard.h"

#include <cstdio>
#include <vector>

#include "sim/nvme/nvme_prp.h"

using namespace nvme;

namespace {

std::string Hex(uint32_t v, int digits = 8) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*Xh", digits, v);
  return text;
}

uint32_t Dword(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Qword(const uint8_t* p) {
  return Dword(p) | static_cast<uint64_t>(Dword(p + 4)) << 32;
}

// Is MSI-X enabled in the function's header? Found by its capability list.
bool MsixEnabled(Machine& machine, const NvmeConfig& c) {
  PciHostBridge* pci = machine.pci();
  if (pci == nullptr) return false;
  if ((pci->ConfigDword(c.bus, c.device, c.function, 0x04) & (1u << 20)) == 0) return false;
  uint8_t at = static_cast<uint8_t>(pci->ConfigDword(c.bus, c.device, c.function, 0x34) & 0xFC);
  for (int guard = 0; at != 0 && guard < 48; ++guard) {
    const uint32_t cap = pci->ConfigDword(c.bus, c.device, c.function, at);
    if ((cap & 0xFF) == 0x11) return (cap & (1u << 31)) != 0;
    at = static_cast<uint8_t>((cap >> 8) & 0xFC);
  }
  return false;
}

// Where a command's data would go: empty when it all lands in the
// program's buffers.
std::string DataProblem(Machine& machine, const uint8_t e[64], uint32_t length, const std::string& what) {
  std::vector<DmaRange> ranges;
  if (PrpRanges(Qword(e + 24), Qword(e + 32), length, ranges) != PrpCheck::kOk) {
    return what + " with PRP entries that cannot carry its " + std::to_string(length) + " bytes";
  }
  for (const DmaRange& r : ranges) {
    if (!machine.memory().ram().InProgramBuffer(r.address, r.count)) {
      return what + " writing " + std::to_string(r.count) + " bytes at " + Hex(r.address) +
             ", outside the program's buffers";
    }
  }
  return "";
}

// May the program send this submission queue entry?
std::string EntryProblem(Machine& machine, const uint8_t e[64]) {
  const uint8_t opcode = e[0];
  const uint32_t cdw10 = Dword(e + 40), cdw11 = Dword(e + 44);
  if ((e[1] & 0xC3) != 0) return NvmeOpcodeName(opcode) + " fused or with SGLs";
  char what[64];
  switch (opcode) {
    case kOpIdentify: {
      const uint8_t cns = static_cast<uint8_t>(cdw10);
      std::snprintf(what, sizeof what, "Identify CNS %02Xh", cns);
      if (cns > 0x02) return what;
      return DataProblem(machine, e, 4096, what);
    }
    case kOpGetLogPage: {
      const uint8_t lid = static_cast<uint8_t>(cdw10);
      std::snprintf(what, sizeof what, "Get Log Page %02Xh", lid);
      if (lid != 0x02) return what;
      const uint64_t bytes = 4 * (((cdw11 & 0xFFFFu) << 16 | cdw10 >> 16) + 1ull);
      if (bytes > 4096) return std::string(what) + " of more than 4096 bytes";
      return DataProblem(machine, e, static_cast<uint32_t>(bytes), what);
    }
    case kOpGetFeatures:
      if ((cdw10 & 0xFF) == 0x07) return "";
      std::snprintf(what, sizeof what, "Get Features FID %02Xh", cdw10 & 0xFF);
      return what;
    default: return NvmeOpcodeName(opcode);
  }
}

std::string SqTailProblem(Machine& machine, const SimNvmeController::QueueState& s, uint32_t value) {
  if (value >= s.sq_size)
    return "SQ 0 tail " + std::to_string(value) + " beyond its " + std::to_string(s.sq_size) + " entries";
  const uint32_t added = (value + s.sq_size - s.sq_tail) % s.sq_size;
  const uint32_t waiting = (s.sq_tail + s.sq_size - s.sq_head) % s.sq_size;
  if (waiting + added > s.sq_size - 1u) return "SQ 0 tail doorbell overrunning the entries not yet fetched";
  for (uint32_t k = 0; k < added; ++k) {
    const uint32_t slot = (s.sq_tail + k) % s.sq_size;
    uint8_t e[64];
    machine.memory().ram().DmaRead(s.asq + 64 * slot, e, sizeof e);
    const std::string problem = EntryProblem(machine, e);
    if (!problem.empty()) return "SQ 0 slot " + std::to_string(slot) + " submitted: " + problem;
  }
  return "";
}

std::string RegisterProblem(Machine& machine, SimNvmeController& n, uint32_t offset, uint32_t value) {
  const SimNvmeController::QueueState s = n.State(machine.Now());
  if (offset == kIntms || offset == kIntmc) {
    if (MsixEnabled(machine, n.config())) return "INTMS/INTMC with MSI-X enabled, where they are undefined";
    return "";
  }
  const uint32_t stride = 4u << (n.ReadRegister(kCap + 4, machine.Now()) & 0xF);
  if (offset >= kDoorbells && offset < kMsixTable) {
    if ((offset - kDoorbells) % stride != 0) return "an address between two doorbells";
    const uint32_t doorbell = (offset - kDoorbells) / stride;
    if (doorbell > 1) {
      return std::string(doorbell % 2 == 0 ? "the SQ " : "the CQ ") + std::to_string(doorbell / 2) +
             (doorbell % 2 == 0 ? " tail" : " head") + " doorbell (an I/O queue)";
    }
    if (!s.ready) return "an admin doorbell of a controller that is not ready";
    if (doorbell == 0) return SqTailProblem(machine, s, value);
    if (value >= s.cq_size)
      return "CQ 0 head " + std::to_string(value) + " beyond its " + std::to_string(s.cq_size) + " entries";
    const uint32_t released = (value + s.cq_size - s.cq_head) % s.cq_size;
    if (released > n.UnreleasedCompletions(machine.Now())) {
      return "CQ 0 head doorbell releasing completions the controller has not posted";
    }
    return "";
  }
  switch (offset) {
    case kCc: return s.ready ? "CC written on a running controller (a reset or a shutdown)" : "CC written";
    case kAqa: return "AQA written";
    case kAsq:
    case kAsq + 4: return "ASQ written";
    case kAcq:
    case kAcq + 4: return "ACQ written";
    case kNssr: return "NSSR written (an NVM subsystem reset)";
    case kCsts: return "CSTS written";
    default: break;
  }
  if (offset >= kMsixTable && offset < kMsixPba) return "the MSI-X table written";
  return "a register the program never writes (" + Hex(offset, 4) + ")";
}

}  // namespace

std::string NvmeOpcodeName(uint8_t opcode) {
  switch (opcode) {
    case 0x00: return "Delete I/O Submission Queue";
    case 0x01: return "Create I/O Submission Queue";
    case 0x02: return "Get Log Page";
    case 0x04: return "Delete I/O Completion Queue";
    case 0x05: return "Create I/O Completion Queue";
    case 0x06: return "Identify";
    case 0x08: return "Abort";
    case 0x09: return "Set Features";
    case 0x0A: return "Get Features";
    case 0x0C: return "Asynchronous Event Request";
    case 0x0D: return "Namespace Management";
    case 0x10: return "Firmware Commit";
    case 0x11: return "Firmware Image Download";
    case 0x14: return "Device Self-test";
    case 0x15: return "Namespace Attachment";
    case 0x80: return "Format NVM";
    case 0x81: return "Security Send";
    case 0x82: return "Security Receive";
    case 0x84: return "Sanitize";
    default: {
      char text[32];
      std::snprintf(text, sizeof text, "admin opcode %02Xh", opcode);
      return text;
    }
  }
}

std::optional<std::string> NvmeWriteVerdict(Machine& machine, uint32_t address, uint32_t value) {
  for (const auto& n : machine.nvme()) {
    const NvmeConfig& c = n->config();
    PciHostBridge* pci = machine.pci();
    const uint32_t command = pci ? pci->ConfigDword(c.bus, c.device, c.function, 0x04) : 0;
    const uint64_t bar = pci ? (pci->ConfigDword(c.bus, c.device, c.function, 0x10) & ~0xFu) |
                                   static_cast<uint64_t>(pci->ConfigDword(c.bus, c.device, c.function, 0x14))
                                       << 32
                             : 0;
    if ((command & 2) != 0 && bar < (uint64_t{1} << 32) && address - static_cast<uint32_t>(bar) < kBar0Size) {
      return RegisterProblem(machine, *n, address - static_cast<uint32_t>(bar), value);
    }
    const SimNvmeController::QueueState s = n->State(machine.Now());
    if (s.sq_size != 0 && address - s.asq < 64u * s.sq_size) {
      const uint32_t slot = (address - s.asq) / 64;
      const uint32_t waiting = (s.sq_tail + s.sq_size - s.sq_head) % s.sq_size;
      if ((slot + s.sq_size - s.sq_head) % s.sq_size < waiting) {
        return "SQ 0 slot " + std::to_string(slot) + ", submitted and not yet fetched by the controller";
      }
      return "";
    }
    if (s.cq_size != 0 && address - s.acq < 16u * s.cq_size) {
      return "the admin completion queue, which only the controller writes";
    }
  }
  return std::nullopt;
}
