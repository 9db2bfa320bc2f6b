// The summary of an NVMe namespace, in the ATA summary's columns: the
// controller's three texts, the namespace's capacity in its current block
// size, and how many namespaces the controller has.
#include "common/console_writer.h"
#include "messages/catalogue.h"
#include "report/nvme_fields.h"
#include "report/nvme_sections.h"

namespace {

constexpr NvmeField kTexts[] = {
    {&MsgSerial, kNvmeSerial, kFieldText, 20},
    {&MsgReference, kNvmeFirmware, kFieldText, 8},
    {&MsgModel, kNvmeModel, kFieldText, 40},
};

}  // namespace

void ReportNvmeSummary(const NvmeFindings& found, const NvmeNamespace& ns) {
  PrintNvmeFields(NvmeControllerData, kTexts, 3);
  // The block size is 512 bytes to 64 KiB, or the line says only how many
  // blocks there are.
  Console.Put(MsgCapacity);
  uint64_t bytes;
  const bool sized = NvmeNamespaceBytes(ns, bytes);
  if (sized) {
    PutNvmeBytes(bytes);
  } else {
    Console.Uint64(ns.blocks).Put(MsgBlocks);
  }
  Console.Line();
  if (sized) Console.Put(MsgBlockSize).Uint(1ul << NvmeFormatShift(ns.format[ns.current])).Put(MsgPacketBytes).Line();
  Console.Put(MsgNamespaces).Uint(found.active).Put(MsgOf).Uint(LeDword(NvmeControllerData + kNvmeNamespaceCount)).Line();
}
