/*
 * Moves the running image below 4 GiB by copying it and patching the absolute addresses in the
 * copy. MoveBelow4GiB checks the headers and the relocation directory before it allocates, so most
 * refusals cost nothing; ApplyRelocations then patches the copy only, and the loaded image stays
 * as it was on every path.
 */
#include "move_below_4gib.h"

namespace {
constexpr uint64_t k4GiB = 0x100000000ull;
constexpr uint16_t kRelocAbsolute = 0, kRelocDir64 = 10;

uint32_t Dword(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}
}  // namespace

bool ApplyRelocations(uint8_t* image, uint64_t image_bytes, const uint8_t* relocs, uint32_t reloc_bytes,
                      uint64_t delta) {
  for (uint32_t at = 0; at + 8 <= reloc_bytes;) {
    const uint32_t page = Dword(relocs + at);
    const uint32_t block = Dword(relocs + at + 4);
    // A block is an 8-byte header (page, size) and 16-bit entries, so a smaller or odd size is
    // malformed; a size of 0 would also keep the loop from advancing.
    if (block < 8 || (block & 1) != 0 || at + block > reloc_bytes) return false;
    for (uint32_t e = at + 8; e + 2 <= at + block; e += 2) {
      // The top 4 bits are the type, the low 12 the offset in the page: A123h on page 2000h is a
      // DIR64 at 2123h.
      const uint16_t entry = static_cast<uint16_t>(relocs[e] | relocs[e + 1] << 8);
      const uint16_t type = entry >> 12;
      if (type == kRelocAbsolute) continue;
      const uint64_t place = static_cast<uint64_t>(page) + (entry & 0xFFF);
      if (type != kRelocDir64 || place + 8 > image_bytes) return false;
      uint64_t value = 0;
      for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(image[place + i]) << (8 * i);
      // The move is downwards, so delta is a negative number in unsigned form and the sum wraps to
      // the right value: from 140000000h to 7FF00000h, 140001000h becomes 7FF01000h.
      value += delta;
      for (int i = 0; i < 8; ++i) image[place + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    at += block;
  }
  return true;
}

EfiEntry MoveBelow4GiB(EFI_BOOT_SERVICES* boot, const EFI_LOADED_IMAGE_PROTOCOL& loaded, EfiEntry entry) {
  const uint64_t base = reinterpret_cast<uintptr_t>(loaded.ImageBase);
  const uint64_t bytes = loaded.ImageSize;
  if (base + bytes <= k4GiB) return nullptr;
  // The PE32+ headers of the loaded image: the base relocation directory
  // is entry 5 of the optional header's data directories (offset 112).
  const uint8_t* image = static_cast<const uint8_t*>(loaded.ImageBase);
  const uint32_t pe = Dword(image + 0x3C);
  // 24 bytes are the signature and file header; 160 reach the end of directory entry 5 (112 + 6 *
  // 8).
  if (pe + 24 + 160 > bytes || Dword(image + pe) != 0x00004550) return nullptr;
  const uint8_t* optional = image + pe + 24;
  const uint32_t reloc_rva = Dword(optional + 112 + 5 * 8);
  const uint32_t reloc_bytes = Dword(optional + 112 + 5 * 8 + 4);
  if (reloc_rva == 0 || reloc_rva + static_cast<uint64_t>(reloc_bytes) > bytes) return nullptr;
  const UINTN pages = (bytes + kEfiPageSize - 1) / kEfiPageSize;
  // On input the highest address the pages may occupy, on return where they start.
  EFI_PHYSICAL_ADDRESS low = k4GiB - 1;
  if (EfiError(boot->AllocatePages(AllocateMaxAddress, EfiLoaderCode, pages, &low))) return nullptr;
  uint8_t* copy = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(low));
  for (uint64_t i = 0; i < bytes; ++i) copy[i] = image[i];
  if (!ApplyRelocations(copy, bytes, copy + reloc_rva, reloc_bytes, low - base)) {
    boot->FreePages(low, pages);
    return nullptr;
  }
  return reinterpret_cast<EfiEntry>(low + (reinterpret_cast<uintptr_t>(entry) - base));
}
