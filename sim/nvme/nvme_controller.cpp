#include "sim/nvme/nvme_controller.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/nvme/nvme_identify.h"
#include "sim/nvme/nvme_prp.h"

using namespace nvme;

namespace {

// CAP as QEMU 7.2 shows it: MQES 2047, contiguous queues required, TO 15
// (7.5 s), NVM command set, pages of 4 KiB to 64 KiB; DSTRD from the
// machine.
constexpr uint64_t kCapBase = 0x0040182000000000ull | 0x0F0107FFull;
constexpr uint32_t kCcBiosValue = 0x00460001;  // 64-byte SQ and 16-byte CQ entries, enabled
constexpr uint32_t kCcWritable = 0x00FFFFF1;
constexpr uint32_t kCstsShstComplete = 2u << 2;
constexpr uint32_t kCstsNssro = 1u << 4;
constexpr uint16_t kInvalidQueueId = 0x101;
constexpr uint16_t kAerLimitExceeded = 0x105;
constexpr uint32_t kAerLimit = 4;  // AERL 3, 0-based
// Enabling the controller takes this long before CSTS.RDY is set, and a
// reset before it clears.
constexpr SimTime kReadyDelay = Microseconds(500);
constexpr SimTime kResetDelay = Microseconds(100);
// Number of Queues: 64 submission and 64 completion queues, 0-based.
constexpr uint32_t kNumberOfQueues = 0x003F003F;

uint32_t Dword(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Qword(const uint8_t* p) {
  return Dword(p) | static_cast<uint64_t>(Dword(p + 4)) << 32;
}

std::string Hex(uint64_t v, int digits = 8) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*llXh", digits, static_cast<unsigned long long>(v));
  return text;
}

}  // namespace

std::array<uint32_t, 64> nvme::PciConfigSpace(const NvmeConfig& c) {
  std::array<uint32_t, 64> cfg{};
  cfg[0x00 / 4] = static_cast<uint32_t>(c.device_id) << 16 | c.vendor_id;
  cfg[0x04 / 4] = 0x0010u << 16 | c.command;                          // status: a capability list
  cfg[0x08 / 4] = 0x01080202;                                         // class 01h/08h/02h, revision 02h
  cfg[0x10 / 4] = static_cast<uint32_t>(c.bar0 & 0xFFFFC000u) | 0x4;  // 64-bit memory BAR
  cfg[0x14 / 4] = static_cast<uint32_t>(c.bar0 >> 32);
  cfg[0x2C / 4] = static_cast<uint32_t>(c.subsystem_id) << 16 | c.subsystem_vendor_id;
  cfg[0x34 / 4] = 0x40;
  cfg[0x3C / 4] = 0x010A;  // interrupt pin A, line 10
  // MSI-X: the table and the pending bits in BAR0.
  const uint32_t control = (kMsixVectors - 1) | (c.msix_enabled ? 0x8000u : 0);
  cfg[0x40 / 4] = control << 16 | (c.pcie_link ? 0x60u : 0) << 8 | 0x11;
  cfg[0x44 / 4] = kMsixTable;
  cfg[0x48 / 4] = kMsixPba;
  if (c.pcie_link) {
    // PCI Express capability, version 2, an endpoint; the link as trained.
    const uint32_t link = c.pcie_link->first | static_cast<uint32_t>(c.pcie_link->second) << 4;
    cfg[0x60 / 4] = 0x0002u << 16 | 0x10;
    cfg[0x6C / 4] = link;        // Link Capabilities: the same speed and width
    cfg[0x70 / 4] = link << 16;  // Link Status in the upper half
  }
  return cfg;
}

SimNvmeController::SimNvmeController(const NvmeConfig& config, DmaMemory& memory)
    : config_(config),
      memory_(memory),
      cap_(config.cap ? *config.cap
                      : (kCapBase & ~(0xFull << 32)) | static_cast<uint64_t>(config.doorbell_stride & 0xF) << 32) {
  for (uint32_t v = 0; v < kMsixVectors; ++v) msix_table_[4 * v + 3] = 1;  // masked
  if (config_.enabled) {
    cc_ = kCcBiosValue;
    csts_ = kCstsRdy;
    aqa_ = static_cast<uint32_t>(config_.cq_entries - 1) << 16 | (config_.sq_entries - 1u);
    asq_ = config_.asq;
    acq_ = config_.acq;
    sq_size_ = config_.sq_entries;
    cq_size_ = config_.cq_entries;
    // The BIOS cleared its completion queue before enabling the controller.
    const std::vector<uint8_t> zeros(16u * cq_size_, 0);
    memory_.DmaWrite(config_.acq, zeros.data(), static_cast<uint32_t>(zeros.size()));
    RunBiosCommands();
    if (!config_.nvm_command_set) cc_ |= 7u << 4;
    if (config_.shutdown) {
      cc_ |= 1u << 14;
      csts_ |= kCstsShstComplete;
    }
  }
  if (!config_.nvm_command_set) cap_ = (cap_ & ~(1ull << 37)) | 1ull << 44;
  if (config_.fatal) csts_ |= kCstsCfs;
  csts_ |= config_.csts_extra;
  for (const auto& [address, value] : config_.memory_after_start) {
    // Something else rewrote the admin queues: their memory no longer
    // tells where the controller stands (a completion hidden, an event
    // request it holds wiped from its slot).
    const bool in_cq = cq_size_ != 0 && address - static_cast<uint32_t>(acq_) < 16u * cq_size_;
    const bool in_sq = sq_size_ != 0 && address - static_cast<uint32_t>(asq_) < 64u * sq_size_;
    if ((in_cq || in_sq) && memory_.DmaReadDword(address) != value) queues_overwritten_ = true;
    memory_.DmaWriteDword(address, value);
  }
  intms_ = config_.intms;
  start_ = Start{cc_, csts_, aqa_, intms_, asq_, acq_, sq_tail_, sq_head_, cq_head_, cq_tail_, phase_, {}};
  PhasePattern(start_.tags);
}

void SimNvmeController::RunBiosCommands() {
  bios_running_ = true;
  const uint32_t nn = std::max<uint32_t>(NvmeNn(config_.identify), 1);
  auto submit = [&](uint8_t opcode, uint16_t cid, uint32_t nsid, uint32_t prp1, uint32_t cdw10,
                    uint32_t cdw11) {
    uint8_t e[64] = {};
    e[0] = opcode;
    e[2] = static_cast<uint8_t>(cid);
    e[3] = static_cast<uint8_t>(cid >> 8);
    auto put = [&](unsigned at, uint32_t v) {
      for (unsigned i = 0; i < 4; ++i) e[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(4, nsid);
    put(24, prp1);
    put(40, cdw10);
    put(44, cdw11);
    memory_.DmaWrite(config_.asq + 64u * sq_tail_, e, sizeof e);
    sq_tail_ = static_cast<uint16_t>((sq_tail_ + 1) % sq_size_);
    // The BIOS waits for each command and moves the CQ head past it.
    while (StartNext(0)) {
      if (in_flight_) Finish();
    }
    cq_head_ = cq_tail_;
  };
  const uint32_t io_queue = config_.bios_buffer + 0x1000;
  for (uint32_t i = 0; i < config_.commands_done; ++i) {
    const uint16_t cid = static_cast<uint16_t>(i);
    if (i == 0) {
      submit(kOpIdentify, cid, 0, config_.bios_buffer, 0x01, 0);
    } else if (i == 1) {
      submit(kOpCreateCq, cid, 0, io_queue, 0x00FF0001, 0x1);  // 256 entries, contiguous
    } else if (i == 2) {
      submit(kOpCreateSq, cid, 0, io_queue + 0x1000, 0x003F0001, 0x00010001);
    } else {
      submit(kOpIdentify, cid, (i - 3) % nn + 1, config_.bios_buffer, 0x00, 0);
    }
  }
  if (config_.aer_outstanding) {
    submit(kOpAer, static_cast<uint16_t>(config_.commands_done), 0, 0, 0, 0);
  }
  bios_running_ = false;
}

void SimNvmeController::CatchUp(SimTime now) {
  if (now >= ready_at_) {
    csts_ = ready_becomes_ ? (csts_ | kCstsRdy) : (csts_ & ~kCstsRdy);
    ready_at_ = kSimNever;
  }
  SimTime free_at = last_doorbell_;
  for (;;) {
    if (in_flight_) {
      if (done_at_ > now) return;
      free_at = std::max(done_at_, last_doorbell_);
      Finish();
    }
    if (!StartNext(free_at)) return;
  }
}

// Fetches the next submitted entry, if the controller can: it is running,
// it may master the bus, and its completion queue has a free slot.
bool SimNvmeController::StartNext(SimTime at) {
  // A controller in a fatal state or shut down fetches nothing.
  if (in_flight_ || (csts_ & (kCstsRdy | kCstsCfs | 3u << 2)) != kCstsRdy || (cc_ & kCcEn) == 0) return false;
  // The BIOS's own commands ran before bus mastering was turned off, if it
  // was.
  if (((config_.command & 0x4) == 0 && !bios_running_) || sq_head_ == sq_tail_) return false;
  if ((cq_tail_ + 1) % cq_size_ == cq_head_) return false;
  memory_.DmaRead(static_cast<uint32_t>(asq_) + 64u * sq_head_, entry_.data(), 64);
  sq_head_ = static_cast<uint16_t>((sq_head_ + 1) % sq_size_);
  if (!bios_running_) {
    commands_.push_back(Fetched{entry_[0], entry_[40]});
    ++program_commands_;
  }
  Completion c = Execute(entry_.data());
  if (!c.post) return true;  // an event request: it waits for an event
  const NvmeFaults& f = config_.faults;
  if (!bios_running_) {
    if (f.error_after && program_commands_ == *f.error_after) c.status = f.error_status;
    // A completion nobody can match to a command: the borrower must stop.
    if (f.wrong_cid_at && program_commands_ == *f.wrong_cid_at) {
      c.cid ^= 0x8000;
      stray_posted_ = true;
    }
    if (f.csts_change_at && program_commands_ == *f.csts_change_at) csts_ |= kCstsNssro;
    if (f.wrong_sqid_at && program_commands_ == *f.wrong_sqid_at) {
      c.sqid = 1;
      stray_posted_ = true;
    }
    program_busy_ += config_.command_time;
  }
  pending_ = c;
  in_flight_ = true;
  fetched_at_ = at;
  const bool silent = !bios_running_ && f.silent_after && program_commands_ > *f.silent_after;
  if (silent) {
    done_at_ = kSimNever;
  } else if (__builtin_add_overflow(at, config_.command_time, &done_at_) || done_at_ > kSimLimit) {
    std::fputs("drvscope: the simulated clock ran past its limit of 184 s\n", stderr);
    std::abort();
  }
  return true;
}

void SimNvmeController::Finish() {
  in_flight_ = false;
  done_at_ = kSimNever;
  Post(pending_);
  const auto& stray = config_.faults.stray_completion_after;
  if (!bios_running_ && stray && !stray_posted_ && program_commands_ == *stray &&
      (cq_tail_ + 1) % cq_size_ != cq_head_) {
    stray_posted_ = true;
    Completion other = pending_;
    other.cid = static_cast<uint16_t>(pending_.cid ^ 0x8000);
    Post(other);
  }
}

void SimNvmeController::Post(const Completion& c) {
  const uint32_t at = static_cast<uint32_t>(acq_) + 16u * cq_tail_;
  memory_.DmaWriteDword(at, c.dw0);
  memory_.DmaWriteDword(at + 4, 0);
  memory_.DmaWriteDword(at + 8, sq_head_ | static_cast<uint32_t>(c.sqid) << 16);
  memory_.DmaWriteDword(at + 12,
                        c.cid | static_cast<uint32_t>(phase_) << 16 | static_cast<uint32_t>(c.status) << 17);
  cq_tail_ = static_cast<uint16_t>((cq_tail_ + 1) % cq_size_);
  if (cq_tail_ == 0) phase_ = !phase_;
  if (!bios_running_ && !config_.msix_enabled && (intms_ & 1) == 0) ++interrupts_;
}

uint16_t SimNvmeController::Transfer(const uint8_t entry[64], const uint8_t* data, uint32_t length) {
  std::vector<DmaRange> ranges;
  switch (PrpRanges(Qword(entry + 24), Qword(entry + 32), length, ranges)) {
    case PrpCheck::kOk: break;
    case PrpCheck::kOffsetInvalid: return kPrpOffsetInvalid;
    default: return kInvalidField;
  }
  for (const DmaRange& r : ranges) {
    memory_.DmaWrite(r.address, data, r.count);
    data += r.count;
  }
  return kSuccess;
}

SimNvmeController::Completion SimNvmeController::Execute(const uint8_t e[64]) {
  Completion c;
  c.cid = static_cast<uint16_t>(e[2] | e[3] << 8);
  const uint32_t nsid = Dword(e + 4);
  const uint32_t cdw10 = Dword(e + 40), cdw11 = Dword(e + 44);
  if ((e[1] & 0xC3) != 0) {  // fused, or SGLs instead of PRPs
    c.status = kInvalidField;
    return c;
  }
  const uint32_t nn = NvmeNn(config_.identify);
  switch (e[0]) {
    case kOpIdentify: {
      const uint8_t cns = static_cast<uint8_t>(cdw10);
      if (cns == 0x01) {
        c.status = Transfer(e, config_.identify.data(), 4096);
      } else if (cns == 0x00) {
        if (nsid == 0 || nsid > nn) {
          c.status = kInvalidNamespace;
          break;
        }
        NvmeIdentifyBytes data{};  // an inactive namespace: all zero
        for (const NvmeNamespaceConfig& ns : config_.namespaces) {
          if (ns.id == nsid) data = IdentifyNamespaceBytes(ns);
        }
        c.status = Transfer(e, data.data(), 4096);
      } else if (cns == 0x02) {
        if (nsid >= 0xFFFFFFFE) {
          c.status = kInvalidNamespace;
          break;
        }
        if (config_.active_list_refused) {
          c.status = kInvalidField;
          break;
        }
        const NvmeIdentifyBytes list = ActiveNamespaceList(config_, nsid);
        c.status = Transfer(e, list.data(), 4096);
      } else {
        c.status = kInvalidField;
      }
      break;
    }
    case kOpGetLogPage: {
      const uint8_t lid = static_cast<uint8_t>(cdw10);
      const uint64_t dwords = ((cdw11 & 0xFFFFu) << 16 | cdw10 >> 16) + 1ull;
      const uint64_t offset = Dword(e + 48) | static_cast<uint64_t>(Dword(e + 52)) << 32;
      if (lid != 0x02) {
        c.status = kInvalidLogPage;
      } else if ((nsid != 0 && nsid != 0xFFFFFFFF) || (offset & 3) != 0 || offset >= 512) {
        c.status = kInvalidField;  // the log is kept for the controller only
      } else {
        const std::array<uint8_t, 512> log =
            config_.health_log ? *config_.health_log : HealthLogBytes(config_.health);
        const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(4 * dwords, 512 - offset));
        c.status = Transfer(e, log.data() + offset, length);
      }
      break;
    }
    case kOpGetFeatures:
      if ((cdw10 & 0xFF) == 0x07) {
        c.dw0 = ((cdw10 >> 8) & 7) == 3 ? 0 : kNumberOfQueues;
      } else {
        c.status = kInvalidField;
      }
      break;
    case kOpCreateCq:
    case kOpCreateSq: {
      const uint16_t id = static_cast<uint16_t>(cdw10 | (e[0] == kOpCreateSq ? 0x8000 : 0));
      if ((cdw10 & 0xFFFF) == 0 || std::count(io_queues_.begin(), io_queues_.end(), id) != 0) {
        c.status = kInvalidQueueId;
      } else {
        io_queues_.push_back(id);
      }
      break;
    }
    case kOpDeleteCq:
    case kOpDeleteSq: {
      const uint16_t id = static_cast<uint16_t>(cdw10 | (e[0] == kOpDeleteSq ? 0x8000 : 0));
      const auto it = std::find(io_queues_.begin(), io_queues_.end(), id);
      if (it == io_queues_.end()) {
        c.status = kInvalidQueueId;
      } else {
        io_queues_.erase(it);
      }
      break;
    }
    case kOpAer:
      if (outstanding_aers_ >= kAerLimit) {
        c.status = kAerLimitExceeded;
      } else {
        ++outstanding_aers_;
        c.post = false;
      }
      break;
    default: c.status = kInvalidOpcode;
  }
  return c;
}

void SimNvmeController::Enable(SimTime now) {
  sq_size_ = static_cast<uint16_t>((aqa_ & 0xFFF) + 1);
  cq_size_ = static_cast<uint16_t>(((aqa_ >> 16) & 0xFFF) + 1);
  sq_tail_ = sq_head_ = cq_head_ = cq_tail_ = 0;
  phase_ = true;
  if (sq_size_ < 2 || cq_size_ < 2) {
    csts_ |= kCstsCfs;  // no usable admin queue: the controller cannot start
    return;
  }
  ready_becomes_ = true;
  ready_at_ = now + kReadyDelay;
}

void SimNvmeController::Reset() {
  sq_tail_ = sq_head_ = cq_head_ = cq_tail_ = 0;
  sq_size_ = cq_size_ = 0;
  phase_ = true;
  in_flight_ = false;
  done_at_ = kSimNever;
  outstanding_aers_ = 0;
  io_queues_.clear();
}

uint32_t SimNvmeController::ReadRegister(uint32_t offset, SimTime now) {
  CatchUp(now);
  if (offset >= kMsixTable && offset < kMsixTable + 16 * kMsixVectors) {
    return msix_table_[(offset - kMsixTable) / 4];
  }
  switch (offset) {
    case kCap: return static_cast<uint32_t>(cap_);
    case kCap + 4: return static_cast<uint32_t>(cap_ >> 32);
    case kVs: return config_.version;
    case kIntms:
    case kIntmc: return config_.msix_enabled ? 0 : intms_;
    case kCc: return cc_;
    case kCsts: return csts_;
    case kAqa: return aqa_;
    case kAsq: return static_cast<uint32_t>(asq_);
    case kAsq + 4: return static_cast<uint32_t>(asq_ >> 32);
    case kAcq: return static_cast<uint32_t>(acq_);
    case kAcq + 4: return static_cast<uint32_t>(acq_ >> 32);
    default: return 0;  // NSSR, the doorbells, reserved space
  }
}

void SimNvmeController::WriteRegister(uint32_t offset, uint32_t value, SimTime now) {
  CatchUp(now);
  if (offset >= kMsixTable && offset < kMsixTable + 16 * kMsixVectors) {
    msix_table_[(offset - kMsixTable) / 4] = value;
    return;
  }
  if (offset >= kDoorbells && offset < kMsixTable) {
    const uint32_t stride = 4u << (cap_ >> 32 & 0xF);
    // A controller being reset, or not running, has no queue to ring.
    if ((offset - kDoorbells) % stride != 0 || (csts_ & kCstsRdy) == 0 || (cc_ & kCcEn) == 0) return;
    const uint32_t doorbell = (offset - kDoorbells) / stride;
    if (doorbell == 0) {
      if (value >= sq_size_) {
        ++invalid_doorbells_;
        return;
      }
      sq_tail_ = static_cast<uint16_t>(value);
      last_doorbell_ = now;
    } else if (doorbell == 1) {
      const uint32_t released = (value + cq_size_ - cq_head_) % cq_size_;
      if (value >= cq_size_ || released > UnreleasedCompletions(now)) {
        ++invalid_doorbells_;
        return;
      }
      cq_head_ = static_cast<uint16_t>(value);
      last_doorbell_ = now;
    }
    // The I/O queues' doorbells: the I/O traffic is not modelled.
    CatchUp(now);
    return;
  }
  const bool disabled = (cc_ & kCcEn) == 0;
  switch (offset) {
    case kIntms:
      if (!config_.msix_enabled) intms_ |= value;
      return;
    case kIntmc:
      if (!config_.msix_enabled) intms_ &= ~value;
      return;
    case kCc: {
      const uint32_t before = cc_;
      cc_ = value & kCcWritable;
      if ((before & kCcEn) == 0 && (value & kCcEn) != 0) Enable(now);
      if ((before & kCcEn) != 0 && (value & kCcEn) == 0) {
        Reset();
        csts_ &= ~(kCstsCfs | (3u << 2));
        ready_becomes_ = false;
        ready_at_ = now + kResetDelay;
      }
      if ((before & (3u << 14)) == 0 && (value & (3u << 14)) != 0) csts_ |= kCstsShstComplete;
      return;
    }
    // The admin queue's attributes may change only while the controller is
    // disabled.
    case kAqa:
      if (disabled) aqa_ = value & 0x0FFF0FFF;
      return;
    case kAsq:
      if (disabled) asq_ = (asq_ & ~0xFFFFFFFFull) | (value & ~0xFFFu);
      return;
    case kAsq + 4:
      if (disabled) asq_ = (asq_ & 0xFFFFFFFFull) | static_cast<uint64_t>(value) << 32;
      return;
    case kAcq:
      if (disabled) acq_ = (acq_ & ~0xFFFFFFFFull) | (value & ~0xFFFu);
      return;
    case kAcq + 4:
      if (disabled) acq_ = (acq_ & 0xFFFFFFFFull) | static_cast<uint64_t>(value) << 32;
      return;
    default: return;  // CAP, VS, CSTS, and NSSR (no subsystem reset: CAP.NSSRS is 0)
  }
}

SimNvmeController::QueueState SimNvmeController::State(SimTime now) {
  CatchUp(now);
  return QueueState{(csts_ & kCstsRdy) != 0,
                    sq_size_,
                    cq_size_,
                    static_cast<uint32_t>(asq_),
                    static_cast<uint32_t>(acq_),
                    sq_tail_,
                    sq_head_,
                    cq_head_,
                    cq_tail_,
                    phase_,
                    intms_,
                    in_flight_};
}

uint16_t SimNvmeController::UnreleasedCompletions(SimTime now) {
  CatchUp(now);
  if (cq_size_ == 0) return 0;
  return static_cast<uint16_t>((cq_tail_ + cq_size_ - cq_head_) % cq_size_);
}

// The phase tag of every completion queue entry, as they lie in memory.
uint32_t SimNvmeController::PhasePattern(std::vector<uint8_t>& tags) const {
  tags.clear();
  for (uint32_t i = 0; i < cq_size_; ++i) {
    tags.push_back(
        static_cast<uint8_t>(memory_.DmaReadDword(static_cast<uint32_t>(acq_) + 16 * i + 12) >> 16 & 1));
  }
  return static_cast<uint32_t>(tags.size());
}

std::vector<std::string> SimNvmeController::DifferencesFromStart(SimTime now) {
  CatchUp(now);
  std::vector<std::string> out;
  char name[32];
  std::snprintf(name, sizeof name, "NVMe %02X:%02X.%u: ", config_.bus, config_.device, config_.function);
  const Start& s = start_;
  const struct {
    const char* what;
    uint64_t now, then;
    int digits;
  } regs[] = {{"CC", cc_, s.cc, 8},
              {"CSTS", csts_, s.csts, 8},
              {"AQA", aqa_, s.aqa, 8},
              {"ASQ", asq_, s.asq, 16},
              {"ACQ", acq_, s.acq, 16},
              {"INTMS", intms_, s.intms, 8},
              {"SQ 0 tail doorbell", sq_tail_, s.sq_tail, 4},
              {"CQ 0 head doorbell", cq_head_, s.cq_head, 4},
              {"SQ 0 head", sq_head_, s.sq_head, 4},
              {"CQ 0 tail", cq_tail_, s.cq_tail, 4},
              {"CQ 0 phase", phase_, s.phase, 1}};
  for (const auto& r : regs) {
    if (r.now != r.then)
      out.push_back(name + std::string(r.what) + " " + Hex(r.now, r.digits) + ", was " +
                    Hex(r.then, r.digits));
  }
  if (in_flight_) out.push_back(name + std::string("a command is still being executed"));
  std::vector<uint8_t> tags;
  PhasePattern(tags);
  if (tags.size() == s.tags.size()) {
    size_t changed = 0, first = 0;
    for (size_t i = 0; i < tags.size(); ++i) {
      if (tags[i] != s.tags[i] && changed++ == 0) first = i;
    }
    if (changed != 0) {
      out.push_back(name + std::to_string(changed) +
                    " phase tags of the admin CQ changed, the first at entry " + std::to_string(first));
    }
  }
  return out;
}

bool SimNvmeController::FailedTheBorrower(SimTime now) {
  CatchUp(now);
  return stray_posted_ || queues_overwritten_ || (in_flight_ && now - fetched_at_ >= Milliseconds(5000)) ||
         program_busy_ >= Milliseconds(5000);
}

bool SimNvmeController::Borrowed(SimTime now) {
  CatchUp(now);
  return sq_tail_ != start_.sq_tail || cq_head_ != start_.cq_head || sq_head_ != sq_tail_ || in_flight_ ||
         intms_ != start_.intms;
}
