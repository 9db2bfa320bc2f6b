// The failed command of an error log entry by the name smartctl gives it,
// and the error register's bits by theirs.
#include <gtest/gtest.h>

#include <string>

#include "capture.h"
#include "expected_output.h"
#include "report/ata_command_names.h"

namespace {

TEST(AtaCommandNames, ByOpcodeAndFeaturesWhereTheyTellTheCommand) {
  struct Case {
    uint8_t command, features;
    std::string en, fr;
  };
  const Case cases[] = {
      {0x25, 0x00, "READ DMA EXT", "READ DMA EXT"},
      {0x61, 0x08, "WRITE FPDMA QUEUED", "WRITE FPDMA QUEUED"},  // features: a count, not shown
      {0x40, 0x00, "READ VERIFY SECTORS", "READ VERIFY SECTORS"},
      {0xEC, 0x00, "IDENTIFY DEVICE", "IDENTIFY DEVICE"},
      {0xB0, 0xD0, "SMART READ DATA", "SMART READ DATA"},
      {0xB0, 0xDA, "SMART RETURN STATUS", "SMART RETURN STATUS"},
      {0xB0, 0x12, "SMART (features 12h)", "SMART (features 12h)"},
      {0xEF, 0x02, "SET FEATURES (features 02h)", "SET FEATURES (features 02h)"},
      {0x0B, 0x00, "command 0Bh", "commande 0Bh"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaptureOutput([&] { PutAtaCommand(c.command, c.features); }), InThisBuild(c.en, c.fr));
  }
}

TEST(AtaCommandNames, ErrorBitsFromSevenDown) {
  EXPECT_EQ(CaptureOutput([] { PutAtaErrorBits(0x40); }), "UNC");
  EXPECT_EQ(CaptureOutput([] { PutAtaErrorBits(0x84); }), "ICRC, ABRT");
  EXPECT_EQ(CaptureOutput([] { PutAtaErrorBits(0xFF); }), "ICRC, UNC, MC, IDNF, MCR, ABRT, NM, AMNF");
  EXPECT_EQ(CaptureOutput([] { PutAtaErrorBits(0x00); }), InThisBuild("error 00h", "erreur 00h"));
}

}  // namespace
