#include "hw/nvme_identify.h"

#include "common/little_endian.h"
#include "hw/nvme_layouts.h"
#include "hw/firmware_pass_thru.h"
#include "hw/shared_buffers.h"

DriveBuffers SharedBuffers;
uint8_t (&NvmeControllerData)[kNvmeIdentifyBytes] = SharedBuffers.nvme;
static_assert(kNvmeIdentifyBytes == sizeof(NvmeIdentifyController) && kNvmeIdentifyBytes == sizeof(NvmeIdentifyNamespace),
              "the buffer holds either identify structure");
static_assert(kNvmeHealthBytes == sizeof(NvmeHealthLog), "the health log's length");

namespace {

constexpr uint8_t kOpGetLogPage = 0x02, kOpIdentify = 0x06;
constexpr uint32_t kCnsNamespace = 0x00, kCnsController = 0x01, kCnsActiveList = 0x02;
// Log 02h, 512 bytes: NUMDL (0's based dwords) 127 in bits 31:16.
constexpr uint32_t kHealthLog = 0x007F0002;
constexpr uint32_t kAllNamespaces = 0xFFFFFFFF;

// The firmware's controller the commands go to (hw/firmware_pass_thru.h),
// or kNoFirmwareDrive while the admin queue is borrowed.
[[maybe_unused]] uint8_t through_firmware = kNoFirmwareDrive;

// A command that completed with an error status is kept, the last one,
// for the report to say which it was and why.
void NoteFailure(NvmeFindings& found, const NvmeController& c, uint8_t opcode, uint32_t nsid, uint32_t cdw10) {
  if (found.stop != kNvmeDone || c.last_status == 0) return;
  found.failed_opcode = opcode;
  found.failed_cdw10 = static_cast<uint8_t>(cdw10);
  found.failed_nsid = nsid;
  found.failed_status = c.last_status;
}

// Sends one command into `data`, cleared first; true when it completed
// with success. A timeout or another's completion ends the borrow; through
// the firmware, a refusal ends the reading too.
bool Ask(NvmeController& c, NvmeFindings& found, uint8_t opcode, uint32_t nsid, uint32_t cdw10,
         uint8_t* data) {
  if (found.stop != kNvmeDone) return false;
  for (uint16_t i = 0; i < kNvmeIdentifyBytes; ++i) data[i] = 0;
  if constexpr (kFirmwarePassThru) {
    if (through_firmware != kNoFirmwareDrive) {
      found.stop = FirmwareNvmeCommand(through_firmware, opcode, nsid, cdw10, data, c.last_status);
      NoteFailure(found, c, opcode, nsid, cdw10);
      return found.stop == kNvmeDone && c.last_status == 0;
    }
  }
  found.stop = NvmeAdminCommand(c, opcode, nsid, cdw10, data);
  NoteFailure(found, c, opcode, nsid, cdw10);
  return found.stop == kNvmeDone && c.last_status == 0;
}

// Identify Namespace of `nsid` into the next free record; false when it
// failed or the namespace is not active (size 0).
bool Identify(NvmeController& c, NvmeFindings& found, uint32_t nsid) {
  if (!Ask(c, found, kOpIdentify, nsid, kCnsNamespace, NvmeControllerData)) return false;
  const uint64_t blocks = LeQword(NvmeControllerData + offsetof(NvmeIdentifyNamespace, nsze));
  if (blocks == 0) return false;
  NvmeNamespace& ns = found.ns[found.kept++];
  ns.nsid = nsid;
  ns.blocks = blocks;
  // NLBAF is 0's based; the descriptors take 64 slots from LBAF0.
  const uint8_t nlbaf = NvmeControllerData[offsetof(NvmeIdentifyNamespace, nlbaf)];
  const uint8_t flbas = NvmeControllerData[offsetof(NvmeIdentifyNamespace, flbas)];
  const uint8_t* lbaf = NvmeControllerData + offsetof(NvmeIdentifyNamespace, lbaf);
  ns.formats = static_cast<uint8_t>(nlbaf < 63 ? nlbaf + 1 : 64);
  ns.current = static_cast<uint8_t>((flbas & 0x0F) | (flbas & 0x60) >> 1);
  for (uint8_t f = 0; f < kNvmeMaxFormats; ++f) ns.format[f] = LeDword(lbaf + 4 * f);
  ns.in_use = ns.current < ns.formats ? LeDword(lbaf + 4 * ns.current) : 0;
  return true;
}

// The active namespace list (CNS 02h, NVMe 1.1 on): the IDs in ascending
// order, ended by the first zero. An ID not above the one before it (a
// repeat) or above NN is not counted; the first kNvmeMaxNamespaces are
// identified. False when there is no list to read.
bool ReadActiveList(NvmeController& c, NvmeFindings& found, uint32_t count) {
  if (c.version < 0x00010100) return false;  // CNS was one bit: 02h would be a namespace
  if (!Ask(c, found, kOpIdentify, 0, kCnsActiveList, NvmeControllerData)) return false;
  uint32_t listed[kNvmeMaxNamespaces];
  uint32_t previous = 0;
  for (uint16_t i = 0; i < kNvmeIdentifyBytes / 4; ++i) {
    const uint32_t nsid = LeDword(NvmeControllerData + 4 * i);
    if (nsid == 0) break;
    if (nsid <= previous || nsid > count) continue;
    previous = nsid;
    if (found.active < kNvmeMaxNamespaces) listed[found.active] = nsid;
    ++found.active;
  }
  const uint8_t asked = found.active < kNvmeMaxNamespaces ? static_cast<uint8_t>(found.active) : kNvmeMaxNamespaces;
  for (uint8_t i = 0; i < asked; ++i) {
    // A listed namespace that is not there after all is not counted.
    if (!Identify(c, found, listed[i]) && found.stop == kNvmeDone) --found.active;
  }
  return true;
}

// With no list (before NVMe 1.1, or refused): Identify Namespace of each
// NSID from 1 to NN, up to kNvmeScanLimit; the active ones are those of a
// size not 0.
void ScanNamespaces(NvmeController& c, NvmeFindings& found, uint32_t count) {
  for (uint32_t nsid = 1; nsid <= count && nsid <= kNvmeScanLimit && found.stop == kNvmeDone; ++nsid) {
    ++found.looked_at;
    if (found.kept < kNvmeMaxNamespaces) {
      if (Identify(c, found, nsid)) ++found.active;
    } else if (Ask(c, found, kOpIdentify, nsid, kCnsNamespace, NvmeControllerData) &&
               LeQword(NvmeControllerData + offsetof(NvmeIdentifyNamespace, nsze)) != 0) {
      ++found.active;
    }
  }
}

// The commands of one reading, through the borrowed queue or the firmware.
void AskEverything(NvmeController& c, NvmeFindings& found, uint8_t* health) {
  found.stop = kNvmeDone;
  found.came_back = false;
  found.controller_again = false;
  found.health = false;
  found.failed_status = 0;
  found.active = 0;
  found.looked_at = 0;
  found.kept = 0;
  found.controller = Ask(c, found, kOpIdentify, 0, kCnsController, NvmeControllerData);
  if (found.controller) {
    const uint32_t count = LeDword(NvmeControllerData + offsetof(NvmeIdentifyController, nn));
    if (!ReadActiveList(c, found, count) && found.stop == kNvmeDone) ScanNamespaces(c, found, count);
    if (health != nullptr &&
        (found.health = Ask(c, found, kOpGetLogPage, kAllNamespaces, kHealthLog, NvmeControllerData))) {
      for (uint16_t i = 0; i < kNvmeHealthBytes; ++i) health[i] = NvmeControllerData[i];
    }
    // The report shows the controller's structure: asked again.
    found.controller_again = Ask(c, found, kOpIdentify, 0, kCnsController, NvmeControllerData);
  }
}

}  // namespace

void NvmeReadController(NvmeController& c, NvmeFindings& found, uint8_t* health) {
  NvmeBorrow(c);
  AskEverything(c, found, health);
  if (found.stop == kNvmeDone) found.stop = NvmeGiveBack(c);
  // A timeout leaves the queue as it stands (and the interrupt masked): a
  // late completion must find the head where the controller expects it.
  // Every other end has consumed every completion it met.
  if (found.stop != kNvmeTimeout) NvmeUnmask(c);
  found.came_back = found.stop == kNvmeDone && NvmeCameBack(c);
}

void NvmeReadThroughFirmware(uint8_t controller, NvmeController& c, NvmeFindings& found, uint8_t* health) {
  if constexpr (kFirmwarePassThru) {
    through_firmware = controller;
    AskEverything(c, found, health);
    through_firmware = kNoFirmwareDrive;
    // Nothing was borrowed: nothing to give back.
    found.came_back = found.stop == kNvmeDone;
  }
}
