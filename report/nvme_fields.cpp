#include "report/nvme_fields.h"

void NvmeText(const uint8_t* field, uint8_t length, Text& text) {
  TextClear(text);
  for (uint8_t i = 0; i < length; ++i) {
    uint8_t c = field[i];
    if (c == 0x00 || c == 0xFF) {
      c = kBlank;
    } else if (c < 0x20 || c > 0x7E) {
      c = '?';
    }
    TextAppend(text, c);
  }
  TrimText(text);
}

bool NvmeNamespaceBytes(const NvmeNamespace& ns, uint64_t& bytes) {
  const uint8_t shift = NvmeFormatShift(ns.format[ns.current]);
  if (shift < 9 || shift > 16 || (ns.blocks >> (64 - shift)) != 0) return false;
  bytes = ns.blocks << shift;
  return true;
}
