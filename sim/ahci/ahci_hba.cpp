#include "sim/ahci/ahci_hba.h"

#include <cstdio>

using namespace ahci;

namespace {

// Stopping or starting the engine or the FIS receiver takes this long.
constexpr SimTime kEngineSettle = Microseconds(20);
// Where the BIOS left each port's command list and FIS area: above 1 MiB,
// 4 KiB per port, as SeaBIOS does.
constexpr uint32_t kBiosArea = 0x00FD0000;

constexpr uint32_t kSignatureDisk = 0x00000101;
constexpr uint32_t kSignaturePacket = 0xEB140101;
constexpr uint32_t kSignatureNone = 0xFFFF0101;

constexpr uint8_t kFisRegisterH2D = 0x27;
constexpr uint8_t kFisRegisterD2H = 0x34;
constexpr uint8_t kFisCommandBit = 0x80;


std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08Xh", v);
  return text;
}

}  // namespace

AhciHba::AhciHba(const AhciConfig& config, DmaMemory& memory)
    : config_(config),
      memory_(memory),
      ports_(config.ports.size()),
      ghc_(config.ahci_enabled ? kGhcAe : 0),
      drives_(config.ports.size()),
      pending_(config.ports.size()) {
  for (unsigned n = 0; n < ports_.size(); ++n) {
    Port& p = ports_[n];
    p.device = config.ports[n];
    if (!p.device) {
      p.sig = kSignatureNone;  // no device ever answered: what q35 shows
      continue;
    }
    drives_[n].emplace(p.device->drive);
    const AhciPortConfig& d = *p.device;
    p.ssts = 0x103u | (static_cast<uint32_t>(d.link_generation) << 4);  // DET 3, IPM 1
    p.sig = d.drive.packet ? kSignaturePacket : kSignatureDisk;
    p.tfd = kStatusDrdy | kStatusDsc;
    p.clb = kBiosArea + n * 0x1000;
    p.fb = p.clb + 0x400;
    p.cmd = kCmdSt | kCmdFre | kCmdFr | kCmdCr;
    if (d.busy_with_bios) {
      p.ci = 1;
      p.tfd = kStatusBsy;
    }
  }
  start_ = ports_;
}

uint32_t AhciHba::PortsImplemented() const {
  return ports_.size() >= 32 ? ~0u : (1u << ports_.size()) - 1;
}

void AhciHba::CatchUp(Port& p, unsigned n, SimTime now) {
  if (now >= p.cr_clears_at) {
    p.cmd &= ~kCmdCr;
    p.cr_clears_at = kSimNever;
  }
  // The FIS receiver stops only once the engine has.
  if (now >= p.fr_clears_at && (p.cmd & kCmdCr) == 0) {
    p.cmd &= ~kCmdFr;
    p.fr_clears_at = kSimNever;
  }
  if (p.running_command && now >= p.command_done_at) FinishCommand(p, n);
}

uint32_t AhciHba::ReadRegister(uint32_t offset, SimTime now) {
  if (offset < kPortBase) {
    switch (offset) {
      case kCap:  // S64A, NCS = 32 slots, NP = ports - 1
        return 0xC0141F00u | static_cast<uint32_t>(ports_.size() - 1);
      case kGhc: return ghc_;
      case kIs: return is_;
      case kPi: return PortsImplemented();
      case kVs: return 0x00010000;
      default: return 0;
    }
  }
  const unsigned n = (offset - kPortBase) / kPortSize;
  if (n >= ports_.size()) return 0;
  Port& p = ports_[n];
  CatchUp(p, n, now);
  switch ((offset - kPortBase) % kPortSize) {
    case kPxClb: return p.clb;
    case kPxClbu: return p.clbu;
    case kPxFb: return p.fb;
    case kPxFbu: return p.fbu;
    case kPxIs: return p.is;
    case kPxIe: return p.ie;
    case kPxCmd: return p.cmd;
    case kPxTfd: return p.tfd;
    case kPxSig: return p.sig;
    case kPxSsts: return p.ssts;
    case kPxSerr: return p.serr;
    case kPxSact: return p.sact;
    case kPxCi: return p.ci;
    default: return 0;
  }
}

void AhciHba::WriteRegister(uint32_t offset, uint32_t value, SimTime now) {
  if (offset < kPortBase) {
    if (offset == kIs) is_ &= ~value;  // write 1 to clear
    // GHC and the read-only registers keep their value here: the program
    // writes none of them (the port guard sees to it).
    return;
  }
  const unsigned n = (offset - kPortBase) / kPortSize;
  if (n >= ports_.size()) return;
  Port& p = ports_[n];
  CatchUp(p, n, now);
  WritePort(p, n, (offset - kPortBase) % kPortSize, value, now);
}

void AhciHba::WritePort(Port& p, unsigned n, uint32_t reg, uint32_t value, SimTime now) {
  const bool stopped = (p.cmd & (kCmdSt | kCmdCr)) == 0;
  switch (reg) {
    case kPxClb:
    case kPxClbu:
      // The list address may change only while the engine is stopped.
      if (stopped) (reg == kPxClb ? p.clb : p.clbu) = reg == kPxClb ? value & ~0x3FFu : value;
      return;
    case kPxFb:
    case kPxFbu:
      if ((p.cmd & (kCmdFre | kCmdFr)) == 0) {
        (reg == kPxFb ? p.fb : p.fbu) = reg == kPxFb ? value & ~0xFFu : value;
      }
      return;
    case kPxIs: p.is &= ~value; return;
    case kPxIe: p.ie = value; return;
    case kPxSerr: p.serr &= ~value; return;
    case kPxCi:
      if ((p.cmd & kCmdSt) != 0 && (value & 1) != 0 && (p.ci & 1) == 0) {
        p.ci |= 1;
        StartCommand(p, n, now);
      }
      return;
    case kPxCmd: {
      const uint32_t before = p.cmd;
      const uint32_t status_bits = kCmdFr | kCmdCr;
      p.cmd = (value & ~status_bits) | (before & status_bits);
      if ((before & kCmdSt) != 0 && (value & kCmdSt) == 0) {
        // Clearing ST ends whatever the engine was doing and clears PxCI.
        p.ci = 0;
        p.running_command = false;
        p.command_done_at = kSimNever;
        const bool stuck = p.device && p.device->will_not_stop;
        p.cr_clears_at = stuck ? kSimNever : now + kEngineSettle;
        if (stuck) p.cmd |= kCmdCr;
      }
      if ((before & kCmdFre) != 0 && (value & kCmdFre) == 0) {
        p.fr_clears_at = now + kEngineSettle;
      }
      if ((before & kCmdFre) == 0 && (value & kCmdFre) != 0) {
        p.cmd |= kCmdFr;
        p.fr_clears_at = kSimNever;
      }
      if ((before & kCmdSt) == 0 && (value & kCmdSt) != 0) {
        p.cmd |= kCmdCr;
        p.cr_clears_at = kSimNever;
      }
      return;
    }
    default:
      return;  // TFD, SIG, SSTS, SACT: read only here; SCTL is never written
  }
}

void AhciHba::StartCommand(Port& p, unsigned n, SimTime now) {
  // Command slot 0: DW0 = PRDTL << 16 | flags | CFL, DW1 = PRDBC, DW2/3 =
  // the command table's address.
  const uint32_t header = p.clb;
  const uint32_t table = memory_.DmaReadDword(header + 8) & ~0x7Fu;
  uint8_t fis[20];
  memory_.DmaRead(table, fis, sizeof fis);
  memory_.DmaWriteDword(header + 4, 0);
  if (fis[0] != kFisRegisterH2D || (fis[1] & kFisCommandBit) == 0 || !drives_[n]) {
    p.is |= kIsIfs;  // not a command FIS: the HBA stops with a fatal error
    return;
  }
  // The Register H2D FIS: command, features, LBA low/mid/high, device,
  // then the sector count at byte 12.
  TaskFileRegisters command;
  command.command = fis[2];
  command.features = fis[3];
  command.lba_low = fis[4];
  command.lba_mid = fis[5];
  command.lba_high = fis[6];
  command.device = fis[7];
  command.sector_count = fis[12];
  commands_.push_back(command.command);
  pending_[n] = Pending{drives_[n]->Execute(command), header};
  p.tfd = kStatusBsy;
  p.running_command = true;
  const bool hangs = p.device->drive.faults.busy_stuck;
  p.command_done_at = hangs ? kSimNever : now + pending_[n].response.busy;
}

void AhciHba::FinishCommand(Port& p, unsigned n) {
  p.running_command = false;
  p.command_done_at = kSimNever;
  const DriveResponse& answer = pending_[n].response;
  const ResultRegisters& r = answer.registers;
  const uint32_t header = pending_[n].header;
  const uint32_t dw0 = memory_.DmaReadDword(header);
  const uint32_t table = memory_.DmaReadDword(header + 8) & ~0x7Fu;
  if (answer.data_in && !p.device->drive.faults.drq_never) {
    uint8_t block[512];
    for (unsigned i = 0; i < 256; ++i) {
      block[2 * i] = static_cast<uint8_t>(answer.sector[i]);
      block[2 * i + 1] = static_cast<uint8_t>(answer.sector[i] >> 8);
    }
    // Scatter the block over the PRDT entries: address, upper address,
    // reserved, byte count - 1 in bits 21:0.
    uint32_t moved = 0;
    const uint32_t entries = dw0 >> 16;
    for (uint32_t e = 0; e < entries && moved < sizeof block; ++e) {
      const uint32_t entry = table + 0x80 + 16 * e;
      const uint32_t address = memory_.DmaReadDword(entry) & ~1u;
      uint32_t count = (memory_.DmaReadDword(entry + 12) & 0x3FFFFF) + 1;
      if (count > sizeof block - moved) count = sizeof block - moved;
      memory_.DmaWrite(address, block + moved, count);
      moved += count;
    }
    memory_.DmaWriteDword(header + 4, moved);
    p.is |= kIsPss;
  }
  p.tfd = static_cast<uint32_t>(r.error) << 8 | r.status;
  if ((p.cmd & kCmdFr) != 0) {
    // The Device-to-Host register FIS, at offset 40h of the FIS area.
    // Bytes 8-10 carry a 48-bit answer's bits 24-47.
    const uint8_t fis[20] = {kFisRegisterD2H, 0x40,          r.status,      r.error,       r.lba_low,
                             r.lba_mid,       r.lba_high,    r.device,      r.hob_lba_low, r.hob_lba_mid,
                             r.hob_lba_high,  0,             r.sector_count};
    memory_.DmaWrite(p.fb + 0x40, fis, sizeof fis);
  }
  if ((r.status & kStatusErr) != 0) {
    p.is |= kIsTfes;  // PxCI stays set: the engine halts until ST is cleared
  } else {
    p.is |= kIsDhrs;
    p.ci &= ~1u;
  }
  if ((p.is & p.ie) != 0) is_ |= 1u << n;
}

std::vector<std::string> AhciHba::DifferencesFromStart(SimTime now) {
  std::vector<std::string> out;
  for (unsigned n = 0; n < ports_.size(); ++n) {
    Port& p = ports_[n];
    CatchUp(p, n, now);
    const Port& s = start_[n];
    const std::string port = "AHCI port " + std::to_string(n) + ": ";
    const struct {
      const char* name;
      uint32_t now, then;
    } regs[] = {{"PxCLB", p.clb, s.clb}, {"PxCLBU", p.clbu, s.clbu}, {"PxFB", p.fb, s.fb},
                {"PxFBU", p.fbu, s.fbu}, {"PxIE", p.ie, s.ie},     {"PxCMD", p.cmd, s.cmd},
                {"PxIS", p.is, s.is},    {"PxSERR", p.serr, s.serr}};
    for (const auto& r : regs) {
      if (r.now != r.then) out.push_back(port + r.name + " " + Hex(r.now) + ", was " + Hex(r.then));
    }
  }
  if (is_ != 0) out.push_back("AHCI IS " + Hex(is_) + ", was 00000000h");
  return out;
}

uint32_t AhciHba::BorrowedPorts(SimTime now) {
  uint32_t borrowed = 0;
  for (unsigned n = 0; n < ports_.size(); ++n) {
    Port& p = ports_[n];
    CatchUp(p, n, now);
    const Port& s = start_[n];
    if (p.clb != s.clb || p.clbu != s.clbu || p.fb != s.fb || p.fbu != s.fbu || p.cmd != s.cmd) {
      borrowed |= 1u << n;
    }
  }
  return borrowed;
}
