#include "hw/ahci.h"

#include "common/little_endian.h"
#include "hw/shared_buffers.h"
#include "hw/timer.h"

namespace {

// HBA registers, from ABAR.
constexpr uint32_t kGhc = 0x04, kIs = 0x08, kPi = 0x0C, kVs = 0x10;
constexpr uint32_t kGhcAe = 1ul << 31;
// Port registers, from ABAR + 100h + 80h x port.
constexpr uint32_t kPxClb = 0x00, kPxClbu = 0x04, kPxFb = 0x08, kPxFbu = 0x0C;
constexpr uint32_t kPxIs = 0x10, kPxIe = 0x14, kPxCmd = 0x18, kPxTfd = 0x20;
constexpr uint32_t kPxSig = 0x24, kPxSsts = 0x28, kPxSerr = 0x30, kPxSact = 0x34;
constexpr uint32_t kPxCi = 0x38;
constexpr uint32_t kCmdSt = 1ul << 0, kCmdFre = 1ul << 4, kCmdFr = 1ul << 14,
                   kCmdCr = 1ul << 15;
// PxIS: task-file error, host bus fatal and data errors, interface fatal.
constexpr uint32_t kIsErrors = (1ul << 30) | (1ul << 29) | (1ul << 28) | (1ul << 27);
constexpr uint32_t kIsTfes = 1ul << 30;

constexpr uint32_t kSignatureDisk = 0x00000101, kSignaturePacket = 0xEB140101;
constexpr uint32_t kSignatureMultiplier = 0x96690101, kSignatureBridge = 0xC33C0101;

constexpr uint16_t kPciMemorySpace = 0x0002, kPciBusMaster = 0x0004;

// Waits, in PIT periods: 500 ms for the engine or the FIS receiver to stop
// or start, 5 s for a command (generous for IDENTIFY).
constexpr int32_t kEngineWait = 596'591;
constexpr int32_t kCommandWait = 5'965'909;

// The program's own command list, received-FIS area and command table,
// placed in this area at run time where their alignments fall.
constexpr uint16_t kListBytes = kAhciListBytes, kFisBytes = kAhciFisBytes, kTableBytes = kAhciTableBytes;
constexpr uint16_t kAreaBytes = kAhciAreaBytes;
uint8_t (&dma_area)[kAreaBytes] = SharedBuffers.ata.ahci;

struct Structures {
  PhysicalAddress list, fis, table;
  uint8_t* list_at;           // the same, in the program's memory
  uint8_t* fis_at;
  uint8_t* table_at;
};

Structures PlaceStructures() {
  const PhysicalAddress base = PhysicalAddressOf(dma_area, kAreaBytes);
  const PhysicalAddress list = (base + 0x3FF) & ~PhysicalAddress{0x3FF};
  uint8_t* list_at = dma_area + (list - base);
  // The FIS area and the table follow the list at offsets that keep their
  // own alignment.
  return Structures{list, list + kListBytes, list + kListBytes + kFisBytes, list_at,
                    list_at + kListBytes, list_at + kListBytes + kFisBytes};
}

uint32_t PortRegister(uint32_t abar, uint8_t port, uint32_t reg) {
  return abar + 0x100 + 0x80ul * port + reg;
}

// Polls a port register until (value & mask) == want, at most `limit`
// PIT periods. Each read enters flat real mode again: a BIOS timer handler
// may load 64 KiB segment limits between two reads.
bool WaitFor(uint32_t address, uint32_t mask, uint32_t want, int32_t limit) {
  TimerStart();
  for (;;) {
    if ((PhysicalReadFresh(address) & mask) == want) return true;
    if (TimerElapsedPeriods() > limit) return false;
  }
}

// The registers the borrow changes, as found.
struct SavedPort {
  uint32_t clb, clbu, fb, fbu, cmd, ie;
};

// Stops the engine, then the FIS receiver; each must stop within its wait.
bool StopPort(uint32_t cmd_register) {
  uint32_t cmd = PhysicalReadDword(cmd_register);
  if ((cmd & kCmdSt) != 0) PhysicalWriteDword(cmd_register, cmd & ~kCmdSt);
  if (!WaitFor(cmd_register, kCmdCr, 0, kEngineWait)) return false;
  cmd = PhysicalReadDword(cmd_register);
  if ((cmd & kCmdFre) != 0) PhysicalWriteDword(cmd_register, cmd & ~kCmdFre);
  return WaitFor(cmd_register, kCmdFr, 0, kEngineWait);
}

void ClearPortStatus(uint32_t abar, uint8_t port) {
  const uint32_t serr = PortRegister(abar, port, kPxSerr);
  const uint32_t is = PortRegister(abar, port, kPxIs);
  PhysicalWriteDword(serr, PhysicalReadDword(serr));  // write 1 to clear
  PhysicalWriteDword(is, PhysicalReadDword(is));
}

// Puts the port back as the BIOS had it: stopped again, its own command
// list and FIS area, status cleared (the port's bit in the HBA's IS too),
// its interrupt enables, then its engine as it was, FIS receiver first.
void RestorePort(uint32_t abar, uint8_t port, const SavedPort& saved) {
  MemoryBatchBegin();
  const uint32_t cmd = PortRegister(abar, port, kPxCmd);
  StopPort(cmd);
  PhysicalWriteDword(PortRegister(abar, port, kPxClb), saved.clb);
  PhysicalWriteDword(PortRegister(abar, port, kPxClbu), saved.clbu);
  PhysicalWriteDword(PortRegister(abar, port, kPxFb), saved.fb);
  PhysicalWriteDword(PortRegister(abar, port, kPxFbu), saved.fbu);
  ClearPortStatus(abar, port);
  PhysicalWriteDword(abar + kIs, 1ul << port);
  PhysicalWriteDword(PortRegister(abar, port, kPxIe), saved.ie);
  if ((saved.cmd & kCmdFre) != 0) {
    PhysicalWriteDword(cmd, saved.cmd & ~kCmdSt);
    WaitFor(cmd, kCmdFr, kCmdFr, kEngineWait);
  }
  PhysicalWriteDword(cmd, saved.cmd);
}

// Slot 0 of the command list and its table: a Register H2D FIS with the
// command (C bit set) and, for a command with data, one PRDT entry for the
// whole block; a command without data has none (PRDTL = 0).
void BuildCommand(const Structures& s, const TaskFile& task, const PhysicalAddress* data) {
  for (uint16_t i = 0; i < kListBytes + kFisBytes + kTableBytes; ++i) s.list_at[i] = 0;
  // PRDTL in bits 31:16; W (bit 6) clear: the device sends; the FIS is 5 dwords.
  LePutDword(s.list_at, (data != nullptr ? 1ul << 16 : 0) | 5);
  LePutDword(s.list_at + 8, static_cast<uint32_t>(s.table));
  if (kAddressesAbove4GiB) LePutDword(s.list_at + 12, HighDword(s.table));  // else left 0
  uint8_t* fis = s.table_at;
  fis[0] = 0x27;  // Register H2D
  fis[1] = 0x80;  // C: this FIS carries a command
  fis[2] = task.command;
  fis[3] = task.features;
  fis[4] = task.lba_low;
  fis[5] = task.lba_mid;
  fis[6] = task.lba_high;
  fis[7] = task.device;
  fis[12] = task.sector_count;
  if (data == nullptr) return;
  LePutDword(s.table_at + 0x80, static_cast<uint32_t>(*data));
  if (kAddressesAbove4GiB) LePutDword(s.table_at + 0x84, HighDword(*data));
  LePutDword(s.table_at + 0x8C, sizeof(IdentifyBlock) - 1);  // byte count - 1
}

}  // namespace

AhciRefusal AhciOpen(const PciFunction& function, AhciHost& host) {
  // A memory BAR has bit 0 clear; bits 3:0 are flags.
  if ((function.bars[5] & 1) != 0 || (function.bars[5] & ~uint32_t{0xF}) == 0) return kAhciNoMemoryBar;
  if ((function.command & (kPciMemorySpace | kPciBusMaster)) !=
      (kPciMemorySpace | kPciBusMaster)) {
    return kAhciMemoryDisabled;
  }
  switch (MemoryAccessBegin()) {
    case kMemoryVirtual8086:
      return kAhciVirtual8086;
    case kMemoryA20Stuck:
      return kAhciA20Stuck;
    case kMemoryReady:
      break;
  }
  host.abar = function.bars[5] & ~uint32_t{0xF};
  MemoryBatchBegin();
  if ((PhysicalReadDword(host.abar + kGhc) & kGhcAe) == 0) {
    MemoryAccessEnd();
    return kAhciNotInAhciMode;
  }
  host.ports_implemented = PhysicalReadDword(host.abar + kPi);
  host.version = PhysicalReadDword(host.abar + kVs);
  return kAhciUsable;
}

void AhciClose() { MemoryAccessEnd(); }

AhciPortState AhciProbePort(const AhciHost& host, uint8_t port) {
  const uint32_t abar = host.abar;
  MemoryBatchBegin();
  const uint32_t ssts = PhysicalReadDword(PortRegister(abar, port, kPxSsts));
  AhciPortState state = {kAhciPortEmpty, static_cast<uint8_t>((ssts >> 4) & 0xF)};
  // DET = 3: a device, and communication established; IPM = 1: active.
  if ((ssts & 0xF) != 3 || ((ssts >> 8) & 0xF) != 1) return state;
  if (PhysicalReadDword(PortRegister(abar, port, kPxCi)) != 0 ||
      PhysicalReadDword(PortRegister(abar, port, kPxSact)) != 0) {
    state.kind = kAhciPortInUse;
    return state;
  }
  switch (PhysicalReadDword(PortRegister(abar, port, kPxSig))) {
    case kSignatureDisk: state.kind = kAhciPortDisk; break;
    case kSignaturePacket: state.kind = kAhciPortPacket; break;
    case kSignatureMultiplier: state.kind = kAhciPortMultiplier; break;
    case kSignatureBridge: state.kind = kAhciPortBridge; break;
    default: state.kind = kAhciPortUnknown; break;
  }
  return state;
}

namespace {

// Borrows the port, runs one command (with `block` as its data buffer, or
// none), and puts the port back on every path.
CommandResult RunOnPort(const SataPort& sata, const TaskFile& task, IdentifyBlock* block) {
  const uint32_t abar = sata.abar;
  const uint8_t port = sata.number;
  CommandResult result = {kNoAnswer, 0, 0, 0, 0, 0};
  const Structures s = PlaceStructures();
  if (block != nullptr) {
    for (uint16_t i = 0; i < kIdentifyWords; ++i) block->words[i] = 0;
    const PhysicalAddress data = PhysicalAddressOf(block, sizeof *block);
    BuildCommand(s, task, &data);
  } else {
    BuildCommand(s, task, nullptr);
  }

  MemoryBatchBegin();
  const uint32_t cmd = PortRegister(abar, port, kPxCmd);
  SavedPort saved;
  saved.clb = PhysicalReadDword(PortRegister(abar, port, kPxClb));
  saved.clbu = PhysicalReadDword(PortRegister(abar, port, kPxClbu));
  saved.fb = PhysicalReadDword(PortRegister(abar, port, kPxFb));
  saved.fbu = PhysicalReadDword(PortRegister(abar, port, kPxFbu));
  saved.cmd = PhysicalReadDword(cmd);
  saved.ie = PhysicalReadDword(PortRegister(abar, port, kPxIe));

  if (!StopPort(cmd)) {
    // Still running on the BIOS's list: only CMD was written; put it back.
    PhysicalWriteDword(cmd, saved.cmd);
    result.outcome = kPortBusy;
    return result;
  }
  PhysicalWriteDword(PortRegister(abar, port, kPxClb), static_cast<uint32_t>(s.list));
  PhysicalWriteDword(PortRegister(abar, port, kPxClbu), HighDword(s.list));
  PhysicalWriteDword(PortRegister(abar, port, kPxFb), static_cast<uint32_t>(s.fis));
  PhysicalWriteDword(PortRegister(abar, port, kPxFbu), HighDword(s.fis));
  PhysicalWriteDword(PortRegister(abar, port, kPxIe), 0);
  ClearPortStatus(abar, port);
  const uint32_t stopped = PhysicalReadDword(cmd);
  PhysicalWriteDword(cmd, stopped | kCmdFre);
  const uint32_t tfd = PortRegister(abar, port, kPxTfd);
  // The device must be ready (BSY and DRQ clear) before the engine starts.
  if (WaitFor(cmd, kCmdFr, kCmdFr, kEngineWait) &&
      WaitFor(tfd, kAtaStatusBsy | kAtaStatusDrq, 0, kEngineWait)) {
    PhysicalWriteDword(cmd, stopped | kCmdFre | kCmdSt);
    PhysicalWriteDword(PortRegister(abar, port, kPxCi), 1);
    const uint32_t ci = PortRegister(abar, port, kPxCi);
    const uint32_t is = PortRegister(abar, port, kPxIs);
    TimerStart();
    for (;;) {
      const uint32_t status = PhysicalReadFresh(is);
      if ((status & kIsErrors) != 0) {
        result.outcome = (status & kIsTfes) != 0 ? kErrorDuring : kControllerError;
        break;
      }
      if ((PhysicalReadFresh(ci) & 1) == 0) {
        result.outcome = kIdentified;
        break;
      }
      if (TimerElapsedPeriods() > kCommandWait) break;
    }
    const uint32_t file = PhysicalReadDword(tfd);
    result.status = static_cast<uint8_t>(file);
    result.error = static_cast<uint8_t>(file >> 8);
    if (result.outcome == kIdentified && (result.status & kAtaStatusErr) != 0) {
      result.outcome = kErrorDuring;
    }
    // The Device-to-Host register FIS: LBA mid and high in bytes 5 and 6.
    result.lba_mid = s.fis_at[0x40 + 5];
    result.lba_high = s.fis_at[0x40 + 6];
    result.words = static_cast<uint16_t>(LeDword(s.list_at + 4) / 2);
  }
  RestorePort(abar, port, saved);
  return result;
}

}  // namespace

CommandResult SendDataInCommand(const SataPort& port, const TaskFile& task, IdentifyBlock& block) {
  return RunOnPort(port, task, &block);
}

CommandResult SendNoDataCommand(const SataPort& port, const TaskFile& task) {
  return RunOnPort(port, task, nullptr);
}

void SataAnswerAddress(bool ext, uint8_t address[6]) {
  const uint8_t* fis = PlaceStructures().fis_at + 0x40;
  for (uint8_t i = 0; i < 3; ++i) {
    address[i] = fis[4 + i];
    address[3 + i] = ext ? fis[8 + i] : 0;
  }
  if (!ext) address[3] = static_cast<uint8_t>(fis[7] & 0x0F);
}
