// The summary of an NVMe namespace, in the ATA summary's columns: the
// controller's three texts, the namespace's capacity in its current block
// size, and how many namespaces the controller has.
#include "common/build_variant.h"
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
  // The block size, or in words why there is none: FLBAS names a format
  // the structure does not describe, or one of a size not 512 bytes to
  // 64 KiB.
  const uint8_t shift = NvmeFormatShift(ns.in_use);
  Console.Put(MsgBlockSize);
  if (NvmeFormatDescribed(ns) && shift >= 9 && shift <= 16) {
    Console.Uint(1ul << shift).Put(MsgPacketBytes);
  } else if (kUefiProgram) {
    // The UEFI programs (64 KiB) say the size is not known, not why.
    Console.Put(MsgPowerOfTwo).Char('?');
  } else if (!NvmeFormatDescribed(ns)) {
    Console.Put(MsgFormatNumber).Uint(ns.current).Put(MsgFormatBeyond).Uint(ns.formats).Put(MsgFormatsDescribed);
  } else {
    Console.Put(MsgPowerOfTwo).Uint(shift).Put(MsgBlockSizeOutside);
  }
  Console.Line();
  Console.Put(MsgNamespaces).Uint(found.active).Put(MsgOf).Uint(LeDword(NvmeControllerData + kNvmeNamespaceCount)).Line();
}
