// An AHCI host bus adapter (class 01h/06h, prog-if 01h) with its ports, as
// the program meets it after the BIOS: every port with a device running
// (ST, FRE, FR and CR set) on a command list and received-FIS area of the
// BIOS's own, interrupts off.
//
// Registers (AHCI 1.3.1): the generic block at ABAR (CAP, GHC, IS, PI, VS)
// and 80h bytes per port from ABAR + 100h (CLB, CLBU, FB, FBU, IS, IE, CMD,
// TFD, SIG, SSTS, SCTL, SERR, SACT, CI). IS, PxIS and PxSERR clear the bits
// written as 1. The command engine fetches command slot 0 from the command
// list when PxCI bit 0 is set, decodes the Register H2D FIS of its command
// table, hands its registers to the port's drive (the same drive model a
// parallel ATA channel drives through its task-file ports) and, when the
// drive answers, moves the data through the PRDT into memory, records the byte
// count (PRDBC), posts a Device-to-Host register FIS in the FIS area and
// sets PxTFD and PxIS. Stopping and starting the engine and the FIS
// receiver take a few microseconds of simulated time, as on real HBAs.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/bus/dma.h"
#include "sim/bus/memory_device.h"
#include "sim/config/machine_config.h"
#include "sim/ide/ata_drive.h"
#include "sim/ide/task_file_registers.h"
#include "sim/time/sim_time.h"

namespace ahci {
inline constexpr uint32_t kCap = 0x00, kGhc = 0x04, kIs = 0x08, kPi = 0x0C, kVs = 0x10;
inline constexpr uint32_t kPortBase = 0x100, kPortSize = 0x80;
inline constexpr uint32_t kPxClb = 0x00, kPxClbu = 0x04, kPxFb = 0x08, kPxFbu = 0x0C;
inline constexpr uint32_t kPxIs = 0x10, kPxIe = 0x14, kPxCmd = 0x18, kPxTfd = 0x20;
inline constexpr uint32_t kPxSig = 0x24, kPxSsts = 0x28, kPxSctl = 0x2C, kPxSerr = 0x30;
inline constexpr uint32_t kPxSact = 0x34, kPxCi = 0x38;
inline constexpr uint32_t kCmdSt = 1u << 0, kCmdFre = 1u << 4, kCmdFr = 1u << 14,
                          kCmdCr = 1u << 15;
inline constexpr uint32_t kGhcAe = 1u << 31;
inline constexpr uint32_t kIsDhrs = 1u << 0, kIsPss = 1u << 1, kIsIfs = 1u << 27,
                          kIsTfes = 1u << 30;
inline constexpr uint32_t kAbarSize = 0x1000;
}  // namespace ahci

class AhciHba : public MemoryDevice {
 public:
  AhciHba(const AhciConfig& config, DmaMemory& memory);

  uint32_t ReadRegister(uint32_t offset, SimTime now) override;
  void WriteRegister(uint32_t offset, uint32_t value, SimTime now) override;

  const AhciConfig& config() const { return config_; }
  // What differs from the state the BIOS left, one text per difference:
  // empty when every port is back as it was, its engine running again.
  std::vector<std::string> DifferencesFromStart(SimTime now);
  // Is some port pointed elsewhere than the BIOS left it, or stopped?
  bool AnyPortBorrowed(SimTime now) { return BorrowedPorts(now) != 0; }
  // A bit per such port.
  uint32_t BorrowedPorts(SimTime now);
  // The commands the ports' drives were given, in order.
  const std::vector<uint8_t>& Commands() const { return commands_; }

 private:
  struct Port {
    std::optional<AhciPortConfig> device;
    uint32_t clb = 0, clbu = 0, fb = 0, fbu = 0, is = 0, ie = 0, cmd = 0;
    uint32_t tfd = 0x7F, sig = 0xFFFFFFFF, ssts = 0, serr = 0, sact = 0, ci = 0;
    SimTime cr_clears_at = kSimNever, fr_clears_at = kSimNever;
    SimTime command_done_at = kSimNever;
    bool running_command = false;
  };
  void CatchUp(Port& p, unsigned n, SimTime now);
  void WritePort(Port& p, unsigned n, uint32_t reg, uint32_t value, SimTime now);
  void StartCommand(Port& p, unsigned n, SimTime now);
  void FinishCommand(Port& p, unsigned n);
  uint32_t PortsImplemented() const;

  AhciConfig config_;
  DmaMemory& memory_;
  std::vector<Port> ports_;
  std::vector<Port> start_;  // the ports as the BIOS left them
  uint32_t ghc_;
  uint32_t is_ = 0;
  std::vector<uint8_t> commands_;
  // Each port's drive, and the answer it is working towards.
  std::vector<std::optional<AtaDrive>> drives_;
  struct Pending {
    DriveResponse response;
    uint32_t header = 0;  // physical address of command slot 0
  };
  std::vector<Pending> pending_;
};
