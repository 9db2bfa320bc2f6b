// SMART on the simulated disk, through the task-file ports: the three
// reads with their key, the verdict worked out from the drive's own
// sectors, and every refusal a real drive makes.
#include <gtest/gtest.h>

#include <vector>

#include "sim/ide/identify_block.h"
#include "sim/ide/smart_sectors.h"
#include "sim/machine/machine.h"

namespace {

constexpr uint8_t kReady = kStatusDrdy | kStatusDsc;

const SmartAttributeEntry kHealthy[] = {
    {.id = 5, .value = 100, .worst = 100, .threshold = 36, .raw = 0},
    {.id = 194, .value = 64, .worst = 50, .threshold = 0, .raw = 36},
};

MachineConfig WithMaster(const DriveConfig& master) {
  MachineConfig c;
  c.master = master;
  return c;
}

DriveConfig SmartDisk(std::span<const SmartAttributeEntry> attributes) {
  DriveConfig d = ExampleDrive();
  d.rpm = 0;
  d.smart = SmartConfig{.data = BuildSmartData(attributes),
                        .thresholds = BuildSmartThresholds(attributes),
                        .enabled = true,
                        .abort = false,
                                .error_log = std::nullopt,
                                .self_test_log = std::nullopt};
  return d;
}

struct Answer {
  uint8_t status;
  uint8_t error;
  uint8_t lba_mid;
  uint8_t lba_high;
  std::vector<uint16_t> words;
};

// Writes a SMART command's registers as a host does, lets the drive work,
// then reads the result registers and whatever DRQ offers.
Answer SendSmart(Machine& m, uint8_t features, uint8_t mid = kSmartKeyMid, uint8_t high = kSmartKeyHigh,
                 uint8_t command = kCommandSmart) {
  m.OutByte(kPortAtaDriveHead, 0xA0);
  m.OutByte(kPortAtaError, features);  // the features register
  m.OutByte(kPortAtaCylinderLow, mid);
  m.OutByte(kPortAtaCylinderHigh, high);
  m.OutByte(kPortAtaCommand, command);
  m.Idle(Milliseconds(5));
  Answer a{m.InByte(kPortAtaStatus), m.InByte(kPortAtaError), m.InByte(kPortAtaCylinderLow),
           m.InByte(kPortAtaCylinderHigh), {}};
  while ((m.InByte(kPortAtaStatus) & kStatusDrq) != 0 && a.words.size() < 300) {
    a.words.push_back(m.InWord(kPortAtaData));
  }
  return a;
}

TEST(SimSmart, ReadDataAndThresholdsDeliverTheSectorsOfTheMachineFile) {
  const DriveConfig d = SmartDisk(kHealthy);
  Machine m(WithMaster(d));
  const Answer data = SendSmart(m, kSmartReadData);
  EXPECT_EQ(data.status, kReady | kStatusDrq);
  EXPECT_EQ(data.lba_mid, kSmartKeyMid);
  ASSERT_EQ(data.words.size(), 256u);
  EXPECT_TRUE(std::equal(data.words.begin(), data.words.end(), d.smart->data.begin()));
  EXPECT_EQ(m.InByte(kPortAtaStatus), kReady);
  const Answer thresholds = SendSmart(m, kSmartReadThresholds);
  ASSERT_EQ(thresholds.words.size(), 256u);
  EXPECT_TRUE(std::equal(thresholds.words.begin(), thresholds.words.end(), d.smart->thresholds.begin()));
}

TEST(SimSmart, ReturnStatusAnswersFromTheValuesAndTheirThresholds) {
  struct Case {
    const char* name;
    std::vector<SmartAttributeEntry> attributes;
    uint8_t mid, high;
  };
  const Case cases[] = {
      {"all above", {kHealthy[0], kHealthy[1]}, 0x4F, 0xC2},
      {"one at its threshold", {{.id = 5, .value = 36, .worst = 36, .threshold = 36, .raw = 900}}, 0xF4, 0x2C},
      {"one below", {{.id = 1, .value = 3, .worst = 3, .threshold = 6, .raw = 0}}, 0xF4, 0x2C},
      {"zero threshold never fails", {{.id = 9, .value = 0, .worst = 0, .threshold = 0, .raw = 1}}, 0x4F, 0xC2},
      {"only the worst value below", {{.id = 5, .value = 90, .worst = 20, .threshold = 36, .raw = 0}}, 0x4F,
       0xC2},
      // Flag bit 0 clear: a life-span attribute, worn out is not failing.
      {"life-span at its threshold",
       {{.id = 193, .value = 20, .worst = 20, .threshold = 20, .raw = 600000, .flags = 0x0032}}, 0x4F, 0xC2},
      {"life-span below, pre-failure at",
       {{.id = 9, .value = 1, .worst = 1, .threshold = 10, .raw = 0, .flags = 0x0032},
        {.id = 5, .value = 36, .worst = 36, .threshold = 36, .raw = 0, .flags = 0x0033}},
       0xF4, 0x2C},
  };
  for (const Case& c : cases) {
    Machine m(WithMaster(SmartDisk(c.attributes)));
    const Answer a = SendSmart(m, kSmartReturnStatus);
    EXPECT_EQ(a.status, kReady) << c.name;
    EXPECT_EQ(a.lba_mid, c.mid) << c.name;
    EXPECT_EQ(a.lba_high, c.high) << c.name;
    EXPECT_TRUE(a.words.empty()) << c.name;
  }
}

TEST(SimSmart, ThresholdsAreMatchedByIdNotByPosition) {
  DriveConfig d = SmartDisk(kHealthy);
  const SmartAttributeEntry failing[] = {{.id = 194, .value = 64, .worst = 64, .threshold = 70, .raw = 0},
                                         {.id = 5, .value = 100, .worst = 100, .threshold = 36, .raw = 0}};
  d.smart->thresholds = BuildSmartThresholds(failing);  // 194 first, with a threshold above its value
  Machine m(WithMaster(d));
  EXPECT_EQ(SendSmart(m, kSmartReturnStatus).lba_mid, kSmartExceededMid);
}

TEST(SimSmart, RefusedWithAbortWhenItShouldBe) {
  struct Case {
    const char* name;
    void (*set)(DriveConfig&);
    uint8_t features, mid, high;
  };
  const Case cases[] = {
      {"wrong key", [](DriveConfig&) {}, kSmartReadData, 0x00, 0x00},
      {"half the key", [](DriveConfig&) {}, kSmartReturnStatus, kSmartKeyMid, 0x00},
      {"enable operations", [](DriveConfig&) {}, 0xD8, kSmartKeyMid, kSmartKeyHigh},
      {"execute a self-test", [](DriveConfig&) {}, 0xD4, kSmartKeyMid, kSmartKeyHigh},
      {"disabled", [](DriveConfig& d) { d.smart->enabled = false; }, kSmartReadData, kSmartKeyMid,
       kSmartKeyHigh},
      {"abort", [](DriveConfig& d) { d.smart->abort = true; }, kSmartReturnStatus, kSmartKeyMid,
       kSmartKeyHigh},
      {"no SMART in the identify data",
       [](DriveConfig& d) {
         d.smart.reset();
         d.identify[82] = 0x4000;
         d.identify[85] = 0x4000;
       },
       kSmartReadData, kSmartKeyMid, kSmartKeyHigh},
      {"a packet device",
       [](DriveConfig& d) {
         d.smart.reset();
         d.packet = true;
       },
       kSmartReadData, kSmartKeyMid, kSmartKeyHigh},
  };
  for (const Case& c : cases) {
    DriveConfig d = SmartDisk(kHealthy);
    c.set(d);
    Machine m(WithMaster(d));
    const Answer a = SendSmart(m, c.features, c.mid, c.high);
    EXPECT_EQ(a.status & kStatusErr, kStatusErr) << c.name;
    EXPECT_EQ(a.error, kErrorAbort) << c.name;
    EXPECT_TRUE(a.words.empty()) << c.name;
  }
}

TEST(SimSmart, IdentifyDataShowsSmartAsTheMachineFileSetsIt) {
  DriveConfig d = SmartDisk(kHealthy);
  d.identify[82] = 0x4000;
  d.identify[85] = 0x4001;
  d.identify[255] = 0x00A5;  // signature with a checksum to be made right
  for (const bool enabled : {true, false}) {
    d.smart->enabled = enabled;
    const AtaDrive drive(d);
    const DriveResponse r = drive.Execute(TaskFileRegisters{.device = 0xA0, .command = kCommandIdentify});
    EXPECT_EQ(r.sector[82], 0x4001);
    EXPECT_EQ(r.sector[85], enabled ? 0x4001 : 0x4000);
    uint8_t sum = 0;
    for (const uint16_t w : r.sector) sum = static_cast<uint8_t>(sum + (w & 0xFF) + (w >> 8));
    EXPECT_EQ(sum, 0) << "the identify checksum still holds";
  }
}

TEST(SimSmart, WithoutSmartSettingsAnEnabledDriveAnswersEmptySectorsAndPasses) {
  DriveConfig d = ExampleDrive();
  d.identify[82] = 0x0001;
  d.identify[85] = 0x0001;
  Machine m(WithMaster(d));
  const Answer data = SendSmart(m, kSmartReadData);
  ASSERT_EQ(data.words.size(), 256u);
  EXPECT_TRUE(std::equal(data.words.begin(), data.words.end(), EmptySmartSector().begin()));
  EXPECT_EQ(SendSmart(m, kSmartReturnStatus).lba_high, kSmartKeyHigh);
}

TEST(SimSmart, BuiltSectorsSumToZero) {
  for (const DriveSector& s : {BuildSmartData(kHealthy, 0x82, 0x47), BuildSmartThresholds(kHealthy),
                               EmptySmartSector()}) {
    uint8_t sum = 0;
    for (const uint16_t w : s) sum = static_cast<uint8_t>(sum + (w & 0xFF) + (w >> 8));
    EXPECT_EQ(sum, 0);
  }
  const DriveSector data = BuildSmartData(kHealthy, 0x82, 0x47);
  EXPECT_EQ(data[181], 0x4782) << "bytes 362 and 363";
  EXPECT_EQ(data[1] & 0xFF, 5) << "the first ID at byte 2";
}

}  // namespace
