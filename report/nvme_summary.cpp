// The summary of an NVMe namespace, in the ATA summary's columns: the
// controller's three texts, the namespace's capacity in its current block
// size, and how many namespaces the controller has.
#include "common/console_writer.h"
#include "messages/catalogue.h"
#include "report/nvme_fields.h"
#include "report/nvme_sections.h"
#include "report/value_line.h"

namespace {

struct TextField {
  const Message* label;
  uint16_t offset;
  uint8_t length;
};

}  // namespace

void ReportNvmeBytes(const Message& label, uint64_t bytes, const ItemText* after) {
  ItemText size;
  size.Decimal(bytes).Put(MsgBytesOpen);
  // Megabytes up to 10 GiB, gigabytes above.
  if ((bytes >> 30) < 10) {
    size.Decimal(bytes >> 20).Put(MsgMegabytesClose);
  } else {
    size.Decimal(bytes >> 30).Put(MsgGigabytesClose);
  }
  ValueLine line(label);
  line.Item(size);
  if (after != nullptr) line.Item(*after);
  line.Close();
}

void ReportNvmeSummary(const NvmeFindings& found, const NvmeNamespace& ns) {
  static constexpr TextField kTexts[] = {
      {&MsgSerial, kNvmeSerial, 20},
      {&MsgReference, kNvmeFirmware, 8},
      {&MsgModel, kNvmeModel, 40},
  };
  for (const TextField& field : kTexts) {
    Text text;
    NvmeText(NvmeControllerData + field.offset, field.length, text);
    Console.Put(*field.label).Put(text).Line();
  }
  uint64_t bytes;
  ItemText block;
  block.Decimal(1ull << NvmeFormatShift(ns.format[ns.current])).Put(MsgBytesPerBlock);
  if (NvmeNamespaceBytes(ns, bytes)) {
    ReportNvmeBytes(MsgCapacity, bytes, &block);
  } else {
    ValueLine(MsgCapacity).Item(ItemText().Put(MsgMoreThan).Decimal(~uint64_t{0})).Close();
  }
  ValueLine(MsgNamespaces)
      .Item(ItemText().Decimal(found.active).Put(MsgOf).Decimal(NvmeDword(NvmeControllerData + kNvmeNamespaceCount)))
      .Close();
}
