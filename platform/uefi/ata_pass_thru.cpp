#include "ata_pass_thru.h"

#include "hw/capacity.h"
#include "hw/smart.h"
#include "pass_thru_buffer.h"

alignas(4096) uint8_t PassThruBuffer[4096];

namespace {

constexpr EFI_STATUS kEfiTimeoutStatus = kEfiErrorBit | 18;
constexpr EFI_STATUS kEfiDeviceErrorStatus = kEfiErrorBit | 7;

bool IsSmartRead(const TaskFile& t, bool data_in) {
  if (t.command != kAtaCmdSmart || t.lba_mid != kAtaSmartKeyMid || t.lba_high != kAtaSmartKeyHigh) {
    return false;
  }
  switch (t.features) {
    case kAtaSmartReadData:
    case kAtaSmartReadThresholds: return data_in;
    case kAtaSmartReadLog: return data_in && t.sector_count == 1;
    case kAtaSmartReturnStatus: return !data_in;
    default: return false;
  }
}

}  // namespace

bool AtaCommandAllowed(const TaskFile& t, bool data_in) {
  switch (t.command) {
    case kAtaCmdIdentifyDevice:
    case kAtaCmdIdentifyPacketDevice: return data_in;
    case kAtaCmdReadNativeMax:
    case kAtaCmdReadNativeMaxExt: return !data_in;
    case kAtaCmdConfigurationOverlay: return data_in && t.features == kAtaOverlayIdentify;
    case kAtaCmdSmart: return IsSmartRead(t, data_in);
    default: return false;
  }
}

void BuildAtaPacket(const TaskFile& task, uint8_t slave_bit, void* buffer, AtaPacket& p) {
  p.acb = EFI_ATA_COMMAND_BLOCK{};
  p.asb = EFI_ATA_STATUS_BLOCK{};
  p.packet = EFI_ATA_PASS_THRU_COMMAND_PACKET{};
  p.acb.AtaCommand = task.command;
  p.acb.AtaFeatures = task.features;
  p.acb.AtaSectorCount = task.sector_count;
  p.acb.AtaSectorNumber = task.lba_low;
  p.acb.AtaCylinderLow = task.lba_mid;
  p.acb.AtaCylinderHigh = task.lba_high;
  p.acb.AtaDeviceHead = static_cast<uint8_t>((task.device & ~kAtaSelectSlaveBit) | slave_bit);
  p.packet.Asb = &p.asb;
  p.packet.Acb = &p.acb;
  p.packet.Timeout = kPassThruTimeout;
  if (buffer != nullptr) {
    p.packet.InDataBuffer = buffer;
    p.packet.InTransferLength = kAtaSectorBytes;
    p.packet.Protocol = kAtaProtocolPioDataIn;
    p.packet.Length = kAtaLengthBytes | kAtaLengthSectorCount;
  } else {
    p.packet.Protocol = kAtaProtocolNonData;
    p.packet.Length = kAtaLengthNoData;
  }
}

CommandResult AtaResultOf(EFI_STATUS status, const AtaPacket& p, bool data_in, FirmwareRefusal& refusal) {
  const EFI_ATA_STATUS_BLOCK& asb = p.asb;
  CommandResult r = {kIdentified, asb.AtaStatus, 0, asb.AtaCylinderLow, asb.AtaCylinderHigh, 0};
  refusal = FirmwareRefusal{};
  refusal.efi_status = status;
  refusal.expected = data_in ? kAtaSectorBytes : 0;
  refusal.transferred = data_in ? p.packet.InTransferLength : 0;
  if (status == kEfiTimeoutStatus) {
    r.outcome = kNoAnswer;
    return r;
  }
  if ((asb.AtaStatus & kAtaStatusErr) != 0 && (status == kEfiDeviceErrorStatus || !EfiError(status))) {
    // The drive's own refusal, as the direct path reports it.
    r.outcome = kErrorDuring;
    r.error = asb.AtaError;
    return r;
  }
  if (EfiError(status) || refusal.transferred != refusal.expected) {
    r.outcome = kFirmwareRefused;
    refusal.ata = status == kEfiDeviceErrorStatus;
    refusal.ata_status = asb.AtaStatus;
    refusal.ata_error = asb.AtaError;
    return r;
  }
  r.words = static_cast<uint16_t>(refusal.transferred / 2);
  return r;
}

CommandResult SendAtaPassThru(EFI_ATA_PASS_THRU_PROTOCOL* protocol, uint16_t port, uint16_t multiplier,
                              uint8_t slave_bit, const TaskFile& task, IdentifyBlock* data,
                              EFI_ATA_STATUS_BLOCK& answer, FirmwareRefusal& refusal) {
  const bool data_in = data != nullptr;
  if (!AtaCommandAllowed(task, data_in)) {
    // Never passed on: refused as a protocol refuses a command it does
    // not take.
    refusal = FirmwareRefusal{};
    refusal.efi_status = kEfiUnsupported;
    return CommandResult{kFirmwareRefused, 0, 0, 0, 0, 0};
  }
  AtaPacket p;
  BuildAtaPacket(task, slave_bit, data_in ? PassThruBuffer : nullptr, p);
  const EFI_STATUS status = protocol->PassThru(protocol, port, multiplier, &p.packet, nullptr);
  answer = p.asb;
  const CommandResult r = AtaResultOf(status, p, data_in, refusal);
  if (data_in) {
    // The block holds the sector, or zeros as the direct path leaves it.
    const bool ok = r.outcome == kIdentified;
    for (uint16_t i = 0; i < kIdentifyWords; ++i) {
      data->words[i] = ok ? static_cast<uint16_t>(PassThruBuffer[2 * i] | PassThruBuffer[2 * i + 1] << 8) : 0;
    }
  }
  return r;
}
