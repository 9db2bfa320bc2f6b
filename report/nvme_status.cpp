// A failed NVMe command in words: which command, and why, from the status
// its completion carried (the type SCT and the code SC), as the ATA path
// prints the drive's error register.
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

}  // namespace

void PutNvmeStatus(uint16_t status) {
  const uint8_t code = static_cast<uint8_t>(status);
  const uint8_t type = static_cast<uint8_t>(status >> 8 & 7);
  const Message* name = nullptr;
  for (const NamedStatus& s : kStatusNames) {
    if (s.type == type && s.code == code) name = s.name;
  }
  if (name != nullptr) Console.Put(*name).Char(' ').Char('(');
  if (type < 4) {
    Console.Put(*kTypeNames[type]);
  } else if (type == 7) {
    Console.Put(MsgStatusVendor);
  } else {
    Console.Put(MsgStatusType).Uint(type).Put(MsgStatusCode);
  }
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
  Console.Put(MsgNvmeCommandFailed);
  PutNvmeStatus(found.failed_status);
  Console.Char('.').Line();
}
