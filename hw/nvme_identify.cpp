#include "hw/nvme_identify.h"

#include "hw/shared_buffers.h"

DriveBuffers SharedBuffers;
uint8_t (&NvmeControllerData)[kNvmeIdentifyBytes] = SharedBuffers.nvme;

namespace {

constexpr uint8_t kOpGetLogPage = 0x02, kOpIdentify = 0x06;
constexpr uint32_t kCnsNamespace = 0x00, kCnsController = 0x01, kCnsActiveList = 0x02;
// Log 02h, 512 bytes: NUMDL (0's based dwords) 127 in bits 31:16.
constexpr uint32_t kHealthLog = 0x007F0002;
constexpr uint32_t kAllNamespaces = 0xFFFFFFFF;

uint32_t Dword(const uint8_t* at) {
  return at[0] | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

// Sends one command into `data`, cleared first; true when it completed
// with success. A timeout or another's completion ends the borrow.
bool Ask(NvmeController& c, NvmeFindings& found, uint8_t opcode, uint32_t nsid, uint32_t cdw10,
         uint8_t* data) {
  if (found.stop != kNvmeDone) return false;
  for (uint16_t i = 0; i < kNvmeIdentifyBytes; ++i) data[i] = 0;
  found.stop = NvmeAdminCommand(c, opcode, nsid, cdw10, data);
  if (found.stop == kNvmeDone && c.last_status != 0) {
    found.failed_opcode = opcode;
    found.failed_cdw10 = static_cast<uint8_t>(cdw10);
    found.failed_nsid = nsid;
    found.failed_status = c.last_status;
  }
  return found.stop == kNvmeDone && c.last_status == 0;
}

void Keep(NvmeFindings& found, uint32_t nsid) {
  ++found.active;
  if (found.kept < kNvmeMaxNamespaces) found.ns[found.kept++].nsid = nsid;
}

}  // namespace

void NvmeReadController(NvmeController& c, NvmeFindings& found, uint8_t* health) {
  found.stop = kNvmeDone;
  found.came_back = false;
  found.health = false;
  found.failed_status = 0;
  found.active = 0;
  found.kept = 0;
  NvmeBorrow(c);
  found.controller = Ask(c, found, kOpIdentify, 0, kCnsController, NvmeControllerData);
  if (found.controller) {
    const uint32_t count = Dword(NvmeControllerData + 516);  // NN
    if (Ask(c, found, kOpIdentify, 0, kCnsActiveList, NvmeControllerData)) {
      // Ascending NSIDs, ended by the first zero.
      for (uint16_t i = 0; i < kNvmeIdentifyBytes / 4; ++i) {
        const uint32_t nsid = Dword(NvmeControllerData + 4 * i);
        if (nsid == 0) break;
        Keep(found, nsid);
      }
    } else if (found.stop == kNvmeDone) {
      // A controller before version 1.1 has no list: NSIDs 1 to NN, each
      // active when its size is not 0 (checked below).
      for (uint32_t nsid = 1; nsid <= count && nsid <= kNvmeMaxNamespaces; ++nsid) Keep(found, nsid);
    }
    uint8_t kept = 0;
    for (uint8_t i = 0; i < found.kept; ++i) {
      NvmeNamespace& ns = found.ns[kept];
      ns.nsid = found.ns[i].nsid;
      if (!Ask(c, found, kOpIdentify, ns.nsid, kCnsNamespace, NvmeControllerData)) continue;
      ns.blocks = Dword(NvmeControllerData) | static_cast<uint64_t>(Dword(NvmeControllerData + 4)) << 32;
      if (ns.blocks == 0) continue;  // not active
      // NLBAF is 0's based; the descriptors take 64 slots from byte 128.
      const uint8_t flbas = NvmeControllerData[26];
      ns.formats = static_cast<uint8_t>(NvmeControllerData[25] < 63 ? NvmeControllerData[25] + 1 : 64);
      ns.current = static_cast<uint8_t>((flbas & 0x0F) | (flbas & 0x60) >> 1);
      for (uint8_t f = 0; f < kNvmeMaxFormats; ++f) ns.format[f] = Dword(NvmeControllerData + 128 + 4 * f);
      ns.in_use = ns.current < ns.formats ? Dword(NvmeControllerData + 128 + 4 * ns.current) : 0;
      ++kept;
    }
    found.active = static_cast<uint16_t>(found.active - (found.kept - kept));
    found.kept = kept;
    if (health != nullptr &&
        (found.health = Ask(c, found, kOpGetLogPage, kAllNamespaces, kHealthLog, NvmeControllerData))) {
      for (uint16_t i = 0; i < kNvmeHealthBytes; ++i) health[i] = NvmeControllerData[i];
    }
    // The report shows the controller's structure: asked again.
    found.controller = Ask(c, found, kOpIdentify, 0, kCnsController, NvmeControllerData);
  }
  // A timeout leaves the queue as it stands (and the interrupt masked): a
  // late completion must find the head where the controller expects it.
  if (found.stop == kNvmeDone) found.came_back = NvmeGiveBack(c);
  if (found.stop == kNvmeForeign) NvmeUnmask(c);
}
