/*
 * Fills the 66-byte table from a disk's size and block size, low byte first, and adds the device
 * path part when the disk's PCI place is known. The checksum goes in last because it covers the
 * bytes stored before it.
 */
#include "edd_table.h"

namespace {
void PutDword(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
}  // namespace

void WriteEddTable(const FirmwareDisk& disk, uint8_t table[kEddTableBytes]) {
  for (uint8_t i = 0; i < kEddTableBytes; ++i) table[i] = 0;
  table[0x00] = kEddTableBytes;
  PutDword(table + 0x10, static_cast<uint32_t>(disk.sectors));
  PutDword(table + 0x14, static_cast<uint32_t>(disk.sectors >> 32));
  table[0x18] = static_cast<uint8_t>(disk.block_bytes);
  table[0x19] = static_cast<uint8_t>(disk.block_bytes >> 8);
  // The key at 0x1E stays zero, which tells a reader there is no path part.
  if (!disk.on_pci) return;
  table[0x1E] = 0xDD;  // key BEDDh
  table[0x1F] = 0xBE;
  table[0x20] = 0x24;  // path information length, key to checksum
  PutDword(table + 0x24, 0x20494350);  // "PCI "
  PutDword(table + 0x28, disk.place.interface);
  PutDword(table + 0x2C, 0x20202020);  // the interface's other four characters
  table[0x30] = disk.pci_bus;
  table[0x31] = disk.pci_device;
  table[0x32] = disk.pci_function;
  table[0x33] = disk.place.channel;
  PutDword(table + 0x38, disk.place.device);
  uint8_t sum = 0;
  for (uint8_t i = 0x1E; i < 0x41; ++i) sum = static_cast<uint8_t>(sum + table[i]);
  // Brings bytes 0x1E to 0x41 to a sum of 0 modulo 256: a sum of 0xF0 stores 0x10.
  table[0x41] = static_cast<uint8_t>(0u - sum);
}
