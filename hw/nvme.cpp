#include "hw/nvme.h"

#include "hw/pci_capabilities.h"
#include "hw/physical_memory.h"
#include "hw/timer.h"

namespace {

// Controller registers, from BAR0.
constexpr uint32_t kCap = 0x00, kVs = 0x08, kIntms = 0x0C, kIntmc = 0x10, kCc = 0x14;
constexpr uint32_t kCsts = 0x1C, kAqa = 0x24, kAsq = 0x28, kAcq = 0x30;
constexpr uint32_t kDoorbells = 0x1000;

constexpr uint32_t kEnable = 1, kReady = 1, kFatal = 2;
constexpr uint32_t kShutdownStatus = 3ul << 2, kShutdownNotify = 3ul << 14;
constexpr uint32_t kCapNvmSet = 1ul << (37 - 32);  // in CAP's upper dword
constexpr uint32_t kInterruptVector0 = 1;

constexpr uint16_t kPciMemorySpace = 0x0002, kPciBusMaster = 0x0004;

// A command's wait, in PIT periods: 5 s, as long as a BIOS waits.
constexpr int32_t kCommandWait = 5'965'909;

constexpr uint8_t kOpGetFeatures = 0x0A;
constexpr uint32_t kFeatureQueues = 0x07;  // Number of Queues: no data
constexpr uint16_t kOurIds = 0xA000;

uint32_t Read(const NvmeController& c, uint32_t reg) { return PhysicalReadFresh(c.bar + reg); }

// Does the dword at `offset` of BAR0 lie in the MSI-X table or its pending
// bits, where the capability places them in BAR0?
bool OnMsixStructure(const PciCapabilities& caps, uint32_t offset) {
  if (caps.msix_vectors == 0) return false;
  const uint32_t table_bytes = 16ul * caps.msix_vectors;
  const uint32_t pba_bytes = ((caps.msix_vectors + 63u) / 64u) * 8u;
  const uint32_t table = caps.msix_table & ~uint32_t{7}, pba = caps.msix_pba & ~uint32_t{7};
  return ((caps.msix_table & 7) == 0 && offset + 4 > table && offset < table + table_bytes) ||
         ((caps.msix_pba & 7) == 0 && offset + 4 > pba && offset < pba + pba_bytes);
}

// The SQ 0 tail and CQ 0 head doorbells must be registers of this
// controller, not past the end of the BAR (another device's, or nothing)
// nor on the MSI-X structures.
bool DoorbellsInside(const PciCapabilities& caps, uint32_t stride) {
  const uint32_t cq_head = kDoorbells + stride;
  return cq_head + 4 <= kNvmeRegisterBytes && !OnMsixStructure(caps, kDoorbells) && !OnMsixStructure(caps, cq_head);
}

NvmeRefusal CheckRegisters(const PciFunction& f, NvmeController& c) {
  // CAP as two dwords, the low one first; only the upper one is needed.
  Read(c, kCap);
  const uint32_t cap_high = Read(c, kCap + 4);
  c.version = Read(c, kVs);
  c.mpsmin_shift = static_cast<uint8_t>(12 + ((cap_high >> 16) & 0xF));  // CAP.MPSMIN, 51:48
  c.cc = Read(c, kCc);
  c.csts = Read(c, kCsts);
  c.intms = Read(c, kIntms);
  const uint32_t aqa = Read(c, kAqa);
  // ASQ and ACQ too, each low dword first.
  c.queue.sq = Read(c, kAsq);
  const uint32_t asq_high = Read(c, kAsq + 4);
  c.queue.cq = Read(c, kAcq);
  const uint32_t acq_high = Read(c, kAcq + 4);
  if (kAddressesAbove4GiB) {
    c.queue.sq = JoinAddress(static_cast<uint32_t>(c.queue.sq), asq_high);
    c.queue.cq = JoinAddress(static_cast<uint32_t>(c.queue.cq), acq_high);
  }
  if ((c.cc & kEnable) == 0 || (c.csts & kReady) == 0) return kNvmeNotStarted;
  if ((c.csts & kFatal) != 0) return kNvmeFatal;
  if ((c.csts & kShutdownStatus) != 0 || (c.cc & kShutdownNotify) != 0) return kNvmeShutDown;
  if ((f.command & kPciBusMaster) == 0) return kNvmeBusMasterOff;
  PciCapabilities caps;
  ReadPciCapabilities(f, caps);
  if (caps.msi_on || caps.msix_on) return kNvmeMessageSignalled;
  // CC.CSS: 000b the NVM command set, 110b all the sets CAP names.
  const uint32_t css = (c.cc >> 4) & 7;
  if ((cap_high & kCapNvmSet) == 0 || (css != 0 && css != 6)) return kNvmeNoNvmSet;
  c.queue.sq_size = static_cast<uint16_t>((aqa & 0xFFF) + 1);
  c.queue.cq_size = static_cast<uint16_t>(((aqa >> 16) & 0xFFF) + 1);
  if ((!kAddressesAbove4GiB && (asq_high != 0 || acq_high != 0)) || c.queue.sq == 0 || c.queue.cq == 0 ||
      ((c.queue.sq | c.queue.cq) & 0xFFF) != 0 || c.queue.sq_size < 2 || c.queue.cq_size < 2) {
    return kNvmeQueueLayout;
  }
  c.circle = NvmeCircleLength(c.queue.sq_size, c.queue.cq_size);
  if (c.circle > kNvmeMaxCircle) return kNvmeCircleTooLong;
  c.doorbell_stride = 4ul << (cap_high & 0xF);  // CAP.DSTRD, bits 35:32
  if (!DoorbellsInside(caps, c.doorbell_stride)) return kNvmeDoorbellStride;
  c.page_bytes = 0x1000ul << ((c.cc >> 7) & 0xF);
  switch (InferAdminQueue(c.queue, PhysicalReadFresh, c.found)) {
    case kQueueFound: break;
    case kQueueEventPending: return kNvmeEventPending;
    default: return kNvmeQueueUnclear;
  }
  c.now = c.found;
  c.sent = 0;
  c.waited = 0;
  return kNvmeUsable;
}

}  // namespace

NvmeRefusal NvmeOpen(const PciFunction& f, NvmeController& c) {
  c.version = 0;
  // A memory BAR has bit 0 clear; type 10b in bits 2:1 is a 64-bit BAR,
  // whose upper half is BAR1. Above 4 GiB it is out of reach on DOS.
  const uint32_t bar0 = f.bars[0];
  const bool wide = (bar0 & 6) == 4;
  c.bar = JoinAddress(bar0 & ~uint32_t{0xF}, wide ? f.bars[1] : 0);
  if ((bar0 & 1) != 0 || c.bar == 0 || (!kAddressesAbove4GiB && wide && f.bars[1] != 0)) {
    return kNvmeNoMemoryBar;
  }
  if ((f.command & kPciMemorySpace) == 0) return kNvmeMemoryDisabled;
  switch (MemoryAccessBegin()) {
    case kMemoryVirtual8086: return kNvmeVirtual8086;
    case kMemoryA20Stuck: return kNvmeA20Stuck;
    case kMemoryReady: break;
  }
  const NvmeRefusal refusal = CheckRegisters(f, c);
  if (refusal != kNvmeUsable) MemoryAccessEnd();
  return refusal;
}

void NvmeClose() { MemoryAccessEnd(); }

void NvmeBorrow(NvmeController& c) {
  if ((c.intms & kInterruptVector0) == 0) PhysicalWriteFresh(c.bar + kIntms, kInterruptVector0);
}

NvmeOutcome NvmeAdminCommand(NvmeController& c, uint8_t opcode, uint32_t nsid, uint32_t cdw10,
                             void* data) {
  if (c.waited > kNvmeBorrowWait) return kNvmeOverTime;
  const uint16_t id = static_cast<uint16_t>(kOurIds | (c.sent & 0x0FFF));
  uint32_t entry[16] = {};
  entry[0] = opcode | static_cast<uint32_t>(id) << 16;
  entry[1] = nsid;
  if (data != nullptr) {
    // One 4096-byte buffer anywhere in the program's memory, which is
    // contiguous: PRP2 names the next page when it crosses a page end.
    const PhysicalAddress at = PhysicalAddressOf(data, 4096);
    entry[6] = static_cast<uint32_t>(at);
    if (kAddressesAbove4GiB) entry[7] = HighDword(at);
    if ((at & (c.page_bytes - 1)) + 4096 > c.page_bytes) {
      const PhysicalAddress next = (at | (c.page_bytes - 1)) + 1;
      entry[8] = static_cast<uint32_t>(next);
      if (kAddressesAbove4GiB) entry[9] = HighDword(next);
    }
  }
  entry[10] = cdw10;
  const PhysicalAddress slot = c.queue.sq + static_cast<uint32_t>(kNvmeSqEntryBytes) * c.now.tail;
  for (uint8_t i = 0; i < 16; ++i) PhysicalWriteFresh(slot + 4u * i, entry[i]);
  if (++c.now.tail == c.queue.sq_size) c.now.tail = 0;
  PhysicalWriteFresh(c.bar + kDoorbells, c.now.tail);
  ++c.sent;

  const PhysicalAddress completion = c.queue.cq + static_cast<uint32_t>(kNvmeCqEntryBytes) * c.now.head;
  uint32_t dw3;
  TimerStart();
  for (;;) {
    dw3 = PhysicalReadFresh(completion + 12);
    const int32_t waited = TimerElapsedPeriods();
    if (((dw3 >> 16) & 1) == c.now.phase) {
      c.waited += waited;
      break;
    }
    // Not consumed: a late completion would find the head where it was.
    if (waited > kCommandWait) return kNvmeTimeout;
  }
  const uint32_t dw2 = PhysicalReadFresh(completion + 8);
  if (++c.now.head == c.queue.cq_size) {
    c.now.head = 0;
    c.now.phase ^= 1;
  }
  PhysicalWriteFresh(c.bar + kDoorbells + c.doorbell_stride, c.now.head);
  if ((dw3 & 0xFFFF) != id || (dw2 >> 16) != 0) return kNvmeForeign;
  c.last_status = static_cast<uint16_t>(dw3 >> 17);
  return kNvmeDone;
}

void NvmeUnmask(const NvmeController& c) {
  if ((c.intms & kInterruptVector0) == 0) PhysicalWriteFresh(c.bar + kIntmc, kInterruptVector0);
}

NvmeOutcome NvmeGiveBack(NvmeController& c) {
  while (c.sent % c.circle != 0) {
    const NvmeOutcome outcome = NvmeAdminCommand(c, kOpGetFeatures, 0, kFeatureQueues, nullptr);
    if (outcome != kNvmeDone) return outcome;
  }
  return kNvmeDone;
}

bool NvmeCameBack(const NvmeController& c) {
  NvmeQueueState again;
  return Read(c, kCsts) == c.csts && InferAdminQueue(c.queue, PhysicalReadFresh, again) == kQueueFound &&
         again.tail == c.found.tail && again.head == c.found.head && again.phase == c.found.phase &&
         c.now.tail == c.found.tail && c.now.head == c.found.head && c.now.phase == c.found.phase;
}
