// A failed NVMe command in words: which command, and why, from the status
// its completion carried (the type SCT and the code SC), as the ATA path
// prints the drive's error register.
#include "common/build_variant.h"
#include "common/console_writer.h"
#include "messages/catalogue.h"
#include "report/nvme_sections.h"

namespace {

constexpr uint8_t kOpGetLogPage = 0x02, kOpIdentify = 0x06;
constexpr uint8_t kCnsNamespace = 0x00, kCnsController = 0x01;

// The codes the commands this program sends (Identify, Get Log Page, Get
// Features) can meet, by type and code.
struct NamedStatus {
  uint8_t type, code;
  const Message* name;
};
constexpr NamedStatus kStatusNames[] = {
    {0, 0x01, &MsgStatusInvalidOpcode},   {0, 0x02, &MsgStatusInvalidField},
    {0, 0x04, &MsgStatusTransferError},   {0, 0x06, &MsgStatusInternalError},
    {0, 0x07, &MsgStatusAbortRequested},  {0, 0x08, &MsgStatusQueueDeleted},
    {0, 0x0B, &MsgStatusInvalidNamespace}, {1, 0x09, &MsgStatusInvalidLogPage},
};
// Status code types 0-3, and 7; 4-6 are reserved.
constexpr const Message* kTypeNames[] = {&MsgStatusGeneric, &MsgStatusCommandSpecific,
                                         &MsgStatusMediaErrors, &MsgStatusPathRelated};

void PutHexByte(uint8_t value) { Console.Hex(value).Put(MsgHexSuffix); }

constexpr uint8_t kLineColumns = 79;

const Message* StatusName(uint8_t type, uint8_t code) {
  // The UEFI programs must stay within 64 KiB: the type in words, the
  // code as its number.
  if constexpr (kUefiProgram) return nullptr;
  for (const NamedStatus& s : kStatusNames) {
    if (s.type == type && s.code == code) return s.name;
  }
  return nullptr;
}

// The words of the type, before the code.
const Message& TypeWords(uint8_t type) {
  if (type < 4) return *kTypeNames[type];
  return type == 7 ? MsgStatusVendor : MsgStatusType;
}

}  // namespace

void PutNvmeStatus(uint16_t status) {
  const uint8_t code = static_cast<uint8_t>(status);
  const uint8_t type = static_cast<uint8_t>(status >> 8 & 7);
  const Message* name = StatusName(type, code);
  if (name != nullptr) Console.Put(*name).Char(' ').Char('(');
  Console.Put(TypeWords(type));
  if (type >= 4 && type != 7) Console.Uint(type).Put(MsgStatusCode);
  PutHexByte(code);
  if (name != nullptr) Console.Char(')');
}

void ReportNvmeFailure(const NvmeFindings& found) {
  Console.Char(' ').Char(' ');
  if (found.failed_opcode == kOpIdentify && found.failed_cdw10 == kCnsController) {
    Console.Put(MsgNvmeIdentifyController);
  } else if (found.failed_opcode == kOpIdentify && found.failed_cdw10 == kCnsNamespace) {
    Console.Put(MsgNvmeIdentifyNamespace).Uint(found.failed_nsid);
  } else if (found.failed_opcode == kOpIdentify) {
    Console.Put(MsgNvmeIdentifyCns);
    PutHexByte(found.failed_cdw10);
  } else {
    Console.Put(found.failed_opcode == kOpGetLogPage ? MsgNvmeGetLogPage : MsgNvmeCommand);
    PutHexByte(found.failed_opcode == kOpGetLogPage ? found.failed_cdw10 : found.failed_opcode);
  }
  // The why on the next line where it would pass column 79.
  const uint8_t type = static_cast<uint8_t>(found.failed_status >> 8 & 7);
  const Message* name = StatusName(type, static_cast<uint8_t>(found.failed_status));
  const uint16_t why = static_cast<uint16_t>((name != nullptr ? name->length + 3 : 0) + TypeWords(type).length +
                                             (type >= 4 && type != 7 ? 1 + MsgStatusCode.length : 0) + 4);
  if (Console.Column() + MsgNvmeCommandFailed.length + why > kLineColumns) {
    Console.Put(Message{MsgNvmeCommandFailed.bytes, static_cast<uint8_t>(MsgNvmeCommandFailed.length - 1)}).Line();
    Console.Put(MsgLogIndent);
  } else {
    Console.Put(MsgNvmeCommandFailed);
  }
  PutNvmeStatus(found.failed_status);
  Console.Char('.').Line();
}
