// The program's NVMe admin commands as the firmware's NVM Express
// pass-through protocol takes them (UEFI 13.15), and the completion as the
// core's command path gives it (hw/nvme.h).
//
// Only Identify (CNS 00h namespace, 01h controller, 02h active namespace
// list) and Get Log Page of the SMART / health log (02h) are ever passed,
// on the admin queue, each bounded by 5 s; the namespace ID goes both in
// the call and in the command, as the firmware checks they agree.
#pragma once
#include <stdint.h>

#include "efi_types.h"
#include "hw/firmware_pass_thru.h"
#include "hw/nvme.h"

inline constexpr uint8_t kNvmeOpGetLogPage = 0x02;
inline constexpr uint8_t kNvmeOpIdentify = 0x06;

bool NvmeCommandAllowed(uint8_t opcode, uint32_t cdw10);
// The bytes the command moves: 4096 for Identify, (NUMDL + 1) dwords for
// Get Log Page.
uint32_t NvmeTransferBytes(uint8_t opcode, uint32_t cdw10);

struct NvmePacket {
  EFI_NVM_EXPRESS_COMMAND command;
  EFI_NVM_EXPRESS_COMPLETION completion;
  EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET packet;
};
void BuildNvmePacket(uint8_t opcode, uint32_t nsid, uint32_t cdw10, void* buffer, NvmePacket& p);
// kNvmeDone with the completion's status field (DW3 31:17) in `status`,
// also when the firmware called a non-zero status a device error (the
// core then decides, as on the direct path); kNvmeTimeout; else
// kNvmeRefused and `refusal` says why (short data included).
NvmeOutcome NvmeResultOf(EFI_STATUS status, const NvmePacket& p, uint16_t& completion_status,
                         FirmwareRefusal& refusal);

// The whole call: the check, the packet, the data through the aligned
// buffer into `data` (NvmeTransferBytes of them), the result.
NvmeOutcome SendNvmePassThru(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL* protocol, uint8_t opcode, uint32_t nsid,
                             uint32_t cdw10, void* data, uint16_t& completion_status,
                             FirmwareRefusal& refusal);
