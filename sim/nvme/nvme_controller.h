// An NVMe controller (class 01h/08h/02h) as the program meets it after the
// BIOS: its registers in BAR0 and its admin queue pair in memory.
//
// Registers: CAP (00h, 64-bit), VS (08h), INTMS (0Ch) and INTMC (10h),
// which set and clear bits of the interrupt mask and both read it, CC
// (14h), CSTS (1Ch), NSSR (20h), AQA (24h), ASQ (28h) and ACQ (30h), both
// 64-bit, then the doorbells from 1000h, 4 << CAP.DSTRD bytes apart: SQ 0
// tail, CQ 0 head, SQ 1 tail, ... They are write-only: a read gives 0, so
// the queue positions can only be learnt from the queues in memory. The
// MSI-X table lies at 2000h and its pending bits at 3000h.
//
// The controller fetches submission queue entries when the SQ tail
// doorbell moves past them (with bus mastering on), one at a time, and
// completes each some microseconds later: it moves the data through
// PRP1/PRP2, then posts a 16-byte completion at its CQ tail with the phase
// tag it writes in this pass of the queue (dword 3 bit 16), its SQ head in
// dword 2 and the command ID. A completion queue with no free slot holds
// it back until the host moves the CQ head doorbell. An Asynchronous Event
// Request stays outstanding: no event ever completes it.
//
// At the start it runs the BIOS's own admin commands (Identify, the I/O
// queue pair, the namespaces, over and over to the count the machine
// gives), so that the queues stand where so many commands leave them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/config/nvme_config.h"
#include "sim/bus/dma.h"
#include "sim/bus/memory_device.h"
#include "sim/time/sim_time.h"

namespace nvme {
inline constexpr uint32_t kCap = 0x00, kVs = 0x08, kIntms = 0x0C, kIntmc = 0x10, kCc = 0x14;
inline constexpr uint32_t kCsts = 0x1C, kNssr = 0x20, kAqa = 0x24, kAsq = 0x28, kAcq = 0x30;
inline constexpr uint32_t kDoorbells = 0x1000, kMsixTable = 0x2000, kMsixPba = 0x3000;
inline constexpr uint32_t kBar0Size = 0x4000;
inline constexpr uint32_t kMsixVectors = 64;
inline constexpr uint32_t kCcEn = 1u << 0;
inline constexpr uint32_t kCstsRdy = 1u << 0, kCstsCfs = 1u << 1;
// Admin opcodes.
inline constexpr uint8_t kOpDeleteSq = 0x00, kOpCreateSq = 0x01, kOpGetLogPage = 0x02;
inline constexpr uint8_t kOpDeleteCq = 0x04, kOpCreateCq = 0x05, kOpIdentify = 0x06;
inline constexpr uint8_t kOpGetFeatures = 0x0A, kOpAer = 0x0C;
// Status codes (generic command status unless said).
inline constexpr uint16_t kSuccess = 0x00, kInvalidOpcode = 0x01, kInvalidField = 0x02;
inline constexpr uint16_t kInvalidNamespace = 0x0B, kPrpOffsetInvalid = 0x13;
inline constexpr uint16_t kInvalidLogPage = 0x109;  // command specific (type 1), 09h
// The PCI configuration header of a controller (64 dwords).
std::array<uint32_t, 64> PciConfigSpace(const NvmeConfig& config);
}  // namespace nvme

class SimNvmeController : public MemoryDevice {
 public:
  SimNvmeController(const NvmeConfig& config, DmaMemory& memory);

  uint32_t ReadRegister(uint32_t offset, SimTime now) override;
  void WriteRegister(uint32_t offset, uint32_t value, SimTime now) override;

  const NvmeConfig& config() const { return config_; }
  // Lets the controller do what it has done by `now`: fetch, complete and
  // post. The machine calls it before each processor access to memory, as
  // the program polls the completion queue in memory, not a register.
  void CatchUp(SimTime now);

  // The queue state as the controller keeps it, brought up to `now`.
  struct QueueState {
    bool ready = false;  // CSTS.RDY
    uint16_t sq_size = 0, cq_size = 0;
    uint32_t asq = 0, acq = 0;
    uint16_t sq_tail = 0;  // the tail doorbell's last value
    uint16_t sq_head = 0;  // the next entry the controller fetches
    uint16_t cq_head = 0;  // the head doorbell's last value
    uint16_t cq_tail = 0;  // where the next completion goes
    bool cq_phase = true;  // the phase tag it is written with
    uint32_t intms = 0;
    bool in_flight = false;  // a fetched command not yet completed
  };
  QueueState State(SimTime now);
  // The completions posted and not yet released by the CQ head doorbell.
  uint16_t UnreleasedCompletions(SimTime now);

  // What differs from the state the BIOS left, one text per difference.
  std::vector<std::string> DifferencesFromStart(SimTime now);
  // Is the admin queue not where the BIOS left it, or a command pending?
  bool Borrowed(SimTime now);
  // Has the controller failed whoever borrowed its queue, so that nobody
  // can give it back as found: it posted a completion with a command ID
  // nobody sent (or naming another SQ), a command it fetched 5 s ago is
  // still not completed, the commands since the start took 5 s in all
  // (a sound controller needs well under a second for the longest circle),
  // or something else rewrote its admin queues' memory before the start,
  // so that it may show a state that is not the controller's.
  bool FailedTheBorrower(SimTime now);

  // The commands the controller fetched after the start, in order: opcode,
  // and the low byte of CDW10 (CNS, log page or feature ID).
  struct Fetched {
    uint8_t opcode;
    uint8_t cdw10_low;
  };
  const std::vector<Fetched>& Commands() const { return commands_; }
  // Completions posted after the start while vector 0 was unmasked (each
  // an interrupt).
  uint64_t Interrupts() const { return interrupts_; }
  // Doorbell writes the controller ignored as invalid.
  uint64_t InvalidDoorbellWrites() const { return invalid_doorbells_; }

 private:
  struct Completion {
    uint32_t dw0 = 0;
    uint16_t status = nvme::kSuccess;
    uint16_t cid = 0;
    uint16_t sqid = 0;
    bool post = true;  // false: the command stays outstanding
  };
  bool StartNext(SimTime at);
  void Finish();
  Completion Execute(const uint8_t entry[64]);
  void Post(const Completion& c);
  void RunBiosCommands();
  uint16_t Transfer(const uint8_t entry[64], const uint8_t* data, uint32_t length);
  void Enable(SimTime now);
  void Reset();
  uint32_t PhasePattern(std::vector<uint8_t>& tags) const;

  NvmeConfig config_;
  DmaMemory& memory_;
  uint64_t cap_;
  uint32_t cc_ = 0, csts_ = 0, aqa_ = 0, intms_ = 0;
  uint64_t asq_ = 0, acq_ = 0;
  SimTime ready_at_ = kSimNever;  // CSTS.RDY changes then
  bool ready_becomes_ = false;
  // The admin queue pair, while the controller is enabled.
  uint16_t sq_size_ = 0, cq_size_ = 0;
  uint16_t sq_tail_ = 0, sq_head_ = 0, cq_head_ = 0, cq_tail_ = 0;
  bool phase_ = true;
  SimTime last_doorbell_ = 0;
  // The command being executed and when its completion is posted.
  bool in_flight_ = false;
  SimTime done_at_ = kSimNever;
  SimTime fetched_at_ = 0;
  std::array<uint8_t, 64> entry_{};
  Completion pending_;
  uint32_t outstanding_aers_ = 0;
  std::vector<uint16_t> io_queues_;  // created by the BIOS
  std::array<uint32_t, nvme::kMsixVectors * 4> msix_table_{};
  bool bios_running_ = false;  // the start's commands: no faults, no log
  uint32_t program_commands_ = 0;
  bool stray_posted_ = false;
  bool queues_overwritten_ = false;
  SimTime program_busy_ = 0;  // the program's commands' execution times, summed
  std::vector<Fetched> commands_;
  uint64_t interrupts_ = 0;
  uint64_t invalid_doorbells_ = 0;

  struct Start {
    uint32_t cc, csts, aqa, intms;
    uint64_t asq, acq;
    uint16_t sq_tail, sq_head, cq_head, cq_tail;
    bool phase;
    std::vector<uint8_t> tags;  // the CQ's phase tags in memory
  };
  Start start_{};
};
