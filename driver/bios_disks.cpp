#include "driver/bios_disks.h"

#include "common/little_endian.h"
#include "hw/edd_table.h"

namespace {

constexpr uint16_t kBiosDiskCountWord = 0x0074;  // its high byte is 0040:0075
constexpr uint8_t kFirstHardDisk = 0x80;
// A count above this is not a BIOS's: the drive numbers would run out.
constexpr uint8_t kMaxBiosDisks = 0x7F;

constexpr uint16_t kPathKey = 0xBEDD;
constexpr uint8_t kPathLength = 0x24;  // EDD 3.0: from the key to the checksum
// The first four characters of the text fields, as one little-endian dword.
constexpr uint32_t Chars(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}
constexpr uint32_t kHostPci = Chars("PCI "), kAta = Chars("ATA "), kAtapi = Chars("ATAP"),
                   kSata = Chars("SATA"), kNvme = Chars("NVME");

// The drive's total size in bytes, as the BIOS counts it.
uint64_t BiosBytes(const uint8_t* t) {
  const uint64_t sectors = LeQword(t + kEddSectors);
  uint16_t bytes = LeWord(t + kEddSectorBytes);
  // A sector size the BIOS makes up (0, odd, huge) is not believed.
  if (bytes < 512 || bytes > 4096 || (bytes & 511) != 0) bytes = 512;
  return sectors * bytes;
}

// A namespace the BIOS names on a controller whose namespaces were read,
// but not this one (past the ones reported): its row says where it is,
// not only what the BIOS calls it.
void NameUnreportedNamespace(const uint8_t* table, DriveRecord& row) {
  const uint8_t* where = table + kEddInterfacePath;
  if (LeDword(table + kEddHostBus) != kHostPci || LeDword(table + kEddInterface) != kNvme) return;
  for (uint8_t i = 0; i < Drives.count; ++i) {
    const DriveRecord& d = Drives.drives[i];
    if (d.bus == kBusNvme && d.number != kNoDiskNumber && where[0] == d.pci_bus && where[1] == d.pci_device &&
        where[2] == d.pci_function) {
      row.bus = kBusNvme;
      row.kind = kKindNvme;
      row.on_pci = true;
      row.pci_bus = d.pci_bus;
      row.pci_device = d.pci_device;
      row.pci_function = d.pci_function;
      row.nsid = LeDword(table + kEddDevicePath);
      return;
    }
  }
}

}  // namespace

bool EddHasPath(const uint8_t table[kEddBufferBytes]) {
  // The size word is not asked to cover it: SeaBIOS fills the device path
  // and leaves the size at 1Eh. The buffer is cleared before the call, so
  // a path the BIOS did not write has no key.
  if (LeWord(table + kEddKey) != kPathKey || table[kEddPathLength] != kPathLength) {
    return false;
  }
  uint8_t sum = 0;
  for (uint8_t i = kEddKey; i < kEddBufferBytes; ++i) sum = static_cast<uint8_t>(sum + table[i]);
  return sum == 0;
}

bool EddPathNames(const uint8_t table[kEddBufferBytes], const DriveRecord& drive) {
  const uint8_t* where = table + kEddInterfacePath;
  if (LeDword(table + kEddHostBus) != kHostPci || !drive.on_pci || where[0] != drive.pci_bus ||
      where[1] != drive.pci_device || where[2] != drive.pci_function) {
    return false;
  }
  const uint32_t interface = LeDword(table + kEddInterface);
  const uint32_t device = LeDword(table + kEddDevicePath);
  switch (drive.bus) {
    case kBusIde:
      // A channel of FFh: the BIOS does not say which of the function's two.
      return (interface == kAta || interface == kAtapi) && device == drive.position &&
             (where[3] == 0xFF || where[3] == drive.ide_channel);
    case kBusSata: return interface == kSata && table[kEddDevicePath] == drive.position;
    case kBusNvme: return interface == kNvme && device == drive.nsid;
    case kBusBios:
    case kBusController: break;
  }
  return false;
}

[[gnu::noinline]] void MatchBiosDisks() {
  uint8_t count = static_cast<uint8_t>(BiosDataWord(kBiosDiskCountWord) >> 8);
  if (count > kMaxBiosDisks) count = kMaxBiosDisks;
  for (uint8_t n = 0; n < count; ++n) {
    const uint8_t number = static_cast<uint8_t>(kFirstHardDisk + n);
    uint8_t table[kEddBufferBytes];
    for (uint8_t i = 0; i < kEddBufferBytes; ++i) table[i] = 0;
    table[0] = kEddBufferBytes;
    bool path = false;
    uint64_t bytes;
    // A table too short for a sector count is no answer either. Without
    // the extensions the BIOS's geometry gives the size (of whole
    // cylinders, a little short of the drive's, so it rarely matches one).
    if (BiosDiskParameters(number, table) && LeWord(table + 0) >= kEddSectorBytes + 2) {
      path = EddHasPath(table);
      bytes = BiosBytes(table);
    } else {
      uint32_t sectors;
      if (!BiosDiskGeometrySectors(number, sectors)) continue;  // nothing to show it by
      bytes = uint64_t{sectors} * 512;
    }
    DriveRecord* match = nullptr;
    uint8_t same_size = 0;
    for (uint8_t i = 0; i < Drives.count; ++i) {
      DriveRecord& d = Drives.drives[i];
      if (d.bus >= kBusBios) continue;  // a row of its own
      if (path && EddPathNames(table, d)) {
        match = &d;
        same_size = 1;
        break;
      }
      if (d.bytes != 0 && d.bytes == bytes) {
        ++same_size;
        match = &d;
      }
    }
    // A drive another BIOS disk already named is not this one too: the
    // disk keeps a row of its own.
    if (same_size == 1 && match->bios == 0) {
      match->bios = number;
      continue;
    }
    if (same_size > 1) {
      // One of those drives, but which is unknown: each shows the number,
      // marked as a guess.
      for (uint8_t i = 0; i < Drives.count; ++i) {
        DriveRecord& d = Drives.drives[i];
        if (d.bus != kBusBios && d.bios == 0 && d.bytes == bytes) {
          d.bios = number;
          d.bios_guess = true;
        }
      }
      continue;
    }
    DriveRecord& row = NewDrive(kNoDiskNumber, kBusBios);
    row.kind = kKindDisk;
    row.bytes = bytes;
    row.bios = number;
    if (path) {
      for (uint8_t i = 0; i < 8; ++i) row.bios_interface[i] = table[kEddInterface + i];
      NameUnreportedNamespace(table, row);
    }
    AddDrive(row);
  }
}
