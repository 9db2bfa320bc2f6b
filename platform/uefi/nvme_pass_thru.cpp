/*
 * Turns one NVMe admin command into a blocking call of the firmware's pass-through protocol, and
 * its answer into an outcome. SendNvmePassThru checks the command, has BuildNvmePacket describe it
 * around the shared PassThruBuffer, and lets NvmeResultOf weigh the EFI status against the
 * completion entry. Because the buffer is shared, the data of one call must be copied out before
 * the next call starts.
 */
#include "nvme_pass_thru.h"

#include "ata_pass_thru.h"
#include "pass_thru_buffer.h"

namespace {

constexpr EFI_STATUS kEfiTimeoutStatus = kEfiErrorBit | 18;
constexpr EFI_STATUS kEfiDeviceErrorStatus = kEfiErrorBit | 7;
constexpr uint8_t kLogHealth = 0x02;
constexpr uint8_t kCnsNamespace = 0x00, kCnsController = 0x01, kCnsActiveList = 0x02;

}  // namespace

// Also bounds the size: what passes here moves at most 4096 bytes, which is all PassThruBuffer
// holds.
bool NvmeCommandAllowed(uint8_t opcode, uint32_t cdw10) {
  if (opcode == kNvmeOpIdentify) {
    const uint32_t cns = cdw10 & 0xFF;
    return (cdw10 >> 8) == 0 && (cns == kCnsNamespace || cns == kCnsController || cns == kCnsActiveList);
  }
  // The health log, at most 4096 bytes of it, from its start (no offset
  // dwords in a command the program sends).
  return opcode == kNvmeOpGetLogPage && (cdw10 & 0xFF) == kLogHealth && NvmeTransferBytes(opcode, cdw10) <= 4096;
}

uint32_t NvmeTransferBytes(uint8_t opcode, uint32_t cdw10) {
  // NUMDL is the low 12 bits of the upper half and counts from zero: cdw10 007F0002h asks for 80h
  // dwords, 512 bytes.
  if (opcode == kNvmeOpGetLogPage) return (((cdw10 >> 16) & 0xFFF) + 1) * 4;
  return 4096;
}

void BuildNvmePacket(uint8_t opcode, uint32_t nsid, uint32_t cdw10, void* buffer, NvmePacket& p) {
  p.command = EFI_NVM_EXPRESS_COMMAND{};
  p.completion = EFI_NVM_EXPRESS_COMPLETION{};
  p.packet = EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET{};
  p.command.Cdw0.Opcode = opcode;
  p.command.Nsid = nsid;
  p.command.Cdw10 = cdw10;
  p.command.Flags = kNvmeCdw10Valid;
  p.packet.CommandTimeout = kPassThruTimeout;
  p.packet.TransferBuffer = buffer;
  p.packet.TransferLength = NvmeTransferBytes(opcode, cdw10);
  p.packet.QueueType = kNvmeAdminQueue;
  // The packet points into p itself, so p must stay in place, uncopied, until the result has been
  // read.
  p.packet.NvmeCmd = &p.command;
  p.packet.NvmeCompletion = &p.completion;
}

NvmeOutcome NvmeResultOf(EFI_STATUS status, const NvmePacket& p, uint16_t& completion_status,
                         FirmwareRefusal& refusal) {
  // The shift drops the command ID (bits 15:0) and the phase bit (16). What remains has the status
  // code in its low 8 bits and the code type in the next 3.
  const uint16_t field = static_cast<uint16_t>(p.completion.DW3 >> 17);
  completion_status = field;
  refusal = FirmwareRefusal{};
  refusal.efi_status = status;
  // Worked out again from the command, because the protocol may have changed TransferLength to
  // what it really moved.
  refusal.expected = NvmeTransferBytes(static_cast<uint8_t>(p.command.Cdw0.Opcode), p.command.Cdw10);
  refusal.transferred = p.packet.TransferLength;
  if (status == kEfiTimeoutStatus) return kNvmeTimeout;
  // Must come before the general error test, which would turn the drive's own error status into a
  // refusal.
  if (status == kEfiDeviceErrorStatus && field != 0) return kNvmeDone;
  if (EfiError(status) || (field == 0 && refusal.transferred != refusal.expected)) {
    refusal.nvme = status == kEfiDeviceErrorStatus;
    refusal.nvme_type = static_cast<uint8_t>((field >> 8) & 0x07);
    refusal.nvme_code = static_cast<uint8_t>(field);
    return kNvmeRefused;
  }
  return kNvmeDone;
}

NvmeOutcome SendNvmePassThru(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL* protocol, uint8_t opcode, uint32_t nsid,
                             uint32_t cdw10, void* data, uint16_t& completion_status,
                             FirmwareRefusal& refusal) {
  completion_status = 0;
  if (!NvmeCommandAllowed(opcode, cdw10)) {
    // Never passed on: refused as a protocol refuses a command it does
    // not take.
    refusal = FirmwareRefusal{};
    refusal.efi_status = kEfiUnsupported;
    return kNvmeRefused;
  }
  NvmePacket p;
  BuildNvmePacket(opcode, nsid, cdw10, PassThruBuffer, p);
  const EFI_STATUS status = protocol->PassThru(protocol, nsid, &p.packet, nullptr);
  const NvmeOutcome outcome = NvmeResultOf(status, p, completion_status, refusal);
  // The caller cleared `data`: it keeps its zeros unless the command succeeded.
  if (outcome == kNvmeDone && completion_status == 0) {
    uint8_t* out = static_cast<uint8_t*>(data);
    for (uint32_t i = 0; i < p.packet.TransferLength; ++i) out[i] = PassThruBuffer[i];
  }
  return outcome;
}
