// READDISK.EFI, the test runner's second program (tools/uefi-run
// --read-disks-after): started by the Shell after DRVSCOPE.EFI in the same
// boot, it reads sector 0 of every whole disk through the firmware's Block
// I/O, as the firmware itself would to boot from it, and sends each on the
// runner's control port (EAh): "DISK n" and the 512 bytes in hex, or
// "DISK n ERR status". A controller the program borrowed and did not give
// back as found fails here.
#include "efi_types.h"

namespace {
void Out(uint8_t c) { asm volatile("outb %b0, %w1" : : "a"(c), "Nd"(static_cast<uint16_t>(0xEA))); }
void Text(const char* s) {
  for (; *s != 0; ++s) Out(static_cast<uint8_t>(*s));
}
void Hex(uint64_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i) Out(static_cast<uint8_t>("0123456789abcdef"[value >> (4 * i) & 0xF]));
}
alignas(4096) uint8_t sector[4096];
}  // namespace

extern "C" void* memset(void* to, int value, size_t count) {
  volatile uint8_t* d = static_cast<volatile uint8_t*>(to);
  while (count-- != 0) *d++ = static_cast<uint8_t>(value);
  return to;
}

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE, EFI_SYSTEM_TABLE* system) {
  EFI_BOOT_SERVICES* bs = system->BootServices;
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EfiError(bs->LocateHandleBuffer(ByProtocol, &kBlockIoProtocolGuid, nullptr, &count, &handles))) {
    Text("DISKS 0\n");
    return kEfiSuccess;
  }
  int n = 0;
  for (UINTN i = 0; i < count; ++i) {
    void* interface = nullptr;
    if (EfiError(bs->HandleProtocol(handles[i], &kBlockIoProtocolGuid, &interface))) continue;
    auto* block = static_cast<EFI_BLOCK_IO_PROTOCOL*>(interface);
    const EFI_BLOCK_IO_MEDIA* media = block->Media;
    if (media->LogicalPartition || !media->MediaPresent || media->BlockSize > sizeof sector) continue;
    Text("DISK ");
    Hex(static_cast<uint64_t>(n++), 2);
    const EFI_STATUS status = block->ReadBlocks(block, media->MediaId, 0, media->BlockSize, sector);
    if (EfiError(status)) {
      Text(" ERR ");
      Hex(status, 16);
    } else {
      Out(' ');
      for (int b = 0; b < 512; ++b) Hex(sector[b], 2);
    }
    Out('\n');
  }
  Text("DISKS ");
  Hex(static_cast<uint64_t>(n), 2);
  Out('\n');
  bs->FreePool(handles);
  return kEfiSuccess;
}
