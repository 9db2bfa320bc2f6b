// Stand-ins for the firmware's ATA and NVMe pass-through protocols, for the
// tests of the transport (platform/uefi/*_pass_thru.cpp) and of the core's
// side of it on the simulated PC: a protocol table whose PassThru calls a
// test's answer and records every packet it was given.
//
//   FakeAtaPassThru ata;                      // answers from a drive model
//   ata.answer = AnswerFrom(drive_config);
//   InstalledPassThru firmware;               // the table the core asks
//   firmware.AddAta(ata, place, port, multiplier);
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/uefi/pass_thru_drives.h"
#include "sim/config/machine_config.h"

// One call as the protocol received it.
struct AtaCall {
  uint16_t port;
  uint16_t multiplier;
  EFI_ATA_COMMAND_BLOCK acb;
  uint64_t timeout;
  uint32_t in_length;
  uint8_t protocol;
  uint8_t length;
  bool aligned;  // the data buffer and the status block on 8 bytes
};

struct FakeAtaPassThru {
  EFI_ATA_PASS_THRU_PROTOCOL protocol;  // first: the call's `self` is this object
  EFI_ATA_PASS_THRU_MODE mode;
  // What the firmware does with one packet.
  std::function<EFI_STATUS(EFI_ATA_PASS_THRU_COMMAND_PACKET& packet)> answer;
  std::vector<AtaCall> calls;
  FakeAtaPassThru();
};

// The answer of a firmware that hands the command block to the drive
// (sim/ide/ata_drive.h): its registers into the status block, its sector
// into the data buffer; ERR gives EFI_DEVICE_ERROR, as the firmware's
// drivers report a command the drive refused.
std::function<EFI_STATUS(EFI_ATA_PASS_THRU_COMMAND_PACKET&)> AnswerFrom(const DriveConfig& drive);

struct NvmeCall {
  uint32_t nsid_argument;
  EFI_NVM_EXPRESS_COMMAND command;
  uint64_t timeout;
  uint32_t length;
  uint8_t queue;
};

struct FakeNvmePassThru {
  EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL protocol;
  EFI_NVM_EXPRESS_PASS_THRU_MODE mode;
  std::function<EFI_STATUS(uint32_t nsid, EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET& packet)> answer;
  std::vector<NvmeCall> calls;
  FakeNvmePassThru();
};

// The answer of a firmware that passes the admin command to the controller
// (sim/nvme): Identify and the health log from the controller's own data;
// another command, or a namespace it does not have, ends with the
// controller's status and EFI_DEVICE_ERROR.
std::function<EFI_STATUS(uint32_t, EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET&)> AnswerFrom(const NvmeConfig& nvme);

// The table of pass-through drives filled for a scope, empty again after.
class InstalledPassThru {
 public:
  InstalledPassThru();
  ~InstalledPassThru();
  InstalledPassThru(const InstalledPassThru&) = delete;
  InstalledPassThru& operator=(const InstalledPassThru&) = delete;

  void AddAta(FakeAtaPassThru& fake, const FirmwarePlace& place, uint16_t port, uint16_t multiplier,
              uint16_t segment = 0);
  void AddNvme(FakeNvmePassThru& fake, uint8_t bus, uint8_t device, uint8_t function, uint16_t segment = 0,
               uint16_t vendor_id = 0x1B36, uint16_t device_id = 0x0010);
};
