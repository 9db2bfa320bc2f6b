// The simulated drive's firmware on its own, without a channel: what each
// command answers when the registers arrive all at once, as a SATA port
// would hand them over.
#include <gtest/gtest.h>

#include "sim/ide/ata_drive.h"
#include "sim/ide/identify_block.h"
#include "sim/ide/smart_sectors.h"

namespace {

TaskFileRegisters Written(uint8_t command) {
  return TaskFileRegisters{.features = 0x00, .sector_count = 0x12, .lba_low = 0x34, .lba_mid = 0x56,
                           .lba_high = 0x78, .device = 0xA0, .command = command};
}

TEST(SimDriveCommands, DiskAnswersIdentifyDeviceWithItsBlockAfterItsBusyTime) {
  DriveConfig config = ExampleDrive();
  config.identify_busy = Milliseconds(3);
  const AtaDrive drive(config);
  const DriveResponse r = drive.Execute(Written(kCommandIdentify));
  EXPECT_EQ(r.busy, Milliseconds(3));
  EXPECT_EQ(r.registers.status, kStatusDrdy | kStatusDsc);
  EXPECT_EQ(r.registers.error, 0);
  EXPECT_EQ(r.registers.lba_mid, 0x56) << "IDENTIFY DEVICE leaves the registers as written";
  ASSERT_TRUE(r.data_in);
  EXPECT_EQ(r.sector, config.identify);
}

TEST(SimDriveCommands, PacketDeviceRefusesIdentifyDeviceWithItsSignature) {
  DriveConfig config = ExampleDrive();
  config.packet = true;
  const DriveResponse r = AtaDrive(config).Execute(Written(kCommandIdentify));
  EXPECT_EQ(r.busy, 0);
  EXPECT_FALSE(r.data_in);
  EXPECT_EQ(r.registers.status, kStatusDrdy | kStatusErr);
  EXPECT_EQ(r.registers.error, kErrorAbort);
  EXPECT_EQ(r.registers.lba_mid, kSignaturePacketLow);
  EXPECT_EQ(r.registers.lba_high, kSignaturePacketHigh);
  EXPECT_TRUE(AtaDrive(config).Execute(Written(kCommandIdentifyPacket)).data_in);
}

TEST(SimDriveCommands, UnknownCommandsAndTheOtherKindsIdentifyAreAborted) {
  const AtaDrive disk(ExampleDrive());
  for (const uint8_t code : {uint8_t{0x20}, uint8_t{0x30}, uint8_t{0xFF}, kCommandIdentifyPacket}) {
    const DriveResponse r = disk.Execute(Written(code));
    EXPECT_EQ(r.registers.status, kStatusDrdy | kStatusDsc | kStatusErr) << int{code};
    EXPECT_EQ(r.registers.error, kErrorAbort) << int{code};
    EXPECT_EQ(r.registers.lba_high, 0x78) << int{code};
    EXPECT_FALSE(r.data_in) << int{code};
    EXPECT_EQ(r.busy, 0) << int{code};
  }
}

TEST(SimDriveCommands, ResetLeavesSignatureAndDiagnosticCode) {
  DriveConfig config = ExampleDrive();
  EXPECT_EQ(AtaDrive(config).AfterReset().error, kDiagnosticOk);
  config.faults.error_before_identify = 0x21;
  config.packet = true;
  const ResultRegisters r = AtaDrive(config).AfterReset();
  EXPECT_EQ(r.status, kStatusDrdy | kStatusDsc | kStatusErr);
  EXPECT_EQ(r.error, 0x21);
  EXPECT_EQ(r.sector_count, 0x01);
  EXPECT_EQ(r.lba_low, 0x01);
  EXPECT_EQ(r.lba_mid, kSignaturePacketLow);
  EXPECT_EQ(r.lba_high, kSignaturePacketHigh);
}

// READ NATIVE MAX ADDRESS answers in LBA form only, cut to 28 bits, the
// head bits in the device register; the EXT form whole, bits 24-47 as the
// registers' previous contents. Without a native maximum both are refused.
TEST(SimDriveCommands, NativeMaximumInBothForms) {
  DriveConfig config = ExampleDrive();
  config.native_max = 0x12'3456'789A;
  const AtaDrive drive(config);
  TaskFileRegisters lba = Written(kCommandReadNativeMax);
  lba.device = 0xE0;
  const DriveResponse r28 = drive.Execute(lba);
  EXPECT_EQ(r28.registers.status, kStatusDrdy | kStatusDsc);
  EXPECT_EQ(r28.registers.lba_low, 0xFF);
  EXPECT_EQ(r28.registers.lba_mid, 0xFF);
  EXPECT_EQ(r28.registers.lba_high, 0xFF);
  EXPECT_EQ(r28.registers.device, 0xEF) << "0FFFFFFFh: the largest 28-bit address";
  lba.command = kCommandReadNativeMaxExt;
  const DriveResponse r48 = drive.Execute(lba);
  EXPECT_EQ(r48.registers.lba_low, 0x9A);
  EXPECT_EQ(r48.registers.lba_mid, 0x78);
  EXPECT_EQ(r48.registers.lba_high, 0x56);
  EXPECT_EQ(r48.registers.hob_lba_low, 0x34);
  EXPECT_EQ(r48.registers.hob_lba_mid, 0x12);
  EXPECT_EQ(r48.registers.hob_lba_high, 0x00);
  EXPECT_FALSE(r48.data_in);
  // CHS form (no LBA bit), or no native maximum: ABRT.
  EXPECT_EQ(drive.Execute(Written(kCommandReadNativeMax)).registers.error, kErrorAbort);
  EXPECT_EQ(AtaDrive(ExampleDrive()).Execute(lba).registers.error, kErrorAbort);
}

TEST(SimDriveCommands, OverlayGivesOnlyItsIdentifyAndLogsOnlyOneSector) {
  DriveConfig config = ExampleDrive();
  DriveSector overlay{};
  overlay[0] = 0x0002;
  config.configuration_overlay = overlay;
  config.smart = SmartConfig{};
  config.smart->self_test_log = overlay;
  const AtaDrive drive(config);
  TaskFileRegisters dco = Written(kCommandConfigurationOverlay);
  dco.features = kOverlayIdentify;
  const DriveResponse r = drive.Execute(dco);
  ASSERT_TRUE(r.data_in);
  EXPECT_EQ(r.sector, overlay);
  for (const uint8_t changes : {0xC0, 0xC1, 0xC3}) {  // RESTORE, FREEZE LOCK, SET
    dco.features = changes;
    EXPECT_EQ(drive.Execute(dco).registers.error, kErrorAbort) << int{changes};
  }
  TaskFileRegisters log{.features = kSmartReadLog, .sector_count = 1, .lba_low = kLogSelfTest,
                        .lba_mid = kSmartKeyMid, .lba_high = kSmartKeyHigh, .device = 0xA0,
                        .command = kCommandSmart};
  EXPECT_TRUE(drive.Execute(log).data_in);
  log.sector_count = 2;
  EXPECT_EQ(drive.Execute(log).registers.error, kErrorAbort) << "more than one sector";
  log.sector_count = 1;
  log.lba_low = kLogSummaryError;
  EXPECT_EQ(drive.Execute(log).registers.error, kErrorAbort) << "a log the drive does not keep";
}

}  // namespace
