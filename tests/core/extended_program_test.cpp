// The whole program with /X: where the extended block stands, the presence
// rule it brings, and /L taking precedence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_output.h"
#include "messages/catalogue.h"
#include "platform/sim/runner.h"
#include "sim/config/machine_config.h"
#include "sim/ide/identify_block.h"

namespace {

// The extended block of the example drive, which fills only the words of
// the summary.
std::string ExampleBlock() {
  return InThisBuild(
      "  Device type         : hard disk\r\n"
      "  Capacity            : 528482304 bytes (528 MB), 512 bytes per sector\r\n"
      "  Sector size         : 512 bytes logical, 512 bytes physical\r\n"
      "  Buffer              : 128 KB\r\n"
      "  PIO modes           : 0\r\n"
      "  Multiword DMA       : none\r\n"
      "  Checksum            : not provided\r\n",
      "  Type de p\x82riph\x82rique  : disque dur\r\n"
      "  Capacit\x82              : 528482304 octets (528 Mo), 512 octets par secteur\r\n"
      "  Taille de secteur     : 512 octets logiques, 512 octets physiques\r\n"
      "  Tampon                : 128 Ko\r\n"
      "  Modes PIO             : 0\r\n"
      "  DMA multimot          : aucun\r\n"
      "  Somme de contr\x93le     : absente\r\n");
}

TEST(ExtendedProgram, BlockStandsBetweenTheSummaryAndTheSpeed) {
  for (const char* arg : {"/X", "/x"}) {
    const RunResult r = RunProgram(DefaultMachine(), {arg});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(MaskSpeed(r.output), Banner() + Header(0) + IdentifiedSummary() + ExampleBlock() +
                                       SpeedMeasured() + EdgeSpeedLine("5400.00") + "\r\n" +
                                       Header(1) + NotFound())
        << arg;
  }
}

TEST(ExtendedProgram, XAddsOnlyTheBlockToAnyOtherOptions) {
  for (const char* options : {"/D0/I", "/D1", "/D0"}) {
    SCOPED_TRACE(options);
    std::string expected = MaskSpeed(RunProgram(DefaultMachine(), {options}).output);
    const size_t speed = expected.find(M(MsgSpeed));
    if (speed != std::string::npos) {
      // A shown speed is followed by the edge-to-edge one.
      expected.insert(expected.find("\r\n", speed) + 2, EdgeSpeedLine("5400.00"));
      expected.insert(speed, ExampleBlock());
    }
    EXPECT_EQ(MaskSpeed(RunProgram(DefaultMachine(), {options, "/X"}).output), expected);
  }
}

// English build only: registered in that build's list alone.
#if !(defined(DRVSCOPE_FRENCH) && DRVSCOPE_FRENCH)
TEST(ExtendedProgram, EnglishBuildTakesDashX) {
  const RunResult r = RunProgram(DefaultMachine(), {"-x", "-d0"});
  EXPECT_EQ(MaskSpeed(r.output), Banner() + Header(0) + IdentifiedSummary() + ExampleBlock() +
                                     SpeedMeasured() + EdgeSpeedLine("5400.00") + "\r\n");
}
#endif

// A solid-state drive that leaves word 0 at zero but names itself.
MachineConfig WordZeroDrive(const char* model) {
  MachineConfig m = DefaultMachine();
  IdentifyFields fields;
  fields.model = model;
  m.master->identify = BuildIdentifyBlock(fields);
  return m;
}

TEST(ExtendedProgram, AModelTextMakesAWordZeroDrivePresent) {
  // Without /X too: the summary of a drive that named itself.
  const RunResult plain = RunProgram(WordZeroDrive("SSD 64GB"), {"/D0"});
  const std::string summary_start = Banner() + Header(0) + M(MsgIdentDone) + "\r\n" + M(MsgGeometry);
  EXPECT_EQ(plain.output.substr(0, summary_start.size()), summary_start);
  EXPECT_NE(plain.output.find(M(MsgModel) + "SSD 64GB\r\n"), std::string::npos);
  EXPECT_EQ(plain.output.find(M(MsgDeviceType)), std::string::npos);
  // A model of padding alone is no answer.
  const RunResult padded = RunProgram(WordZeroDrive("\xff\xff\xff\xff"), {"/D0"});
  EXPECT_EQ(MaskSpeed(padded.output), Banner() + Header(0) + NotFound() + "\r\n");

  const RunResult extended = RunProgram(WordZeroDrive("SSD 64GB"), {"/D0", "/X"});
  const std::string out = MaskSpeed(extended.output);
  const std::string start = Banner() + Header(0) + M(MsgIdentDone) + "\r\n" + M(MsgGeometry);
  EXPECT_EQ(out.substr(0, start.size()), start);
  EXPECT_NE(out.find(M(MsgModel) + "SSD 64GB\r\n"), std::string::npos);
  EXPECT_NE(out.find(M(MsgDeviceType)), std::string::npos);
  const std::string end = SpeedMeasured() + EdgeSpeedLine("5400.00") + "\r\n";
  EXPECT_EQ(out.substr(out.size() - end.size()), end);

  // Blanks alone are no model text.
  const RunResult blank = RunProgram(WordZeroDrive(""), {"/D0", "/X"});
  EXPECT_EQ(MaskSpeed(blank.output), Banner() + Header(0) + NotFound() + "\r\n");
}

TEST(ExtendedProgram, ListingIsTheSameWithX) {
  const RunResult listed = RunProgram(DefaultMachine(), {"/L64"});
  const RunResult both = RunProgram(DefaultMachine(), {"/L64", "/X"});
  EXPECT_EQ(both.output, listed.output);
  // Also for a word-zero drive: the listing has no presence test at all.
  EXPECT_EQ(RunProgram(WordZeroDrive("SSD"), {"/X/L16"}).output,
            RunProgram(WordZeroDrive("SSD"), {"/L16"}).output);
}

}  // namespace
