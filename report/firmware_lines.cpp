#include "report/firmware_lines.h"

#include "common/console_writer.h"
#include "messages/catalogue.h"

namespace {

constexpr uint8_t kLineColumns = 79;

// The words of the UEFI status codes a pass-through call returns (the UEFI
// specification's Appendix D, the error bit aside).
struct StatusWords {
  uint8_t code;
  const Message* words;
};
constexpr StatusWords kStatusWords[] = {
    {2, &MsgEfiInvalidParameter}, {3, &MsgEfiUnsupported}, {4, &MsgEfiBadBufferSize},
    {6, &MsgEfiNotReady},         {7, &MsgEfiDeviceError}, {9, &MsgEfiOutOfResources},
    {12, &MsgEfiNoMedia},         {14, &MsgEfiNotFound},   {18, &MsgEfiTimeout},
    {21, &MsgEfiAborted},
};

void PutHexSuffixed(uint8_t value) { Console.Hex(value).Put(MsgHexSuffix); }

}  // namespace

void PutThroughFirmware(const Message& words) {
  if (Console.Column() + MsgCommaBlank.length + words.length > kLineColumns) {
    Console.Char(',').Line();
    Console.Char(' ').Char(' ');
  } else {
    Console.Put(MsgCommaBlank);
  }
  Console.Put(words);
}

void PutChannelThroughFirmware(uint8_t units) {
  PutThroughFirmware(units == 1 ? MsgMasterThroughFirmware : units == 2 ? MsgSlaveThroughFirmware
                                                                        : MsgThroughFirmware);
}

void PutFirmwareRefusal(const FirmwareRefusal& refusal) {
  Console.Put(MsgFirmwareRefused);
  // An error code has bit 63 set; the code itself is small.
  const uint32_t code = static_cast<uint32_t>(refusal.efi_status);
  Console.Uint(code);
  if ((refusal.efi_status >> 63) != 0) {
    for (const StatusWords& s : kStatusWords) {
      if (s.code == code) Console.Put(MsgCommaBlank).Put(*s.words);
    }
  } else if (refusal.transferred != refusal.expected) {
    // The call succeeded but moved less than the command's data.
    Console.Put(MsgCommaBlank).Uint(refusal.transferred).Put(MsgFirmwareShortData);
    Console.Uint(refusal.expected).Put(MsgFirmwareBytes);
  }
  Console.Char(')');
  if (refusal.ata) {
    Console.Put(MsgFirmwareAtaStatus);
    PutHexSuffixed(refusal.ata_status);
    Console.Put(MsgFirmwareAtaError);
    PutHexSuffixed(refusal.ata_error);
  }
  if (refusal.nvme) {
    Console.Put(MsgFirmwareNvmeType);
    PutHexSuffixed(refusal.nvme_type);
    Console.Put(MsgFirmwareNvmeCode);
    PutHexSuffixed(refusal.nvme_code);
  }
}

void PrintFirmwareRefusal() {
  // Only the programs with the firmware's protocols have a refusal to show.
  if constexpr (kFirmwarePassThru) PutFirmwareRefusal(FirmwareLastRefusal());
  Console.Char('.').Line();
}
