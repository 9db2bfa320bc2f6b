// The words of a drive read through the firmware: a refusal's line, in each
// of its forms, and the words that end a port or channel line, wrapped as
// the channel lines are.
#include <gtest/gtest.h>

#include <string>

#include "capture.h"
#include "expected_output.h"
#include "report/firmware_lines.h"

namespace {

// In a 64-bit EFI_STATUS the top bit marks an error and the low bits hold its code, so kErrorBit |
// 7 is printed as "7".
constexpr uint64_t kErrorBit = 0x8000000000000000ull;

// Console.Line() supplies the "\r\n" that each expected string ends with; the refusal's own text
// leaves the line open.
std::string Refusal(const FirmwareRefusal& r) {
  return CaptureOutput([&r] {
    PutFirmwareRefusal(r);
    Console.Line();
  });
}

TEST(FirmwareLines, RefusalSaysTheStatusInWordsAndWhatTheDriveAnswered) {
  FirmwareRefusal ata = {};
  ata.efi_status = kErrorBit | 7;
  ata.ata = true;
  ata.ata_status = 0x51;
  ata.ata_error = 0x04;
  // The French literals are split after \x82 because a hex escape takes in every hex digit that
  // follows: "\x82e" would be read as one escape.
  EXPECT_EQ(Refusal(ata), InThisBuild("firmware refused the command (EFI status 7, device error), ATA status 51h, error 04h\r\n",
                                      "commande refus\x82" "e par le micrologiciel (\x82" "tat EFI 7, erreur du p\x82"
                                      "riph\x82" "rique), \x82" "tat ATA 51h, erreur 04h\r\n"));
  FirmwareRefusal nvme = {};
  nvme.efi_status = kErrorBit | 7;
  nvme.nvme = true;
  nvme.nvme_type = 0x01;
  nvme.nvme_code = 0x0B;
  // Type and code are two hex digits each, 0x0B giving "0Bh"; with the ata flag clear, no ATA part
  // appears.
  EXPECT_EQ(Refusal(nvme), M(MsgFirmwareRefused) + "7" + M(MsgCommaBlank) + M(MsgEfiDeviceError) + ")" +
                               M(MsgFirmwareNvmeType) + "01h" + M(MsgFirmwareNvmeCode) + "0Bh\r\n");
  // A code without words keeps its number alone.
  FirmwareRefusal other = {};
  other.efi_status = kErrorBit | 27;
  // The bracket closes right after the number, with no comma left over.
  EXPECT_EQ(Refusal(other), M(MsgFirmwareRefused) + "27)\r\n");
}

TEST(FirmwareLines, ShortDataSaysHowMuchCameOfWhatWasDue) {
  // The status stays 0, so the byte counts stand where the status words would.
  FirmwareRefusal r = {};
  r.transferred = 256;
  r.expected = 512;
  EXPECT_EQ(Refusal(r), InThisBuild("firmware refused the command (EFI status 0, 256 bytes of 512 bytes)\r\n",
                                    "commande refus\x82" "e par le micrologiciel (\x82" "tat EFI 0, 256 octets sur "
                                    "512 octets)\r\n"));
}

TEST(FirmwareLines, WordsEndTheLineOrStandOnTheNextPastColumn79) {
  const std::string short_line = CaptureOutput([] {
    Console.Put(MakeMessage("SATA port 0 (PCI 00:1F.2 8086h:2922h, AHCI 1.0), 1.5 Gb/s"));
    PutThroughFirmware(MsgThroughFirmware);
    Console.Line();
  });
  EXPECT_EQ(short_line, "SATA port 0 (PCI 00:1F.2 8086h:2922h, AHCI 1.0), 1.5 Gb/s" + M(MsgCommaBlank) +
                            M(MsgThroughFirmware) + "\r\n");
  const std::string long_line = CaptureOutput([] {
    // This text fills 67 columns, leaving 12 up to column 79. The comma stays on the line, and the
    // words move to the next, indented by two blanks.
    Console.Put(MakeMessage("IDE channel 1F0h/3F6h (PCI 00:01.1 8086h:7010h, compatibility mode)"));
    PutChannelThroughFirmware(1);
    Console.Line();
  });
  EXPECT_EQ(long_line, "IDE channel 1F0h/3F6h (PCI 00:01.1 8086h:7010h, compatibility mode),\r\n  " +
                           M(MsgMasterThroughFirmware) + "\r\n");
  // The argument is a bit mask: 1 is the master, 2 the slave, and 3 both, which takes the words
  // that name neither.
  for (uint8_t units : {1, 2, 3}) {
    const std::string line = CaptureOutput([units] {
      PutChannelThroughFirmware(units);
      Console.Line();
    });
    const Message& words = units == 1 ? MsgMasterThroughFirmware : units == 2 ? MsgSlaveThroughFirmware : MsgThroughFirmware;
    EXPECT_EQ(line, M(MsgCommaBlank) + M(words) + "\r\n");
  }
}

}  // namespace
