// The transport to the firmware's pass-through protocols: the program's
// command records as the protocols' packets, their answers as the core's
// results, the commands that are never passed, and the table the core asks
// for a drive.
#include <gtest/gtest.h>

#include "hw/capacity.h"
#include "hw/smart.h"
#include "platform/uefi/ata_pass_thru.h"
#include "platform/uefi/nvme_pass_thru.h"
#include "platform/uefi/pass_thru_drives.h"
#include "support/fake_pass_thru.h"

namespace {

// Drives the ATA and NVMe senders and the drive table against fakes that record each packet in
// `calls` and play the firmware through a replaceable `answer` callback. The sender tests check
// both sides of one call: the packet that went out, and the outcome, registers and refusal details
// made from what came back. The table tests first fill an InstalledPassThru and then use the
// core's own entry points, where a drive is named by its place in the order of the Add calls. The
// ATA answer address is read separately, after the command that produced it.
constexpr EFI_STATUS kDeviceError = kEfiErrorBit | 7;
// The two errors take different paths: a timeout gives kNoAnswer whatever the status register
// holds, while a device error is judged by the ATA status that came with it.
constexpr EFI_STATUS kTimeout = kEfiErrorBit | 18;

// The fields run command, features, sector count, sector number, cylinder low, cylinder high,
// device. The device byte B0h is A0h with the slave bit (10h) set, which the slave-bit test relies
// on.
constexpr TaskFile kIdentify = {kAtaCmdIdentifyDevice, 0, 0, 0, 0, 0, 0xB0};
// 4Fh and C2h in the cylinder registers are the key that SMART commands need; the same read with
// zeros there is one of the refused cases below.
constexpr TaskFile kSmartData = {kAtaCmdSmart, kAtaSmartReadData, 0, 0, 0x4F, 0xC2, 0xA0};
constexpr TaskFile kSmartStatus = {kAtaCmdSmart, kAtaSmartReturnStatus, 0, 0, 0x4F, 0xC2, 0xA0};
constexpr TaskFile kSmartLog = {kAtaCmdSmart, kAtaSmartReadLog, 1, kAtaLogSelfTest, 0x4F, 0xC2, 0xA0};
// E0h is A0h with the LBA bit (40h) set.
constexpr TaskFile kNativeMaxExt = {kAtaCmdReadNativeMaxExt, 0, 0, 0, 0, 0, 0xE0};

// A null `data` makes the command one without a data phase. The status block starts zeroed on each
// call, so no register can carry over from an earlier command.
CommandResult Send(FakeAtaPassThru& fake, const TaskFile& task, IdentifyBlock* data,
                   FirmwareRefusal& refusal, EFI_ATA_STATUS_BLOCK* answer_out = nullptr) {
  EFI_ATA_STATUS_BLOCK answer{};
  const CommandResult r = SendAtaPassThru(&fake.protocol, 3, 0xFFFF, 0, task, data, answer, refusal);
  if (answer_out != nullptr) *answer_out = answer;
  return r;
}

// The same helper call sends both kinds: the buffer alone decides between PIO data-in with 512
// bytes and non-data with length 0.
TEST(AtaPassThru, TaskFileGoesOutAsTheCommandBlockWithTheDirectPathsBound) {
  FakeAtaPassThru fake;
  IdentifyBlock block;
  FirmwareRefusal refusal;
  Send(fake, kSmartLog, &block, refusal);
  Send(fake, kSmartStatus, nullptr, refusal);
  ASSERT_EQ(fake.calls.size(), 2u);
  const AtaCall& log = fake.calls[0];
  EXPECT_EQ(log.port, 3);
  EXPECT_EQ(log.multiplier, 0xFFFF);
  EXPECT_EQ(log.acb.AtaCommand, kAtaCmdSmart);
  EXPECT_EQ(log.acb.AtaFeatures, kAtaSmartReadLog);
  EXPECT_EQ(log.acb.AtaSectorCount, 1);
  EXPECT_EQ(log.acb.AtaSectorNumber, kAtaLogSelfTest);
  EXPECT_EQ(log.acb.AtaCylinderLow, 0x4F);
  EXPECT_EQ(log.acb.AtaCylinderHigh, 0xC2);
  EXPECT_EQ(log.acb.AtaDeviceHead, 0xA0);
  EXPECT_EQ(log.timeout, 50'000'000u);  // 5 s in 100 ns
  EXPECT_EQ(log.protocol, kAtaProtocolPioDataIn);
  // The length is flagged as counted in bytes, so one sector is 512 here although the sector count
  // register holds 1.
  EXPECT_EQ(log.length, kAtaLengthBytes | kAtaLengthSectorCount);
  EXPECT_EQ(log.in_length, 512u);
  EXPECT_TRUE(log.aligned);
  const AtaCall& status = fake.calls[1];
  EXPECT_EQ(status.protocol, kAtaProtocolNonData);
  EXPECT_EQ(status.in_length, 0u);
  EXPECT_TRUE(status.aligned);
}

// The core's device register names a firmware drive's slave bit from its
// index, which means nothing to the firmware: an IDE slave's select comes
// from the table (OVMF's IDE driver selects by the command block alone),
// a SATA port never has one.
TEST(AtaPassThru, SlaveBitComesFromTheTableNotTheTaskFile) {
  // One fake per drive, so a command sent to the wrong table entry shows up in the call counts.
  FakeAtaPassThru master, slave, sata;
  InstalledPassThru firmware;
  // A place is bus, device, function, I/O base, port and unit; the two numbers after it are the
  // port and multiplier given to the protocol. The first drive added is index 0.
  firmware.AddAta(master, FirmwarePlace{0, 1, 1, 0x1F0, 0, 0}, 0, 0);
  firmware.AddAta(slave, FirmwarePlace{0, 1, 1, 0x1F0, 0, 1}, 0, 1);
  firmware.AddAta(sata, FirmwarePlace{0, 0x1F, 2, 0, 1, 0}, 1, 0xFFFF);
  IdentifyBlock block;
  FirmwareAtaCommand(0, kIdentify, &block);  // kIdentify carries B0h
  // The opposite mismatch: the task file says master (A0h) but entry 1 is the slave, so B0h has to
  // go out.
  FirmwareAtaCommand(1, TaskFile{kAtaCmdIdentifyDevice, 0, 0, 0, 0, 0, 0xA0}, &block);
  FirmwareAtaCommand(2, kIdentify, &block);
  FirmwareAtaCommand(1, kNativeMaxExt, nullptr);
  ASSERT_EQ(master.calls.size(), 1u);
  ASSERT_EQ(slave.calls.size(), 2u);
  ASSERT_EQ(sata.calls.size(), 1u);
  // B0h came in and A0h goes out: the slave bit is cleared for a master, not merely left unset.
  EXPECT_EQ(master.calls[0].acb.AtaDeviceHead, 0xA0);
  EXPECT_EQ(slave.calls[0].acb.AtaDeviceHead, 0xB0);
  // E0h from the task file plus the slave bit 10h gives F0h, so the other device bits survive the
  // replacement.
  EXPECT_EQ(slave.calls[1].acb.AtaDeviceHead, 0xF0);  // with the LBA bit
  EXPECT_EQ(sata.calls[0].acb.AtaDeviceHead, 0xA0);
}

// `data_in` says whether a buffer is handed over and is part of the rule: the same registers can
// pass with one and be refused without it. `passed` is the verdict expected of both the predicate
// and the sender.
struct Whitelisted {
  TaskFile task;
  bool data_in;
  bool passed;
};

TEST(AtaPassThru, OnlyReadsThatChangeNothingArePassed) {
  const Whitelisted cases[] = {
      {kIdentify, true, true},
      {{kAtaCmdIdentifyPacketDevice, 0, 0, 0, 0, 0, 0xA0}, true, true},
      {kSmartData, true, true},
      {{kAtaCmdSmart, kAtaSmartReadThresholds, 0, 0, 0x4F, 0xC2, 0xA0}, true, true},
      {kSmartStatus, false, true},
      {kSmartLog, true, true},
      {{kAtaCmdReadNativeMax, 0, 0, 0, 0, 0, 0xE0}, false, true},
      {kNativeMaxExt, false, true},
      {{kAtaCmdConfigurationOverlay, kAtaOverlayIdentify, 0, 0, 0, 0, 0xA0}, true, true},
      // Never: SMART ENABLE, SAVE ATTRIBUTES, EXECUTE OFF-LINE (a self-test),
      // WRITE LOG; SMART without its key; SET MAX; DCO SET and RESTORE;
      // SET FEATURES; WRITE SECTORS; a read of the disk; a data read sent
      // without data and RETURN STATUS with it; READ LOG of two sectors.
      {{kAtaCmdSmart, 0xD8, 0, 0, 0x4F, 0xC2, 0xA0}, false, false},
      {{kAtaCmdSmart, 0xD3, 0, 0, 0x4F, 0xC2, 0xA0}, false, false},
      {{kAtaCmdSmart, 0xD4, 0, 0x01, 0x4F, 0xC2, 0xA0}, false, false},
      {{kAtaCmdSmart, 0xD6, 1, 0x80, 0x4F, 0xC2, 0xA0}, true, false},
      {{kAtaCmdSmart, kAtaSmartReadData, 0, 0, 0, 0, 0xA0}, true, false},
      {{0xF9, 0, 0, 0, 0, 0, 0xE0}, false, false},
      {{0x37, 0, 0, 0, 0, 0, 0xE0}, false, false},
      {{kAtaCmdConfigurationOverlay, 0xC3, 0, 0, 0, 0, 0xA0}, true, false},
      {{kAtaCmdConfigurationOverlay, 0xC0, 0, 0, 0, 0, 0xA0}, false, false},
      {{0xEF, 0x02, 0, 0, 0, 0, 0xA0}, false, false},
      {{0x30, 0, 1, 0, 0, 0, 0xE0}, true, false},
      {{0x25, 0, 1, 0, 0, 0, 0xE0}, true, false},
      {{kAtaCmdSmart, kAtaSmartReadData, 0, 0, 0x4F, 0xC2, 0xA0}, false, false},
      {{kAtaCmdSmart, kAtaSmartReturnStatus, 0, 0, 0x4F, 0xC2, 0xA0}, true, false},
      {{kAtaCmdSmart, kAtaSmartReadLog, 2, kAtaLogSelfTest, 0x4F, 0xC2, 0xA0}, true, false},
  };
  for (const Whitelisted& c : cases) {
    SCOPED_TRACE(testing::Message() << "command " << int{c.task.command} << " features " << int{c.task.features});
    // A new fake for each case keeps the call count at 0 or 1.
    FakeAtaPassThru fake;
    IdentifyBlock block;
    FirmwareRefusal refusal;
    const CommandResult r = Send(fake, c.task, c.data_in ? &block : nullptr, refusal);
    // The predicate and the sender are checked on the same input, so they cannot come to disagree
    // unnoticed.
    EXPECT_EQ(AtaCommandAllowed(c.task, c.data_in), c.passed);
    // A refused command must not reach the protocol at all; an error returned after the call would
    // be too late.
    EXPECT_EQ(fake.calls.size(), c.passed ? 1u : 0u);
    if (!c.passed) {
      EXPECT_EQ(r.outcome, kFirmwareRefused);
      // A refusal made before the call is reported with the same status as a firmware that does
      // not support the command.
      EXPECT_EQ(refusal.efi_status, kEfiUnsupported);
    }
  }
}

TEST(AtaPassThru, SectorComesBackWordByWord) {
  FakeAtaPassThru fake;
  fake.answer = [](EFI_ATA_PASS_THRU_COMMAND_PACKET& p) {
    auto* bytes = static_cast<uint8_t*>(p.InDataBuffer);
    // The cast wraps at 256, so byte 510 is FEh and byte 511 is FFh.
    for (int i = 0; i < 512; ++i) bytes[i] = static_cast<uint8_t>(i);
    p.Asb->AtaStatus = 0x50;
    return kEfiSuccess;
  };
  IdentifyBlock block;
  FirmwareRefusal refusal;
  const CommandResult r = Send(fake, kIdentify, &block, refusal);
  EXPECT_EQ(r.outcome, kIdentified);
  EXPECT_EQ(r.status, 0x50);
  EXPECT_EQ(r.words, 256);
  // Words are little-endian: bytes 00h, 01h make 0100h, and the last two, FEh, FFh, make FFFEh.
  EXPECT_EQ(block.words[0], 0x0100);
  EXPECT_EQ(block.words[255], 0xFFFE);
}

// A device error counts as the drive's own answer when the ERR bit (01h) is set in its status, as
// in 51h. The registers must come through because 14h and EBh in the cylinders are the signature
// by which a packet device declines IDENTIFY DEVICE.
TEST(AtaPassThru, DrivesOwnRefusalIsTheDirectPathsErrorWithItsRegisters) {
  FakeAtaPassThru fake;
  fake.answer = [](EFI_ATA_PASS_THRU_COMMAND_PACKET& p) {
    p.Asb->AtaStatus = 0x51;
    p.Asb->AtaError = 0x04;
    p.Asb->AtaCylinderLow = 0x14;
    p.Asb->AtaCylinderHigh = 0xEB;
    static_cast<uint8_t*>(p.InDataBuffer)[0] = 0x77;  // nothing the drive sent counts
    return kDeviceError;
  };
  IdentifyBlock block;
  // Neither this old value nor the 77h written by the fake may remain, so a zero afterwards proves
  // that the block was cleared and not just left alone.
  block.words[0] = 0x1234;
  FirmwareRefusal refusal;
  const CommandResult r = Send(fake, kIdentify, &block, refusal);
  EXPECT_EQ(r.outcome, kErrorDuring);
  EXPECT_EQ(r.status, 0x51);
  EXPECT_EQ(r.error, 0x04);
  EXPECT_EQ(r.lba_mid, 0x14);
  EXPECT_EQ(r.lba_high, 0xEB);
  EXPECT_EQ(block.words[0], 0);  // zeros, as the direct path leaves them
}

// `status`, `ata_status` and `transferred` are what the fake firmware reports; `outcome` and
// `ata_in_refusal` are what the sender must make of them.
struct Failed {
  const char* what;
  EFI_STATUS status;
  uint8_t ata_status;
  uint32_t transferred;
  CommandOutcome outcome;
  bool ata_in_refusal;
};

// Success alone is not enough: 256 of 512 bytes is refused like an error. A device error with
// status 50h has no ERR bit, so it is the firmware's refusal and not the drive's, but the ATA
// status is kept for the report.
TEST(AtaPassThru, TimeoutsRefusalsAndShortDataKeepWhatTheProtocolSaid) {
  const Failed cases[] = {
      {"timeout", kTimeout, 0xD0, 512, kNoAnswer, false},
      {"invalid parameter", kEfiErrorBit | 2, 0, 512, kFirmwareRefused, false},
      {"unsupported", kEfiUnsupported, 0, 512, kFirmwareRefused, false},
      {"device error without ERR", kDeviceError, 0x50, 512, kFirmwareRefused, true},
      {"short data", kEfiSuccess, 0x50, 256, kFirmwareRefused, false},
      {"no data at all", kEfiSuccess, 0x50, 0, kFirmwareRefused, false},
  };
  for (const Failed& c : cases) {
    SCOPED_TRACE(c.what);
    FakeAtaPassThru fake;
    fake.answer = [&c](EFI_ATA_PASS_THRU_COMMAND_PACKET& p) {
      p.Asb->AtaStatus = c.ata_status;
      p.InTransferLength = c.transferred;
      return c.status;
    };
    IdentifyBlock block;
    FirmwareRefusal refusal;
    const CommandResult r = Send(fake, kSmartData, &block, refusal);
    EXPECT_EQ(r.outcome, c.outcome);
    // For short data this is a success status, so only `transferred` against `expected` tells why
    // the command was refused.
    EXPECT_EQ(refusal.efi_status, c.status);
    EXPECT_EQ(refusal.transferred, c.transferred);
    EXPECT_EQ(refusal.expected, 512u);
    EXPECT_EQ(refusal.ata, c.ata_in_refusal);
    if (c.ata_in_refusal) {
      EXPECT_EQ(refusal.ata_status, c.ata_status);
    }
  }
}

TEST(AtaPassThru, AnswerAddressComesFromTheStatusBlock) {
  FakeAtaPassThru fake;
  fake.answer = [](EFI_ATA_PASS_THRU_COMMAND_PACKET& p) {
    EFI_ATA_STATUS_BLOCK& a = *p.Asb;
    a.AtaStatus = 0x50;
    a.AtaSectorNumber = 0x11;
    a.AtaCylinderLow = 0x22;
    a.AtaCylinderHigh = 0x33;
    a.AtaDeviceHead = 0xE4;
    a.AtaSectorNumberExp = 0x55;
    a.AtaCylinderLowExp = 0x66;
    a.AtaCylinderHighExp = 0x77;
    return kEfiSuccess;
  };
  InstalledPassThru firmware;
  firmware.AddAta(fake, FirmwarePlace{0, 0x1F, 2, 0, 0, 0}, 0, 0xFFFF);
  // An assertion, because the address read below comes from this command's answer and would mean
  // nothing if it had failed.
  ASSERT_EQ(FirmwareAtaCommand(0, kNativeMaxExt, nullptr).outcome, kIdentified);
  uint8_t address[6];
  // The 48-bit form takes the three low address registers and then their three Exp counterparts,
  // lowest byte first.
  FirmwareAtaAnswerAddress(true, address);
  EXPECT_EQ(std::vector<uint8_t>(address, address + 6), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x55, 0x66, 0x77}));
  // The same answer read as a 28-bit address: the fourth byte is the low nibble of the device
  // register, E4h giving 04h, and the last two are zero.
  FirmwareAtaAnswerAddress(false, address);
  EXPECT_EQ(std::vector<uint8_t>(address, address + 6), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x04, 0, 0}));
}

// ---------------------------------------------------------------- NVMe

constexpr uint32_t kHealthLog = 0x007F0002;

// The transfer length follows from the command: Identify moves 4096 bytes, while a log page's
// length is in CDW10. In 007F0002h the low byte is the log page and 7Fh is the dword count less
// one, so 128 dwords or 512 bytes.
TEST(NvmePassThru, IdentifyAndHealthLogGoOutOnTheAdminQueueWithTheirNamespace) {
  FakeNvmePassThru fake;
  alignas(4) uint8_t data[4096] = {};
  // Starts at a value no success gives, so the zero checked later must have been written by the
  // calls.
  uint16_t status = 0xFFFF;
  FirmwareRefusal refusal;
  EXPECT_EQ(SendNvmePassThru(&fake.protocol, kNvmeOpIdentify, 1, 0x00, data, status, refusal), kNvmeDone);
  EXPECT_EQ(SendNvmePassThru(&fake.protocol, kNvmeOpGetLogPage, 0xFFFFFFFF, kHealthLog, data, status, refusal),
            kNvmeDone);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(fake.calls.size(), 2u);
  const NvmeCall& id = fake.calls[0];
  EXPECT_EQ(id.nsid_argument, 1u);
  EXPECT_EQ(id.command.Nsid, 1u);  // the firmware refuses the two apart
  EXPECT_EQ(id.command.Cdw0.Opcode, kNvmeOpIdentify);
  EXPECT_EQ(id.command.Cdw10, 0u);
  EXPECT_EQ(id.command.Flags, kNvmeCdw10Valid);
  EXPECT_EQ(id.length, 4096u);
  EXPECT_EQ(id.queue, kNvmeAdminQueue);
  EXPECT_EQ(id.timeout, 50'000'000u);
  const NvmeCall& log = fake.calls[1];
  EXPECT_EQ(log.nsid_argument, 0xFFFFFFFFu);
  EXPECT_EQ(log.command.Nsid, 0xFFFFFFFFu);
  EXPECT_EQ(log.command.Cdw10, kHealthLog);
  EXPECT_EQ(log.length, 512u);
}

// The whole CDW10 is compared, not just its low byte: 0101h is refused although 01h passes, and so
// is the health log's page number with another length.
TEST(NvmePassThru, OnlyIdentifyAndTheHealthLogArePassed) {
  struct Case {
    uint8_t opcode;
    uint32_t cdw10;
    bool passed;
  } const cases[] = {
      {kNvmeOpIdentify, 0x00, true}, {kNvmeOpIdentify, 0x01, true}, {kNvmeOpIdentify, 0x02, true},
      {kNvmeOpGetLogPage, kHealthLog, true},
      {kNvmeOpIdentify, 0x03, false},          // namespace descriptors: not the program's
      {kNvmeOpIdentify, 0x0101, false},        // a controller ID in CDW10
      {kNvmeOpGetLogPage, 0x007F0001, false},  // the error log
      {kNvmeOpGetLogPage, 0x04000002, false},  // 4100 bytes: more than the buffer holds
      {0x09, 0x07, false},                     // Set Features
      {0x0A, 0x07, false},                     // Get Features: the borrow's filler, not passed
      {0x80, 0x00, false},                     // Format NVM
      {0x10, 0x00, false},                     // Firmware Commit
      {0x14, 0x00, false},                     // Device Self-test
      {0x84, 0x00, false},                     // Sanitize
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "opcode " << int{c.opcode} << " cdw10 " << c.cdw10);
    FakeNvmePassThru fake;
    alignas(4) uint8_t data[4096];
    uint16_t status;
    FirmwareRefusal refusal;
    const NvmeOutcome outcome = SendNvmePassThru(&fake.protocol, c.opcode, 0, c.cdw10, data, status, refusal);
    EXPECT_EQ(fake.calls.size(), c.passed ? 1u : 0u);
    // Refused exactly when not allowed: a command on the list must also not come back as a
    // refusal.
    EXPECT_EQ(outcome == kNvmeRefused, !c.passed);
  }
}

// A device error with a nonzero completion status counts as done, because the controller did
// answer; with a zero status there is no answer to pass on and it becomes a refusal.
TEST(NvmePassThru, AnswersAsTheCoreTakesThem) {
  struct Case {
    const char* what;
    EFI_STATUS status;
    // Bit 16 is the phase tag and the status starts at bit 17. So 00010000h means success, and 02h
    // shifted left by 17 comes back as 02h.
    uint32_t dw3;
    uint32_t transferred;
    NvmeOutcome outcome;
    uint16_t completion_status;
    bool copied;
  } const cases[] = {
      {"success", kEfiSuccess, 0x00010000, 4096, kNvmeDone, 0, true},
      // Invalid field (SCT 0, SC 02h): the core falls back as on the queue.
      {"controller's status", kDeviceError, 0x02u << 17, 4096, kNvmeDone, 0x02, false},
      {"timeout", kTimeout, 0, 4096, kNvmeTimeout, 0, false},
      {"unsupported", kEfiUnsupported, 0, 4096, kNvmeRefused, 0, false},
      {"device error with no status", kDeviceError, 0, 4096, kNvmeRefused, 0, false},
      {"short data", kEfiSuccess, 0, 512, kNvmeRefused, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeNvmePassThru fake;
    fake.answer = [&c](uint32_t, EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET& p) {
      // Written in every case, failures included, so the check of data[0] shows that only a
      // successful full transfer reaches the caller's buffer.
      static_cast<uint8_t*>(p.TransferBuffer)[0] = 0xAB;
      p.NvmeCompletion->DW3 = c.dw3;
      p.TransferLength = c.transferred;
      return c.status;
    };
    alignas(4) uint8_t data[4096] = {};
    uint16_t status = 0xFFFF;
    FirmwareRefusal refusal;
    EXPECT_EQ(SendNvmePassThru(&fake.protocol, kNvmeOpIdentify, 0, 0x01, data, status, refusal), c.outcome);
    // The completion status is checked only here, where the command counts as done.
    if (c.outcome == kNvmeDone) {
      EXPECT_EQ(status, c.completion_status);
    }
    EXPECT_EQ(data[0], c.copied ? 0xAB : 0);
    if (c.outcome == kNvmeRefused) {
      EXPECT_EQ(refusal.efi_status, c.status);
      EXPECT_EQ(refusal.transferred, c.transferred);
      EXPECT_EQ(refusal.expected, 4096u);
    }
  }
}

// DW3 is taken for the controller's word only with a device error. With another EFI status even a
// nonzero DW3 leaves `nvme` false; with a device error it is true even when type and code are both
// zero.
TEST(NvmePassThru, RefusalWithStatusCodesNamesThem) {
  FakeNvmePassThru fake;
  fake.answer = [](uint32_t, EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET& p) {
    p.NvmeCompletion->DW3 = (0x1u << 25 | 0x0Bu << 17);  // SCT 1, SC 0Bh
    return kEfiErrorBit | 2;
  };
  alignas(4) uint8_t data[4096];
  uint16_t status;
  // Shared by both calls, so the second has to overwrite what the first left.
  FirmwareRefusal refusal;
  EXPECT_EQ(SendNvmePassThru(&fake.protocol, kNvmeOpIdentify, 0, 0x01, data, status, refusal), kNvmeRefused);
  EXPECT_FALSE(refusal.nvme);  // not the controller's answer: the protocol refused
  FakeNvmePassThru device;
  device.answer = [](uint32_t, EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET& p) {
    p.NvmeCompletion->DW3 = 0;
    return kDeviceError;
  };
  EXPECT_EQ(SendNvmePassThru(&device.protocol, kNvmeOpIdentify, 0, 0x01, data, status, refusal), kNvmeRefused);
  EXPECT_TRUE(refusal.nvme);
  EXPECT_EQ(refusal.nvme_type, 0);
  EXPECT_EQ(refusal.nvme_code, 0);
}

// ---------------------------------------------------------------- the table

TEST(PassThruTable, IdeDevicesAreFoundByTheirChannelsPortsAndUnit) {
  // Bit 0 of an I/O BAR marks the space and is not part of the address: D001h gives base D000h.
  // The channels' command blocks are in BARs 0 and 2.
  const uint32_t bars[6] = {0xD001, 0xD405, 0xD801, 0xDC05, 0xE001, 0};
  struct Case {
    // Bit 0 puts the first channel in native mode and bit 2 the second. With 81h only the first is
    // native, so port 1 stays at the legacy 170h; with 85h it moves to D800h from BAR 2.
    uint8_t prog_if;
    // For IDE the protocol's port is the channel and its multiplier is the unit on it.
    uint16_t port, multiplier;
    uint16_t io_base;
    uint8_t unit;
  } const cases[] = {
      {0x80, 0, 0, 0x1F0, 0}, {0x80, 0, 1, 0x1F0, 1}, {0x80, 1, 0, 0x170, 0},
      {0x85, 0, 0, 0xD000, 0}, {0x85, 1, 1, 0xD800, 1}, {0x81, 1, 0, 0x170, 0},
  };
  for (const Case& c : cases) {
    const FirmwarePlace p = AtaPlaceOf(0, 1, 1, 0x01, c.prog_if, bars, c.port, c.multiplier);
    EXPECT_EQ(p.io_base, c.io_base);
    EXPECT_EQ(p.unit, c.unit);
  }
  // Subclass 06h is SATA: the BARs are passed but give no I/O base, and the port number is kept as
  // it is.
  const FirmwarePlace sata = AtaPlaceOf(0, 0x1F, 2, 0x06, 0x01, bars, 5, 0xFFFF);
  EXPECT_EQ(sata.io_base, 0);
  EXPECT_EQ(sata.port, 5);
}

TEST(PassThruTable, CoreFindsADriveOnlyWhereTheFirmwarePublishesOne) {
  FakeAtaPassThru ide, ahci, vmd;
  FakeNvmePassThru nvme, hidden;
  InstalledPassThru firmware;
  firmware.AddAta(ide, FirmwarePlace{0, 1, 1, 0x1F0, 0, 0}, 0, 0);
  firmware.AddAta(ahci, FirmwarePlace{0, 0x1F, 2, 0, 2, 0}, 2, 0xFFFF);
  // Behind VMD, in a PCI segment of its own: never the scan's 00:1F.2.
  firmware.AddAta(vmd, FirmwarePlace{0, 0x1F, 2, 0, 3, 0}, 3, 0xFFFF, 1);
  firmware.AddNvme(nvme, 0, 2, 0);
  // The last argument is the PCI segment, so this controller is present but must not be found at
  // 00:03.0.
  firmware.AddNvme(hidden, 0, 3, 0, 1);
  // With bus, device and function all zero, the I/O base and unit are enough to match.
  EXPECT_EQ(FirmwareAtaDrive(FirmwarePlace{0, 0, 0, 0x1F0, 0, 0}), 0);  // a plain run knows no PCI
  // The channel is published but its second unit is not, so the whole place must match and not
  // only the controller.
  EXPECT_EQ(FirmwareAtaDrive(FirmwarePlace{0, 1, 1, 0x1F0, 0, 1}), kNoFirmwareDrive);
  EXPECT_EQ(FirmwareAtaDrive(FirmwarePlace{0, 0, 0, 0x170, 0, 0}), kNoFirmwareDrive);
  EXPECT_EQ(FirmwareAtaDrive(FirmwarePlace{0, 0x1F, 2, 0, 2, 0}), 1);
  // The firmware publishes port 2 of this controller and not port 0.
  EXPECT_EQ(FirmwareAtaDrive(FirmwarePlace{0, 0x1F, 2, 0, 0, 0}), kNoFirmwareDrive);
  EXPECT_EQ(FirmwareAtaDrive(FirmwarePlace{0, 0x1F, 2, 0, 3, 0}), kNoFirmwareDrive);
  // NVMe controllers are numbered apart from the ATA drives, so this is 0 although three ATA
  // entries were added.
  EXPECT_EQ(FirmwareNvmeController(0, 2, 0), 0);
  EXPECT_EQ(FirmwareNvmeController(0, 3, 0), kNoFirmwareDrive);
  // The version register's layout: major number in the upper half, minor in bits 8 to 15, so 1.4.
  EXPECT_EQ(FirmwareNvmeVersion(0), 0x00010400u);
}

// After the scan: the devices of the controllers it does not read. An IDE
// or AHCI function of segment 0 is the scan's; a RAID-mode function's and
// another segment's come back in table order, with what the protocol and
// the PCI I/O gave.
TEST(PassThruTable, DevicesOfControllersTheScanDoesNotReadComeAfterIt) {
  // The table below holds two AHCI ports at 0 and 1, the RAID device at 2, the one in segment 1 at
  // 3 and the IDE device at 4; only 2 and 3 are to be returned.
  FakeAtaPassThru ahci, raid, vmd;
  InstalledPassThru firmware;
  firmware.AddAta(ahci, FirmwarePlace{0, 0x1F, 2, 0, 0, 0}, 0, 0xFFFF);
  firmware.AddAta(ahci, FirmwarePlace{0, 0x1F, 2, 0, 4, 0}, 4, 0xFFFF);
  // The last argument is the class register: class 01h, subclass 04h, interface 00h, and in the
  // low byte the revision, which is not part of any of them.
  firmware.AddAta(raid, FirmwarePlace{0, 0x17, 0, 0, 1, 0}, 1, 0xFFFF, 0, 0x8086, 0x2822, 0x01040001);
  firmware.AddAta(vmd, FirmwarePlace{0, 0x1F, 2, 0, 3, 0}, 3, 2, 1, 0x1022, 0x7901, 0x01060100);
  FakeAtaPassThru ide;
  firmware.AddAta(ide, FirmwarePlace{0, 1, 1, 0x1F0, 0, 0}, 0, 0, 0, 0x8086, 0x7010, 0x01018000);
  PciFunction f;
  uint16_t port[2];
  EXPECT_EQ(FirmwareAtaDrive(FirmwarePlace{0, 0x1F, 2, 0, 3, 0}), kNoFirmwareDrive);  // segment 1 is not the scan's
  // The search includes the start index and returns the first match at or after it, so a caller
  // goes on from the result plus one.
  ASSERT_EQ(FirmwareUnaskedAta(0, f, port), 2);
  // Bus, device and function checked as one number: device 17h, function 0 gives B8h.
  EXPECT_EQ(f.bus * 0x100 + f.device * 8 + f.function, 0x17 * 8);
  EXPECT_EQ(f.vendor_id, 0x8086);
  EXPECT_EQ(f.device_id, 0x2822);
  EXPECT_EQ(f.class_code, 0x01);
  EXPECT_EQ(f.subclass, 0x04);
  EXPECT_EQ(f.prog_if, 0x00);
  EXPECT_EQ(f.bars[5], 0u);
  EXPECT_EQ(port[0], 1);
  EXPECT_EQ(port[1], 0xFFFF);
  // Starting at a matching entry returns that same entry, with the function and port pair filled
  // in anew.
  ASSERT_EQ(FirmwareUnaskedAta(3, f, port), 3);
  EXPECT_EQ(f.device_id, 0x7901);
  EXPECT_EQ(f.subclass, 0x06);
  EXPECT_EQ(f.prog_if, 0x01);
  EXPECT_EQ(port[0], 3);
  // A real multiplier port comes back as given, unlike the FFFFh above, which stands for a drive
  // with no multiplier.
  EXPECT_EQ(port[1], 2);
  // Entry 4 is an IDE function of segment 0, which the scan reads itself, so the search runs off
  // the end of the table.
  EXPECT_EQ(FirmwareUnaskedAta(4, f, port), kNoFirmwareDrive);
}

}  // namespace
