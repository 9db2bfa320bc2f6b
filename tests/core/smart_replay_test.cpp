// A /S /L512 listing saved from one run, and from a real QEMU disk, given
// back to the simulated PC as the identify block and both SMART sectors of
// a drive: the report read from the replayed drive is the original's.
#include <gtest/gtest.h>

#include <string>

#include "expected_output.h"
#include "messages/catalogue.h"
#include "platform/sim/runner.h"
#include "sim/ide/smart_sectors.h"
#include "sim/loader/machine_file.h"
#include "unit/scratch_dir.h"

namespace {

using SmartReplay = ScratchDirTest;

const char kReplayMachine[] = R"({
  "master": {
    "identify": "saved.txt",
    "rpm": 5400,
    "smart": { "data": "saved.txt", "thresholds": "saved.txt" }
  }
})";

TEST_F(SmartReplay, ASavedListingGivesTheSameReport) {
  MachineConfig original = DefaultMachine();
  const SmartAttributeEntry attributes[] = {
      {.id = 5, .value = 30, .worst = 30, .threshold = 36, .raw = 1234},
      {.id = 194, .value = 70, .worst = 52, .threshold = 0, .raw = 30},
      {.id = 197, .value = 100, .worst = 100, .threshold = 0, .raw = 0x0102'0304'0506},
  };
  original.master->smart = SmartConfig{.data = BuildSmartData(attributes, 0x82, 0x74),
                                       .thresholds = BuildSmartThresholds(attributes),
                                       .enabled = true,
                                       .abort = false,
                                .error_log = std::nullopt,
                                .self_test_log = std::nullopt};
  const RunResult listing = RunProgram(original, {"/D0", "/S", "/L512"});
  ASSERT_NE(listing.output.find(M(MsgSmartThresholdsListHeader)), std::string::npos);
  Write("saved.txt", listing.output);
  const MachineConfig replayed = LoadMachineFile(Write("replay.json", kReplayMachine));
  ASSERT_TRUE(replayed.master && replayed.master->smart);
  EXPECT_EQ(replayed.master->smart->data, original.master->smart->data);
  EXPECT_EQ(replayed.master->smart->thresholds, original.master->smart->thresholds);
  for (const char* options : {"/S", "/S/X", "/S/L512"}) {
    SCOPED_TRACE(options);
    EXPECT_EQ(MaskSpeed(RunProgram(replayed, {"/D0", options}).output),
              MaskSpeed(RunProgram(original, {"/D0", options}).output));
  }
}

// The listing the DOS program wrote on QEMU 7.2's PIIX primary master,
// replayed: QEMU's seven attributes with its own values and thresholds.
TEST(SmartReplayQemu, QemuDiskListingGivesQemusAttributes) {
  const MachineConfig m = LoadMachineFile(MachinesDir() / "qemu-smart.json");
  const RunResult r = RunProgram(m, {"/D0", "/S"});
  const std::string table = InThisBuild(
      "  SMART health        : passed\r\n"
      "  SMART attributes    : 7, last self-test completed without error\r\n"
      "   ID  T  Attribute                    Value  Worst  Threshold  Raw\r\n"
      "    1  P  Raw read error rate            100    100          6  0\r\n"
      "    3  P  Spin-up time                   100    100          0  16\r\n"
      "    4  L  Start/stop count               100    100         20  100\r\n"
      "    5  P  Reallocated sectors            100    100         36  0\r\n"
      "    9  P  Power-on hours                 100    100          0  1\r\n"
      "   12  P  Power cycles                   100    100          0  0\r\n"
      "  190  P  Airflow temperature             69     69         50  31 \xF8" "C\r\n"
      "  T: P pre-failure, L life-span\r\n",
      "  \x90tat SMART            : bon\r\n"
      "  Attributs SMART       : 7, dernier autotest termin\x82 sans erreur\r\n"
      "   ID  T  Attribut                    Valeur   Pire      Seuil  Brut\r\n"
      "    1  P  Erreurs de lecture brutes      100    100          6  0\r\n"
      "    3  P  Temps de d\x82marrage             100    100          0  16\r\n"
      "    4  U  D\x82marrages et arr\x88ts           100    100         20  100\r\n"
      "    5  P  Secteurs r\x82" "allou\x82s             100    100         36  0\r\n"
      "    9  P  Heures sous tension            100    100          0  1\r\n"
      "   12  P  Mises sous tension             100    100          0  0\r\n"
      "  190  P  Temp\x82rature de l'air            69     69         50  31 \xF8" "C\r\n"
      "  T : P pr\x82-d\x82" "faillance, U usure\r\n");
  EXPECT_NE(r.output.find(M(MsgModel) + "QEMU HARDDISK\r\n" ), std::string::npos);
  EXPECT_NE(r.output.find(table), std::string::npos) << r.output;
}

}  // namespace
