// A firmware with memory above 4 GiB may load the program there (OVMF
// with 6 GiB put it at 140000000h). Its DMA buffers are static (the AHCI
// command structures, the identify and SMART sectors, the NVMe data page),
// and an AHCI controller without 64-bit addressing, or any that the
// firmware's IOMMU limits so, could not reach them. So the running image
// is copied whole into pages allocated below 4 GiB, its base relocations
// applied for the new place, and the program goes on in the copy.
#pragma once
#include "efi_types.h"

using EfiEntry = EFI_STATUS(EFIAPI*)(EFI_HANDLE image, EFI_SYSTEM_TABLE* system);

// `entry` as it is in the copy below 4 GiB, or nullptr when the image
// already lies below 4 GiB or cannot be moved (no pages there, no
// relocations to apply): the caller goes on where it is. Reads and writes
// no variable of the program: the copy must start as the image was loaded.
EfiEntry MoveBelow4GiB(EFI_BOOT_SERVICES* boot, const EFI_LOADED_IMAGE_PROTOCOL& loaded, EfiEntry entry);

// Applies the base relocation blocks of `relocs` (IMAGE_REL_BASED_DIR64
// entries; ABSOLUTE ones pad) to the image at `image`, `delta` bytes from
// where it was relocated for. False when a block runs past the directory or
// an entry is of another kind or outside the image: the copy is not used.
bool ApplyRelocations(uint8_t* image, uint64_t image_bytes, const uint8_t* relocs, uint32_t reloc_bytes,
                      uint64_t delta);
