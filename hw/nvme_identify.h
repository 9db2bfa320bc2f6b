// What the program asks an NVMe controller, in one borrow of its admin
// queue: Identify Controller (CNS 01h), the active namespace list (CNS
// 02h), Identify Namespace (CNS 00h) for each active namespace and, under
// /S, the SMART / health log (Get Log Page 02h). No other command is sent
// but the Get Features fillers that bring the queue back round.
#pragma once
#include <stdint.h>

#include "hw/nvme.h"

inline constexpr uint16_t kNvmeIdentifyBytes = 4096;
inline constexpr uint16_t kNvmeHealthBytes = 512;
inline constexpr uint8_t kNvmeMaxNamespaces = 4;
inline constexpr uint8_t kNvmeMaxFormats = 16;
// Without an active namespace list, the NSIDs tried from 1 on, at most.
inline constexpr uint16_t kNvmeScanLimit = 256;

// Every command's data comes here; Identify Controller is asked last
// again, so that its structure is what the buffer holds in the end.
// (It shares its memory with the ATA drives' buffers: hw/shared_buffers.h.)
extern uint8_t (&NvmeControllerData)[kNvmeIdentifyBytes];

struct NvmeNamespace {
  uint32_t nsid;
  uint64_t blocks;  // NSZE
  uint8_t current;  // FLBAS bits 3:0, and 6:5 above them: the LBA format in use
  uint8_t formats;  // NLBAF + 1: the formats described; the first kNvmeMaxFormats kept
  uint32_t format[kNvmeMaxFormats];  // MS 15:0, LBADS 23:16, RP 25:24
  uint32_t in_use;  // the format `current` names, when it is one of those described
};

struct NvmeFindings {
  NvmeOutcome stop;     // kNvmeDone unless a command timed out, met another's
                        // completion, or the borrow's time ran out
  bool came_back;       // the queue, CSTS and the interrupt mask ended as found
  bool controller;      // Identify Controller succeeded, the first time
  bool controller_again;  // and when asked again at the end: the buffer holds it
  bool health;          // the health log was copied out
  uint16_t active;      // active namespaces the controller lists (or the scan found)
  uint16_t looked_at;   // with no list: the NSIDs tried, from 1 (0: the list was read)
  uint8_t kept;         // of them, the first ones, identified
  NvmeNamespace ns[kNvmeMaxNamespaces];
  // The last command that completed with an error status, when one did:
  // its opcode, CDW10's low byte (the CNS, or the log page), the namespace
  // and the status field (SC 7:0, SCT 10:8).
  uint8_t failed_opcode;
  uint8_t failed_cdw10;
  uint32_t failed_nsid;
  uint16_t failed_status;
};

// Borrows the queue, sends the commands, gives the queue back. The
// controller must have been opened (NvmeOpen gave kNvmeUsable).
// With `health` (512 bytes), the health log is read too, into it.
void NvmeReadController(NvmeController& c, NvmeFindings& found, uint8_t* health);
// The same commands through the firmware's NVMe pass-through
// (hw/firmware_pass_thru.h): nothing is borrowed, `c` keeps only the last
// completion's status. A refusal stops the reading with kNvmeRefused.
void NvmeReadThroughFirmware(uint8_t controller, NvmeController& c, NvmeFindings& found, uint8_t* health);
