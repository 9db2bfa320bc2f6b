// The summary of an NVMe namespace, in the ATA summary's columns: the
// controller's three texts, the namespace's capacity in its current block
// size, and how many namespaces the controller has.
#include "common/console_writer.h"
#include "messages/catalogue.h"
#include "report/nvme_fields.h"
#include "report/nvme_sections.h"

void PutNvmeBytes(uint64_t bytes) {
  Console.Uint64(bytes).Put(MsgBytesOpen);
  const bool giga = (bytes >> 30) >= 10;
  Console.Uint64(bytes >> (giga ? 30 : 20)).Put(giga ? MsgGigabytesClose : MsgMegabytesClose);
}

void ReportNvmeSummary(const NvmeFindings& found, const NvmeNamespace& ns) {
  static constexpr struct {
    const Message* label;
    uint8_t offset;
    uint8_t length;
  } kTexts[] = {
      {&MsgSerial, kNvmeSerial, 20},
      {&MsgReference, kNvmeFirmware, 8},
      {&MsgModel, kNvmeModel, 40},
  };
  for (const auto& field : kTexts) {
    Text text;
    NvmeText(NvmeControllerData + field.offset, field.length, text);
    Console.Put(*field.label).Put(text).Line();
  }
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
  Console.Put(MsgNamespaces).Uint(found.active).Put(MsgOf).Uint(NvmeDword(NvmeControllerData + kNvmeNamespaceCount)).Line();
}
