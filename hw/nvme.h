// An NVMe controller (PCI class 01h/08h/02h) that the BIOS has brought up,
// read through the BIOS's own admin queue.
//
// The BIOS sends its admin commands at boot and reads the disk through an
// I/O queue afterwards. The program never resets or enables the controller
// and creates no queue: it borrows the admin queue where the BIOS left it
// (hw/nvme_queue.h), sends its few commands there, then enough Get
// Features commands that the tail, the head, the phase and the queue's
// memory end exactly as they were found, so that firmware which did use
// the admin queue again would find it as it left it.
//
// Every condition is read before anything is written; the registers take
// aligned dword accesses only (hw/physical_memory.h).
#pragma once
#include <stdint.h>

#include "hw/nvme_queue.h"
#include "hw/pci.h"

inline constexpr uint8_t kPciSubclassNvm = 0x08;
inline constexpr uint8_t kPciProgIfNvme = 0x02;

inline bool IsNvmeFunction(const PciFunction& f) {
  return f.class_code == kPciClassMassStorage && f.subclass == kPciSubclassNvm &&
         f.prog_if == kPciProgIfNvme;
}

// Why the controller is not read; nothing was written when it is not.
enum NvmeRefusal : uint8_t {
  kNvmeUsable,
  kNvmeNoMemoryBar,     // BAR0 not a memory BAR, zero, or above 4 GiB
  kNvmeMemoryDisabled,  // memory space or bus mastering off
  kNvmeMessageSignalled,  // MSI or MSI-X on: masking would not hold
  kNvmeVirtual8086,
  kNvmeA20Stuck,
  // From here on the registers were read: the version is known.
  kNvmeNotStarted,      // CC.EN or CSTS.RDY 0: the BIOS left it off
  kNvmeBusMasterOff,    // running, but bus mastering is off
  kNvmeFatal,           // CSTS.CFS: the controller reports a fatal error
  kNvmeShutDown,        // a shutdown asked for or under way
  kNvmeNoNvmSet,        // not the NVM command set
  kNvmeQueueLayout,     // admin queues above 4 GiB, unaligned or too small
  kNvmeCircleTooLong,   // more than kNvmeMaxCircle commands to come round
  kNvmeQueueUnclear,    // the queue's memory gives no clear state
  kNvmeEventPending,    // an Asynchronous Event Request is outstanding
  kNvmeDoorbellStride,  // CAP.DSTRD puts a doorbell outside the registers or
                        // onto the MSI-X table or its pending bits
};

inline constexpr uint32_t kNvmeMaxCircle = 8192;
// BAR0's size as every controller has it at least (MLBAR bits 13:4 are
// reserved, read as zero): the admin doorbells must lie within it.
inline constexpr uint32_t kNvmeRegisterBytes = 0x4000;
// The whole borrow's time, in PIT periods: 10 s. A sound controller
// needs well under a second for the longest circle of 8192 commands; one
// answering each command just within its 5 s would otherwise hold the
// queue for hours.
inline constexpr int32_t kNvmeBorrowWait = 11'931'818;

struct NvmeController {
  PhysicalAddress bar;
  uint32_t version;  // VS: major 31:16, minor 15:8, tertiary 7:0
  uint32_t cc, csts, intms;
  uint32_t doorbell_stride;  // bytes: 4 << CAP.DSTRD
  uint32_t page_bytes;       // the memory page size CC.MPS chose
  uint8_t mpsmin_shift;      // CAP.MPSMIN + 12
  NvmeAdminQueue queue;
  NvmeQueueState found;  // as the BIOS left it
  NvmeQueueState now;    // as the program moves it
  uint32_t circle;       // commands to send in all
  uint32_t sent;
  int32_t waited;        // PIT periods spent waiting for completions
  uint16_t last_status;  // status field of the last completion (0: success)
};

// Checks everything it can without writing; on kNvmeUsable memory access is
// on and NvmeClose must follow. After a refusal memory access is as it was
// found; from kNvmeNotStarted on the registers were read (the version).
NvmeRefusal NvmeOpen(const PciFunction& function, NvmeController& c);
void NvmeClose();

// How a command ended.
enum NvmeOutcome : uint8_t {
  kNvmeDone,     // completed; last_status says with which status
  kNvmeTimeout,  // no completion within 5 s: the borrowing stops there
  kNvmeForeign,  // a completion of a command that is not ours: consumed, stop
  kNvmeOverTime,  // the borrow's whole time is spent: not sent, stop
  kNvmeRefused,  // through the firmware only: its protocol refused the command
};

// Masks the controller's interrupt for the borrow (INTMS bit 0).
void NvmeBorrow(NvmeController& c);
// One admin command at the tail, its data (up to 4096 bytes) into `data`
// (nullptr for none), polled to its completion. No system call is made.
NvmeOutcome NvmeAdminCommand(NvmeController& c, uint8_t opcode, uint32_t nsid, uint32_t cdw10,
                             void* data);
// Unmasks the interrupt when the borrow masked it.
void NvmeUnmask(const NvmeController& c);
// Sends the Get Features fillers up to the circle's end; kNvmeDone when
// every one completed.
NvmeOutcome NvmeGiveBack(NvmeController& c);
// Checks CSTS and the queue's memory against what was found, once the
// circle is complete. False when the controller did not come back so.
bool NvmeCameBack(const NvmeController& c);
