// The identify block as it came from the drive: lines of 16 bytes with the
// offset, the bytes in hexadecimal and the same bytes as characters.
#include "common/console_writer.h"
#include "common/listing_char.h"
#include "hw/ata.h"
#include "messages/catalogue.h"
#include "report/sections.h"

namespace {
constexpr uint8_t kBytesPerLine = 16;
}  // namespace

void ReportListing(const IdentifyBlock& block, uint16_t size) {
  Console.Put(MsgListHeader).Line();
  Console.Line();
  ListBlock(block, size);
}

void ListBlock(const IdentifyBlock& block, uint16_t size) {
  // The words are little-endian in memory, as the drive sent them.
  ListBytes(reinterpret_cast<const uint8_t*>(block.words), size);
}

void ListBytes(const uint8_t* bytes, uint16_t size) {
  const uint16_t lines = static_cast<uint16_t>((size + 15) >> 4);
  for (uint16_t i = 0; i < lines; ++i) {
    const uint16_t offset = static_cast<uint16_t>(i * kBytesPerLine);
    Console.Hex(static_cast<uint8_t>(offset >> 8)).Hex(static_cast<uint8_t>(offset)).Put(MsgListSep).End();
    for (uint16_t j = 0; j < kBytesPerLine; ++j) {
      Console.Hex(bytes[offset + j]).Char(' ').End();
    }
    Console.Put(MsgListGap).End();
    for (uint16_t j = 0; j < kBytesPerLine; ++j) {
      Console.Char(ListingChar(bytes[offset + j])).End();
    }
    Console.Line();
  }
}
