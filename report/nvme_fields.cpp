#include "report/nvme_fields.h"

void NvmeText(const uint8_t* field, uint8_t length, Text& text) {
  TextClear(text);
  for (uint8_t i = 0; i < length; ++i) TextAppend(text, field[i]);
  TrimDriveText(text);
}

bool NvmeNamespaceBytes(const NvmeNamespace& ns, uint64_t& bytes) {
  const uint8_t shift = NvmeFormatShift(ns.in_use);
  if (!NvmeFormatDescribed(ns) || shift < 9 || shift > 16 || (ns.blocks >> (64 - shift)) != 0) return false;
  bytes = ns.blocks << shift;
  return true;
}
