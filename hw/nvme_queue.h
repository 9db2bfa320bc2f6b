// Where the BIOS left an NVMe controller's admin queue, read from memory.
//
// The doorbells are write-only, so the tail of the admin submission queue
// and the head and phase of the admin completion queue come from the queues
// themselves. The phase tags of the completion entries (dword 3 bit 16)
// form one run of p, then one run of !p: the head is where the tag changes
// and the next entry will carry the tag of entry 0 (all equal: head 0, the
// opposite tag). The BIOS waits for every command it sends, so the SQ head
// in the newest completion is the submission tail, and the command just
// before that tail in the submission queue must carry the newest
// completion's command ID.
//
// The queues are read through `read` only, so the same inference runs on
// physical memory and on a memory image.
#pragma once
#include <stdint.h>

#include "hw/platform.h"

using DwordReader = uint32_t (*)(PhysicalAddress address);

inline constexpr uint16_t kNvmeSqEntryBytes = 64;
inline constexpr uint16_t kNvmeCqEntryBytes = 16;
inline constexpr uint8_t kNvmeOpAsyncEvent = 0x0C;

struct NvmeQueueState {
  uint16_t tail;  // next free slot of the admin submission queue
  uint16_t head;  // next completion slot to look at
  uint8_t phase;  // the tag the next completion will carry
};

struct NvmeAdminQueue {
  PhysicalAddress sq, cq;
  uint16_t sq_size, cq_size;
};

enum NvmeQueueVerdict : uint8_t {
  kQueueFound,
  kQueuePattern,       // the phase tags change more than once, or the CQ
                       // is blank while the SQ holds commands
  kQueueNotMatching,   // the newest completion is not of the SQ's last command
  kQueueEventPending,  // an Asynchronous Event Request lies in the SQ
};

NvmeQueueVerdict InferAdminQueue(const NvmeAdminQueue& queue, DwordReader read,
                                 NvmeQueueState& state);

// The number of commands after which the tail, the head, the phase and the
// tags in memory are all as they started: lcm(SQ size, 2 x CQ size).
uint32_t NvmeCircleLength(uint16_t sq_size, uint16_t cq_size);
