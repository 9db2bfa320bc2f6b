// The ATA channels of the simulated PC, through their ports: reset,
// drive select, IDENTIFY DEVICE and IDENTIFY PACKET DEVICE, signatures,
// missing drives and controllers, faults.
#include <gtest/gtest.h>

#include <vector>

#include "hw/ata.h"
#include "hw/timer.h"
#include "platform/sim/sim_platform.h"
#include "sim/ide/identify_block.h"
#include "sim/machine/machine.h"

namespace {

constexpr uint8_t kReady = kStatusDrdy | kStatusDsc;  // 0x50
constexpr uint16_t kPortSectorCount = 0x1F2;

// A drive with no index pulses, so that status values compare whole.
DriveConfig QuietDrive() {
  DriveConfig d = ExampleDrive();
  d.rpm = 0;
  return d;
}

MachineConfig WithMaster(const DriveConfig& master) {
  MachineConfig c;
  c.master = master;
  return c;
}

class SimAta : public ::testing::Test {
 protected:
  // Each test starts with the timer's last reading cleared, as the program
  // does: one left by a test that ran longer would look like a missed tick.
  void SetUp() override { PreviousStamp = TickStamp{0, 0, 0}; }

  static uint8_t Status(Machine& m) { return m.InByte(kPortAtaStatus); }

  static void Reset(Machine& m) {
    m.OutByte(kPortAtaControl, kControlSrst);
    m.Idle(Milliseconds(8));
    m.OutByte(kPortAtaControl, 0x00);
  }

  // Reset, let the reset finish, select, send IDENTIFY and let it be prepared.
  static void ResetSelectIdentify(Machine& m, uint8_t select) {
    Reset(m);
    m.Idle(Milliseconds(50));
    m.OutByte(kPortAtaDriveHead, select);
    m.OutByte(kPortAtaCommand, kCommandIdentify);
    m.Idle(Milliseconds(50));
  }

  // Reads data words while DRQ shows, as many as offered (at most 300).
  static std::vector<uint16_t> Transfer(Machine& m) {
    std::vector<uint16_t> words;
    while ((Status(m) & kStatusDrq) != 0 && words.size() < 300) words.push_back(m.InWord(kPortAtaData));
    return words;
  }
};

TEST_F(SimAta, ResetKeepsBothDrivesBusyUntilTheirResetTimeAfterRelease) {
  MachineConfig c = WithMaster(QuietDrive());
  c.master->reset_busy = Milliseconds(20);
  c.slave = QuietDrive();
  c.slave->reset_busy = Milliseconds(3);
  Machine m(c);
  EXPECT_EQ(Status(m), kReady);
  m.OutByte(kPortAtaControl, kControlSrst);
  EXPECT_EQ(Status(m), kStatusBsy);
  m.Idle(Milliseconds(100));
  EXPECT_EQ(Status(m), kStatusBsy) << "busy for as long as SRST is held";
  m.OutByte(kPortAtaControl, 0x00);
  const SimTime released = m.Now();
  m.Idle(Milliseconds(20) - m.config().costs.port_read - 1);
  EXPECT_EQ(Status(m), kStatusBsy);  // read at released + 20 ms - 1 unit
  EXPECT_EQ(Status(m), kReady);
  EXPECT_EQ(m.InByte(kPortAtaError), kDiagnosticOk);
  // The slave's shorter reset ran alongside.
  m.OutByte(kPortAtaDriveHead, 0xB0);
  EXPECT_EQ(Status(m), kReady);
  EXPECT_GT(m.Now(), released);
}

TEST_F(SimAta, SoftResetSelectsTheMaster) {
  MachineConfig c = WithMaster(QuietDrive());
  c.slave = QuietDrive();
  Machine m(c);
  m.OutByte(kPortAtaDriveHead, 0xB0);
  EXPECT_EQ(m.primary().SelectedDrive(), 1u);
  Reset(m);
  EXPECT_EQ(m.primary().SelectedDrive(), 0u);
}

// QEMU's reset: the slave stays selected, and until the reset is over a
// select is lost, an absent slave reading 00h meanwhile as if idle.
TEST_F(SimAta, ResetThatKeepsTheSelectDropsWritesUntilItIsOver) {
  MachineConfig c = WithMaster(QuietDrive());
  c.master->reset_busy = Milliseconds(100);
  c.reset_keeps_select = true;
  Machine m(c);
  m.OutByte(kPortAtaDriveHead, 0xB0);
  Reset(m);
  EXPECT_EQ(m.primary().SelectedDrive(), 1u);
  EXPECT_EQ(Status(m), 0x00);  // the absent slave, not the master's BSY
  m.OutByte(kPortAtaDriveHead, 0xA0);
  m.OutByte(kPortSectorCount, 0x55);
  EXPECT_EQ(m.primary().SelectedDrive(), 1u) << "select lost during the reset";
  m.Idle(Milliseconds(100));
  m.OutByte(kPortAtaDriveHead, 0xA0);
  EXPECT_EQ(m.primary().SelectedDrive(), 0u);
  EXPECT_EQ(Status(m), kReady);
  EXPECT_EQ(m.InByte(kPortSectorCount), 0x01) << "the signature, not the lost 55h";
  // The master selected before the reset shows its BSY through it.
  Reset(m);
  EXPECT_EQ(Status(m), kStatusBsy);
}

// However the channel resets, and whichever drive was selected last, the
// program leaves the master selected and through its reset: a BIOS that
// then sends its read to the master without waiting finds it ready.
TEST_F(SimAta, LeaveChannelEndsWithTheMasterSelectedAndReady) {
  const struct {
    bool keeps_select;
    bool slave_present;
    uint8_t last_select;
    SimTime reset_busy;
  } cases[] = {
      {false, false, 0xB0, Milliseconds(5)},   {false, true, 0xB0, Milliseconds(5)},
      {false, false, 0xA0, Milliseconds(5)},   {true, false, 0xB0, Milliseconds(5)},
      {true, false, 0xB0, Milliseconds(300)},  {true, true, 0xB0, Milliseconds(300)},
      {true, false, 0xA0, Milliseconds(300)},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "keeps select " << k.keeps_select << ", slave " << k.slave_present
                                    << ", last select " << std::hex << int{k.last_select} << ", reset "
                                    << std::dec << k.reset_busy / Milliseconds(1) << " ms");
    MachineConfig c = WithMaster(QuietDrive());
    c.master->reset_busy = k.reset_busy;
    if (k.slave_present) c.slave = QuietDrive();
    c.reset_keeps_select = k.keeps_select;
    Machine m(c);
    InstalledMachine installed(m);
    TimerInit();
    m.OutByte(kPortAtaDriveHead, k.last_select);
    LeaveChannel(FixedChannel(kChannelPrimary));
    EXPECT_EQ(m.primary().SelectedDrive(), 0u);
    EXPECT_EQ(Status(m), kReady);
  }
}

TEST_F(SimAta, IdentifyIsBusyThenOffersExactly256Words) {
  DriveConfig d = QuietDrive();
  d.identify_busy = Milliseconds(2);
  Machine m(WithMaster(d));
  Reset(m);
  m.Idle(Milliseconds(50));
  m.OutByte(kPortAtaDriveHead, 0xA0);
  m.OutByte(kPortAtaCommand, kCommandIdentify);
  EXPECT_EQ(Status(m), kStatusBsy);
  m.Idle(Milliseconds(2));
  EXPECT_EQ(Status(m), kReady | kStatusDrq);
  const std::vector<uint16_t> words = Transfer(m);
  ASSERT_EQ(words.size(), 256u);
  EXPECT_TRUE(std::equal(words.begin(), words.end(), d.identify.begin()));
  EXPECT_EQ(Status(m), kReady);
  EXPECT_EQ(m.WordReads(kPortAtaData), 256u);
}

TEST_F(SimAta, OtherCommandsAreAborted) {
  Machine m(WithMaster(QuietDrive()));
  m.OutByte(kPortAtaCommand, 0x20);  // READ SECTORS: not this drive's business
  EXPECT_EQ(Status(m), kReady | kStatusErr);
  EXPECT_EQ(m.InByte(kPortAtaError), kErrorAbort);
  // A following IDENTIFY clears the error.
  m.OutByte(kPortAtaCommand, kCommandIdentify);
  m.Idle(Milliseconds(5));
  EXPECT_EQ(Status(m), kReady | kStatusDrq);
  EXPECT_EQ(m.InByte(kPortAtaError), 0);
}

TEST_F(SimAta, CommandsWrittenWhileBusyAreIgnored) {
  Machine m(WithMaster(QuietDrive()));
  m.OutByte(kPortAtaControl, kControlSrst);
  m.OutByte(kPortAtaCommand, kCommandIdentify);
  m.OutByte(kPortAtaControl, 0x00);
  m.Idle(Milliseconds(50));
  EXPECT_EQ(Status(m), kReady) << "no IDENTIFY pending, no DRQ";
}

TEST_F(SimAta, AbsentSlaveBesideAMasterReadsZeroAndIgnoresCommands) {
  Machine m(WithMaster(QuietDrive()));
  ResetSelectIdentify(m, 0xB0);
  EXPECT_EQ(Status(m), 0x00);
  EXPECT_EQ(m.InByte(kPortAtaError), 0x00);
  EXPECT_EQ(m.InByte(kPortAtaControl), 0x00);  // alternate status
  EXPECT_EQ(m.InWord(kPortAtaData), 0x0000);
  // The master did not take the slave's command.
  m.OutByte(kPortAtaDriveHead, 0xA0);
  EXPECT_EQ(Status(m), kReady);
}

TEST_F(SimAta, AbsentMasterBesideASlaveReadsZero) {
  MachineConfig c;
  c.slave = QuietDrive();
  Machine m(c);
  ResetSelectIdentify(m, 0xA0);
  EXPECT_EQ(Status(m), 0x00);
  m.OutByte(kPortAtaDriveHead, 0xB0);
  EXPECT_EQ(Status(m), kReady);
}

TEST_F(SimAta, NoControllerFloatsHighAndIgnoresWrites) {
  MachineConfig c = WithMaster(QuietDrive());
  c.controller = false;
  Machine m(c);
  ResetSelectIdentify(m, 0xA0);
  for (uint16_t port = 0x1F0; port <= 0x1F7; ++port) EXPECT_EQ(m.InByte(port), 0xFF) << port;
  EXPECT_EQ(m.InByte(kPortAtaControl), 0xFF);
  EXPECT_EQ(m.InWord(kPortAtaData), 0xFFFF);
}

TEST_F(SimAta, ControllerWithoutDrivesReadsZero) {
  Machine m(MachineConfig{});
  ResetSelectIdentify(m, 0xA0);
  for (uint16_t port = 0x1F0; port <= 0x1F7; ++port) EXPECT_EQ(m.InByte(port), 0x00) << port;
  EXPECT_EQ(m.InWord(kPortAtaData), 0x0000);
}

TEST_F(SimAta, StatusAnswersForTheSelectedDrive) {
  MachineConfig c = WithMaster(QuietDrive());
  c.slave = QuietDrive();
  c.slave->faults.error_before_identify = 0x10;
  Machine m(c);
  Reset(m);
  m.Idle(Milliseconds(50));
  m.OutByte(kPortAtaDriveHead, 0xB0);
  EXPECT_EQ(Status(m), kReady | kStatusErr);
  EXPECT_EQ(m.InByte(kPortAtaError), 0x10);
  m.OutByte(kPortAtaDriveHead, 0xA0);
  EXPECT_EQ(Status(m), kReady);
  EXPECT_EQ(m.InByte(kPortAtaError), kDiagnosticOk);
}

// What each fault leaves in the registers after reset, select and
// IDENTIFY, and how many words the transfer offers.
struct FaultCase {
  const char* name;
  void (*set)(DriveFaults&);
  uint8_t status;     // after IDENTIFY had time to finish
  uint8_t error;      // the error register at that point
  size_t words;       // words offered while DRQ shows (at most 300 read)
  uint8_t status_after;  // once the transfer has stopped
};

class SimAtaFault : public SimAta, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SimAtaFault, RegistersAndTransfer) {
  const FaultCase& fc = GetParam();
  DriveConfig d = QuietDrive();
  fc.set(d.faults);
  Machine m(WithMaster(d));
  ResetSelectIdentify(m, 0xA0);
  EXPECT_EQ(Status(m), fc.status);
  EXPECT_EQ(m.InByte(kPortAtaError), fc.error);
  EXPECT_EQ(Transfer(m).size(), fc.words);
  EXPECT_EQ(Status(m), fc.status_after);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SimAtaFault,
    ::testing::Values(
        FaultCase{"none", [](DriveFaults&) {}, kReady | kStatusDrq, 0, 256, kReady},
        FaultCase{"busy_stuck", [](DriveFaults& f) { f.busy_stuck = true; }, kStatusBsy, kDiagnosticOk, 0,
                  kStatusBsy},
        // ERR after the reset does not stop the drive from identifying.
        FaultCase{"error_before_4", [](DriveFaults& f) { f.error_before_identify = 4; },
                  kReady | kStatusDrq, 0, 256, kReady},
        FaultCase{"error_during_4", [](DriveFaults& f) { f.error_during_identify = 4; },
                  kReady | kStatusErr, 4, 0, kReady | kStatusErr},
        FaultCase{"error_during_0", [](DriveFaults& f) { f.error_during_identify = 0; },
                  kReady | kStatusErr, 0, 0, kReady | kStatusErr},
        FaultCase{"drq_never", [](DriveFaults& f) { f.drq_never = true; }, kReady, 0, 0, kReady},
        FaultCase{"drq_drop_after_100", [](DriveFaults& f) { f.drq_drop_after = 100; },
                  kReady | kStatusDrq, 0, 100, kReady},
        FaultCase{"drq_stuck", [](DriveFaults& f) { f.drq_stuck = true; }, kReady | kStatusDrq, 0, 300,
                  kReady | kStatusDrq}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(SimAta, ErrorBeforeIdentifyShowsAfterEveryResetWithItsCode) {
  for (const uint8_t code : {uint8_t{0}, uint8_t{4}, uint8_t{255}}) {
    DriveConfig d = QuietDrive();
    d.faults.error_before_identify = code;
    Machine m(WithMaster(d));
    Reset(m);
    m.Idle(Milliseconds(50));
    m.OutByte(kPortAtaDriveHead, 0xA0);
    EXPECT_EQ(Status(m), kReady | kStatusErr) << int{code};
    EXPECT_EQ(m.InByte(kPortAtaError), code);
  }
}

TEST_F(SimAta, DrqStuckKeepsOfferingZeroWordsPastTheBlock) {
  DriveConfig d = QuietDrive();
  d.faults.drq_stuck = true;
  Machine m(WithMaster(d));
  ResetSelectIdentify(m, 0xA0);
  const std::vector<uint16_t> words = Transfer(m);
  ASSERT_EQ(words.size(), 300u);
  EXPECT_EQ(words[255], d.identify[255]);
  EXPECT_EQ(words[0], 0x045A);
  EXPECT_EQ(words[256], 0x0000);
}

TEST_F(SimAta, IndexFaultsOverrideTheSpindle) {
  for (const IndexFault fault : {IndexFault::kStuckSet, IndexFault::kStuckClear}) {
    DriveConfig d = ExampleDrive();  // 5400 rpm
    d.faults.index = fault;
    Machine m(WithMaster(d));
    int set = 0;
    for (int i = 0; i < 30000; ++i) set += (Status(m) & kStatusIdx) != 0;  // 30 ms
    EXPECT_EQ(set, fault == IndexFault::kStuckSet ? 30000 : 0);
  }
}

// The program's primitives on the simulated channel: the waits are bounded
// and the reads are counted.
TEST_F(SimAta, WaitNotBusyOnADriveStuckBusyGivesUpAfter1000Delays) {
  DriveConfig d = QuietDrive();
  d.faults.busy_stuck = true;
  Machine m(WithMaster(d));
  InstalledMachine installed(m);
  TimerInit();
  m.OutByte(kPortAtaControl, kControlSrst);
  const SimTime start = m.Now();
  WaitNotBusy(FixedChannel(kChannelPrimary));
  EXPECT_EQ(m.ByteReads(kPortAtaStatus), 1001u);
  const double seconds = static_cast<double>(m.Now() - start) / kSimUnitsPerSecond;
  EXPECT_GT(seconds, 8.38);
  EXPECT_LT(seconds, 8.40);
}

TEST_F(SimAta, IdentifyDriveReadsOnlyWhatDrqOffers) {
  DriveConfig d = QuietDrive();
  d.faults.drq_drop_after = 100;
  Machine m(WithMaster(d));
  InstalledMachine installed(m);
  TimerInit();
  EXPECT_EQ(IdentifyDrive(FixedChannel(kChannelPrimary), 0, IdentifyBuffer).outcome, kIdentified);
  EXPECT_EQ(m.WordReads(kPortAtaData), 100u);
  EXPECT_EQ(IdentifyBuffer.words[99], d.identify[99]);
  EXPECT_EQ(IdentifyBuffer.words[100], 0);
  // The reset's wait (busy, one delay, ready), the select's (ready), the
  // error check, IssueCommand's wait (busy, one delay, ready), the error
  // check, 101 reads in the loop and the error check after it.
  EXPECT_EQ(m.ByteReads(kPortAtaStatus), 2u + 1u + 1u + 2u + 1u + 101u + 1u);
}

// The secondary channel decodes 0x170-0x177 and 0x376 and nothing else; a
// reset there leaves the primary's drive alone.
TEST_F(SimAta, SecondaryChannelDecodesItsOwnPorts) {
  MachineConfig c = WithMaster(QuietDrive());
  c.master->reset_busy = Milliseconds(20);
  c.secondary = ChannelConfig{};
  c.secondary->slave = QuietDrive();
  Machine m(c);
  m.OutByte(kPortAta2Control, kControlSrst);
  EXPECT_EQ(m.InByte(0x177), 0x00) << "the secondary master is absent; its partner resets";
  EXPECT_EQ(Status(m), kReady) << "the primary saw no reset";
  m.OutByte(kPortAta2Control, 0x00);
  m.OutByte(0x176, 0xB0);
  m.Idle(Milliseconds(50));
  EXPECT_EQ(m.InByte(0x177), kReady);
  EXPECT_EQ(m.InByte(0x376), kReady);  // alternate status
  m.OutByte(0x177, kCommandIdentify);
  m.Idle(Milliseconds(50));
  EXPECT_EQ(m.InByte(0x177), kReady | kStatusDrq);
  EXPECT_EQ(m.InWord(0x170), c.secondary->slave->identify[0]);
  EXPECT_EQ(m.WordReads(kPortAtaData), 0u);
  EXPECT_EQ(Status(m), kReady);
}

TEST_F(SimAta, MissingSecondaryControllerFloats) {
  MachineConfig with_off = WithMaster(QuietDrive());
  with_off.secondary = ChannelConfig{.controller = false, .master = QuietDrive(), .slave = {}};
  for (const MachineConfig& c : {WithMaster(QuietDrive()), with_off}) {
    Machine m(c);
    m.OutByte(kPortAta2Control, kControlSrst);
    m.OutByte(kPortAta2Control, 0x00);
    for (uint16_t port = 0x170; port <= 0x177; ++port) EXPECT_EQ(m.InByte(port), 0xFF) << port;
    EXPECT_EQ(m.InByte(kPortAta2Control), 0xFF);
    EXPECT_EQ(m.InWord(0x170), 0xFFFF);
    EXPECT_EQ(Status(m), kReady);
  }
}

DriveConfig PacketDrive() {
  DriveConfig d = QuietDrive();
  d.packet = true;
  d.rpm = 5400;  // a packet device has no index sensor, whatever the spindle does
  d.identify[0] = 0x85C0;
  return d;
}

// The signature registers belong to each drive: a packet device and a disk
// on one cable show their own after a reset.
TEST_F(SimAta, EachDriveShowsItsOwnSignatureAfterAReset) {
  MachineConfig c = WithMaster(PacketDrive());
  c.slave = QuietDrive();
  Machine m(c);
  Reset(m);
  m.Idle(Milliseconds(50));
  const uint8_t expected[][4] = {{0x01, 0x01, 0x14, 0xEB}, {0x01, 0x01, 0x00, 0x00}};
  for (unsigned drive = 0; drive < 2; ++drive) {
    m.OutByte(kPortAtaDriveHead, drive == 0 ? 0xA0 : 0xB0);
    for (unsigned reg = 0; reg < 4; ++reg) {
      EXPECT_EQ(m.InByte(static_cast<uint16_t>(0x1F2 + reg)), expected[drive][reg])
          << "drive " << drive << " register " << reg + 2;
    }
  }
  // What the host writes there reaches both drives.
  m.OutByte(kPortAtaCylinderLow, 0x5A);
  m.OutByte(kPortAtaDriveHead, 0xA0);
  EXPECT_EQ(m.InByte(kPortAtaCylinderLow), 0x5A);
}

TEST_F(SimAta, PacketDeviceRefusesIdentifyDeviceAndAnswersIdentifyPacketDevice) {
  const DriveConfig d = PacketDrive();
  Machine m(WithMaster(d));
  Reset(m);
  m.Idle(Milliseconds(50));
  m.OutByte(kPortAtaCylinderLow, 0x00);  // the signature comes back with the refusal
  m.OutByte(kPortAtaCommand, kCommandIdentify);
  EXPECT_EQ(Status(m), kStatusDrdy | kStatusErr);
  EXPECT_EQ(m.InByte(kPortAtaError), kErrorAbort);
  EXPECT_EQ(m.InByte(kPortAtaCylinderLow), 0x14);
  EXPECT_EQ(m.InByte(kPortAtaCylinderHigh), 0xEB);
  m.OutByte(kPortAtaCommand, kCommandIdentifyPacket);
  EXPECT_EQ(Status(m) & kStatusBsy, kStatusBsy);
  m.Idle(Milliseconds(50));
  const std::vector<uint16_t> words = Transfer(m);
  EXPECT_EQ(words, std::vector<uint16_t>(d.identify.begin(), d.identify.end()));
  EXPECT_EQ(Status(m), kReady);
  // No index pulse in a whole second of polling.
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(Status(m) & kStatusIdx, 0) << i;
    m.Idle(Milliseconds(1));
  }
}

TEST_F(SimAta, DiskRefusesIdentifyPacketDevice) {
  Machine m(WithMaster(QuietDrive()));
  Reset(m);
  m.Idle(Milliseconds(50));
  m.OutByte(kPortAtaCommand, kCommandIdentifyPacket);
  EXPECT_EQ(Status(m), kReady | kStatusErr);
  EXPECT_EQ(m.InByte(kPortAtaError), kErrorAbort);
  EXPECT_EQ(m.InByte(kPortAtaCylinderLow), 0x00);
  EXPECT_EQ(m.InByte(kPortAtaCylinderHigh), 0x00);
}

// The identify faults of a packet device apply to IDENTIFY PACKET DEVICE.
TEST_F(SimAta, PacketDeviceFaultsHitIdentifyPacketDevice) {
  DriveConfig d = PacketDrive();
  d.faults.error_during_identify = 0x24;
  Machine m(WithMaster(d));
  Reset(m);
  m.Idle(Milliseconds(50));
  m.OutByte(kPortAtaCommand, kCommandIdentifyPacket);
  m.Idle(Milliseconds(50));
  EXPECT_EQ(Status(m), kReady | kStatusErr);
  EXPECT_EQ(m.InByte(kPortAtaError), 0x24);
  EXPECT_TRUE(Transfer(m).empty());
}

// What IdentifyDrive hands back: the outcome with the status and error
// registers that decided it (the error read once more for the report),
// the signature registers of a refused command and the words transferred.
TEST_F(SimAta, IdentifyDriveReturnsTheRegistersItWasGiven) {
  struct Case {
    const char* name;
    DriveConfig drive;
    CommandResult expected;
  };
  DriveConfig before = QuietDrive();
  before.faults.error_before_identify = 0x10;
  DriveConfig during = QuietDrive();
  during.faults.error_during_identify = 0x51;
  DriveConfig short_answer = QuietDrive();
  short_answer.faults.drq_drop_after = 100;
  const Case cases[] = {
      {"identified", QuietDrive(), {kIdentified, kReady, 0, 0, 0, 256}},
      {"short_answer", short_answer, {kIdentified, kReady, 0, 0, 0, 100}},
      {"error_before", before, {kErrorBefore, kReady | kStatusErr, 0x10, 0, 0, 0}},
      {"error_during", during, {kErrorDuring, kReady | kStatusErr, 0x51, 0x00, 0x00, 0}},
      {"packet_device", PacketDrive(), {kPacketDevice, kStatusDrdy | kStatusErr, kErrorAbort, 0x14, 0xEB, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m(WithMaster(c.drive));
    InstalledMachine installed(m);
    TimerInit();
    IdentifyBlock block;
    const CommandResult r = IdentifyDrive(FixedChannel(kChannelPrimary), 0, block);
    EXPECT_EQ(r.outcome, c.expected.outcome);
    EXPECT_EQ(r.status, c.expected.status);
    EXPECT_EQ(r.error, c.expected.error);
    EXPECT_EQ(r.lba_mid, c.expected.lba_mid);
    EXPECT_EQ(r.lba_high, c.expected.lba_high);
    EXPECT_EQ(r.words, c.expected.words);
    EXPECT_EQ(m.WordReads(kPortAtaData), c.expected.words);
  }
  // A channel that floats after its reset: nothing to wait for.
  MachineConfig none = WithMaster(QuietDrive());
  none.secondary.reset();
  Machine m(none);
  InstalledMachine installed(m);
  TimerInit();
  IdentifyBlock block;
  IdeChannel secondary = FixedChannel(kChannelSecondary);
  secondary.flags |= kChannelFloatCheck;
  const CommandResult r = IdentifyDrive(secondary, 1, block);
  EXPECT_EQ(r.outcome, kAbsent);
  EXPECT_EQ(r.status, 0xFF);
}

// A command without data reads the LBA registers whatever its outcome:
// here a disk refusing IDENTIFY PACKET DEVICE, the registers holding what
// its reset left there.
TEST_F(SimAta, NoDataCommandReadsTheLbaRegisters) {
  Machine m(WithMaster(QuietDrive()));
  InstalledMachine installed(m);
  TimerInit();
  const IdeChannel primary = FixedChannel(kChannelPrimary);
  ResetController(primary);
  SelectDrive(primary, 0);
  TaskFile task{};
  task.command = kCommandIdentifyPacket;
  task.device = 0xA0;
  const CommandResult r = SendNoDataCommand(primary, task);
  EXPECT_EQ(r.outcome, kErrorDuring);
  EXPECT_EQ(r.status, kReady | kStatusErr);
  EXPECT_EQ(r.error, kErrorAbort);
  EXPECT_EQ(r.lba_mid, 0x00);
  EXPECT_EQ(r.lba_high, 0x00);
  EXPECT_EQ(m.ByteReads(kPortAtaCylinderLow), 1u);
  EXPECT_EQ(m.ByteReads(kPortAtaCylinderHigh), 1u);
  EXPECT_EQ(m.WordReads(kPortAtaData), 0u);
  // Without parameters only the command was written after the select.
  EXPECT_EQ(m.Writes().back().port, kPortAtaCommand);
  EXPECT_EQ(m.Writes()[m.Writes().size() - 2].port, kPortAtaDriveHead);
}

}  // namespace
