// The simulated drive's firmware on its own, without a channel: what each
// command answers when the registers arrive all at once, as a SATA port
// would hand them over.
#include <gtest/gtest.h>

#include "sim/ide/ata_drive.h"
#include "sim/ide/identify_block.h"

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

}  // namespace
