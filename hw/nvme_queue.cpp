#include "hw/nvme_queue.h"

namespace {

constexpr uint32_t kPhaseTag = 1ul << 16;

uint32_t Gcd(uint32_t a, uint32_t b) {
  while (b != 0) {
    const uint32_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

}  // namespace

NvmeQueueVerdict InferAdminQueue(const NvmeAdminQueue& q, DwordReader read, NvmeQueueState& state) {
  const uint32_t first_tag = read(q.cq + 12) & kPhaseTag;
  uint16_t changes = 0, head = 0;
  bool blank = true;
  for (uint16_t i = 0; i < q.cq_size; ++i) {
    const PhysicalAddress entry = q.cq + static_cast<uint32_t>(kNvmeCqEntryBytes) * i;
    const uint32_t dw3 = read(entry + 12);
    if (dw3 != 0 || read(entry + 8) != 0) blank = false;
    if ((dw3 & kPhaseTag) != first_tag && changes == 0) {
      changes = 1;
      head = i;
    } else if (changes == 1 && (dw3 & kPhaseTag) == first_tag) {
      return kQueuePattern;
    }
  }
  for (uint16_t i = 0; i < q.sq_size; ++i) {
    const uint32_t dw0 = read(q.sq + static_cast<uint32_t>(kNvmeSqEntryBytes) * i);
    if (blank && dw0 != 0) return kQueuePattern;
    if ((dw0 & 0xFF) == kNvmeOpAsyncEvent) return kQueueEventPending;
  }
  state.head = head;
  state.phase = static_cast<uint8_t>((first_tag >> 16) ^ (changes == 0 ? 1 : 0));
  if (blank) {
    // Never used: every tag is 0 and the first completion will carry 1.
    state.tail = 0;
    return kQueueFound;
  }
  const uint16_t newest = static_cast<uint16_t>((head == 0 ? q.cq_size : head) - 1);
  const PhysicalAddress entry = q.cq + static_cast<uint32_t>(kNvmeCqEntryBytes) * newest;
  const uint32_t dw2 = read(entry + 8);
  const uint16_t sq_head = static_cast<uint16_t>(dw2);
  if ((dw2 >> 16) != 0 || sq_head >= q.sq_size) return kQueueNotMatching;
  // Every command the controller fetched it completed, one completion
  // each, from slot 0 of both queues when it was enabled: the count of
  // commands the tags give (modulo twice the CQ size) and the tail must be
  // the same count as the SQ size allows. A stale tag, or a completion
  // whose SQ head and command ID are zero, breaks that.
  const uint32_t twice = 2ul * q.cq_size;
  const uint32_t count = state.phase == 1 ? head : head + static_cast<uint32_t>(q.cq_size);
  if ((count + twice - sq_head) % Gcd(q.sq_size, twice) != 0) return kQueueNotMatching;
  const uint16_t last = static_cast<uint16_t>((sq_head == 0 ? q.sq_size : sq_head) - 1);
  const uint32_t slot = q.sq + static_cast<uint32_t>(kNvmeSqEntryBytes) * last;
  const uint32_t command = read(slot);
  if ((command >> 16) != (read(entry + 12) & 0xFFFF)) return kQueueNotMatching;
  // The command it names must be there: a blank slot (opcode 0 and command
  // ID 0, and no queue ID in CDW10 as Delete I/O SQ would have) was never
  // submitted.
  if (command == 0 && read(slot + 40) == 0) return kQueueNotMatching;
  state.tail = sq_head;
  return kQueueFound;
}

uint32_t NvmeCircleLength(uint16_t sq_size, uint16_t cq_size) {
  const uint32_t twice = 2ul * cq_size;
  return sq_size / Gcd(sq_size, twice) * twice;
}
