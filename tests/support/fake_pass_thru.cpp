#include "support/fake_pass_thru.h"

#include <algorithm>
#include <cstring>

#include "sim/ide/ata_drive.h"
#include "sim/nvme/nvme_identify.h"

namespace {

constexpr EFI_STATUS kDeviceError = kEfiErrorBit | 7;

bool Aligned8(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 7) == 0; }

EFI_STATUS EFIAPI AtaPassThru(EFI_ATA_PASS_THRU_PROTOCOL* self, uint16_t port, uint16_t multiplier,
                              EFI_ATA_PASS_THRU_COMMAND_PACKET* packet, EFI_EVENT) {
  auto* fake = reinterpret_cast<FakeAtaPassThru*>(self);
  fake->calls.push_back(AtaCall{port, multiplier, *packet->Acb, packet->Timeout, packet->InTransferLength,
                                packet->Protocol, packet->Length,
                                Aligned8(packet->Asb) && (packet->InDataBuffer == nullptr || Aligned8(packet->InDataBuffer))});
  return fake->answer(*packet);
}

EFI_STATUS EFIAPI NvmePassThru(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL* self, uint32_t nsid,
                               EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET* packet, EFI_EVENT) {
  auto* fake = reinterpret_cast<FakeNvmePassThru*>(self);
  fake->calls.push_back(NvmeCall{nsid, *packet->NvmeCmd, packet->CommandTimeout, packet->TransferLength,
                                 packet->QueueType});
  return fake->answer(nsid, *packet);
}

}  // namespace

FakeAtaPassThru::FakeAtaPassThru() : protocol{}, mode{kAtaPassThruPhysical, 8} {
  protocol.Mode = &mode;
  protocol.PassThru = AtaPassThru;
  answer = [](EFI_ATA_PASS_THRU_COMMAND_PACKET&) { return kEfiSuccess; };
}

FakeNvmePassThru::FakeNvmePassThru() : protocol{}, mode{kNvmePassThruPhysical, 8, 0x00010400} {
  protocol.Mode = &mode;
  protocol.PassThru = NvmePassThru;
  answer = [](uint32_t, EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET&) { return kEfiSuccess; };
}

std::function<EFI_STATUS(EFI_ATA_PASS_THRU_COMMAND_PACKET&)> AnswerFrom(const DriveConfig& config) {
  return [drive = AtaDrive(config)](EFI_ATA_PASS_THRU_COMMAND_PACKET& packet) {
    const EFI_ATA_COMMAND_BLOCK& acb = *packet.Acb;
    TaskFileRegisters command;
    command.features = acb.AtaFeatures;
    command.sector_count = acb.AtaSectorCount;
    command.lba_low = acb.AtaSectorNumber;
    command.lba_mid = acb.AtaCylinderLow;
    command.lba_high = acb.AtaCylinderHigh;
    command.device = acb.AtaDeviceHead;
    command.command = acb.AtaCommand;
    const DriveResponse r = drive.Execute(command);
    EFI_ATA_STATUS_BLOCK& asb = *packet.Asb;
    asb.AtaStatus = r.registers.status;
    asb.AtaError = r.registers.error;
    asb.AtaSectorCount = r.registers.sector_count;
    asb.AtaSectorNumber = r.registers.lba_low;
    asb.AtaCylinderLow = r.registers.lba_mid;
    asb.AtaCylinderHigh = r.registers.lba_high;
    asb.AtaDeviceHead = r.registers.device;
    asb.AtaSectorNumberExp = r.registers.hob_lba_low;
    asb.AtaCylinderLowExp = r.registers.hob_lba_mid;
    asb.AtaCylinderHighExp = r.registers.hob_lba_high;
    if ((r.registers.status & kStatusErr) != 0) return kDeviceError;
    if (r.data_in && packet.InDataBuffer != nullptr) {
      auto* out = static_cast<uint8_t*>(packet.InDataBuffer);
      for (size_t i = 0; i < r.sector.size(); ++i) {
        out[2 * i] = static_cast<uint8_t>(r.sector[i]);
        out[2 * i + 1] = static_cast<uint8_t>(r.sector[i] >> 8);
      }
    }
    return kEfiSuccess;
  };
}

std::function<EFI_STATUS(uint32_t, EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET&)> AnswerFrom(const NvmeConfig& nvme) {
  return [nvme](uint32_t nsid, EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET& packet) {
    const EFI_NVM_EXPRESS_COMMAND& c = *packet.NvmeCmd;
    auto* out = static_cast<uint8_t*>(packet.TransferBuffer);
    auto fail = [&packet](uint32_t status_field) {
      packet.NvmeCompletion->DW3 = status_field << 17;
      return kDeviceError;
    };
    if (c.Cdw0.Opcode == 0x06) {
      NvmeIdentifyBytes data{};
      switch (c.Cdw10 & 0xFF) {
        case 0x01: data = nvme.identify; break;
        case 0x02: data = ActiveNamespaceList(nvme, nsid); break;
        case 0x00:
          if (nsid == 0 || nsid > NvmeNn(nvme.identify)) return fail(0x0B);  // invalid namespace
          for (const NvmeNamespaceConfig& ns : nvme.namespaces) {
            if (ns.id == nsid) data = IdentifyNamespaceBytes(ns);
          }
          break;
        default: return fail(0x02);  // invalid field
      }
      std::copy(data.begin(), data.begin() + packet.TransferLength, out);
      return kEfiSuccess;
    }
    if (c.Cdw0.Opcode == 0x02 && (c.Cdw10 & 0xFF) == 0x02) {
      const std::array<uint8_t, 512> log = HealthLogBytes(nvme.health);
      std::copy(log.begin(), log.begin() + std::min<uint32_t>(packet.TransferLength, 512), out);
      return kEfiSuccess;
    }
    return fail(0x01);  // invalid opcode
  };
}

InstalledPassThru::InstalledPassThru() { PassThru = PassThruDrives{}; }
InstalledPassThru::~InstalledPassThru() { PassThru = PassThruDrives{}; }

void InstalledPassThru::AddAta(FakeAtaPassThru& fake, const FirmwarePlace& place, uint16_t port,
                               uint16_t multiplier, uint16_t segment, uint16_t vendor_id, uint16_t device_id,
                               uint32_t class_dword) {
  PciFunction f{};
  f.bus = place.bus;
  f.device = place.device;
  f.function = place.function;
  f.vendor_id = vendor_id;
  f.device_id = device_id;
  f.class_code = static_cast<uint8_t>(class_dword >> 24);
  f.subclass = static_cast<uint8_t>(class_dword >> 16);
  f.prog_if = static_cast<uint8_t>(class_dword >> 8);
  PassThru.ata[PassThru.ata_count++] = PassThruAta{&fake.protocol, port, multiplier, segment, place, f};
}

void InstalledPassThru::AddNvme(FakeNvmePassThru& fake, uint8_t bus, uint8_t device, uint8_t function,
                                uint16_t segment, uint16_t vendor_id, uint16_t device_id) {
  PciFunction f{};
  f.bus = bus;
  f.device = device;
  f.function = function;
  f.vendor_id = vendor_id;
  f.device_id = device_id;
  f.class_code = 0x01;
  f.subclass = 0x08;
  f.prog_if = 0x02;
  PassThru.nvme[PassThru.nvme_count++] = PassThruNvme{&fake.protocol, segment, f, false};
}
