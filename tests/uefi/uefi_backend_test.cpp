// The UEFI back end's own logic, on the host: the parts that are plain
// bytes and arithmetic, apart from the firmware calls around them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "boot_option.h"
#include "command_tail.h"
#include "cp437_ucs2.h"
#include "device_path.h"
#include "driver/bios_disks.h"
#include "edd_table.h"
#include "firmware_disks.h"
#include "move_below_4gib.h"
#include "pit_position.h"

namespace {

// ---- device paths, as the firmware builds them

struct Path {
  std::vector<uint8_t> bytes;
  Path& Node(uint8_t type, uint8_t subtype, std::vector<uint8_t> data) {
    // The length counts the 4-byte header too and is stored low byte first: the six data bytes of
    // Sata give 10, stored as 0A 00.
    const uint16_t length = static_cast<uint16_t>(4 + data.size());
    bytes.insert(bytes.end(), {type, subtype, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)});
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
  }
  Path& PciRoot() { return Node(kDevicePathAcpi, 0x01, {0xD0, 0x41, 0x03, 0x0A, 0, 0, 0, 0}); }
  // The node holds the function before the device, the reverse of the arguments: Pci(0x1F, 2)
  // stores 02 1F.
  Path& Pci(uint8_t device, uint8_t function) { return Node(kDevicePathHardware, kHardwarePci, {function, device}); }
  // After the port, FFFFh in the multiplier field means a drive attached directly; the last two
  // bytes are the LUN.
  Path& Sata(uint16_t port) { return Node(kDevicePathMessaging, kMessagingSata, {uint8_t(port), uint8_t(port >> 8), 0xFF, 0xFF, 0, 0}); }
  Path& Ata(uint8_t channel, uint8_t unit) { return Node(kDevicePathMessaging, kMessagingAtapi, {channel, unit, 0, 0}); }
  // The namespace id takes four bytes, low byte first; the eight zeros after it fill the EUI-64
  // field.
  Path& Nvme(uint32_t nsid) {
    return Node(kDevicePathMessaging, kMessagingNvme,
                {uint8_t(nsid), uint8_t(nsid >> 8), uint8_t(nsid >> 16), uint8_t(nsid >> 24), 0, 0, 0, 0, 0, 0, 0, 0});
  }
  Path& Partition() { return Node(kDevicePathMedia, kMediaHardDrive, std::vector<uint8_t>(38, 0x11)); }
  // Widens ASCII to 16-bit characters and ends them with a 16-bit zero: "AB" becomes 41 00 42 00
  // 00 00.
  Path& File(const char* name) {
    std::vector<uint8_t> text;
    for (const char* c = name; *c; ++c) text.insert(text.end(), {uint8_t(*c), 0});
    text.insert(text.end(), {0, 0});
    return Node(kDevicePathMedia, kMediaFilePath, text);
  }
  Path& End() { return Node(kDevicePathEnd, kEndEntireDevicePath, {}); }
  // Points into bytes, so take it after the last node is appended: a later Node may move the
  // buffer. It also dies with the Path, which is why a temporary Path serves only within its own
  // statement.
  const EFI_DEVICE_PATH_PROTOCOL* get() const { return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(bytes.data()); }
};

// Goes to the first PCI node, then past the whole run of hardware nodes, so a drive behind a root
// port, Pci(2, 0).Pci(0, 0).Nvme(1), gives its NVMe node. A path without a PCI node gives its end
// node, so the path must have one.
const EFI_DEVICE_PATH_PROTOCOL* AfterPci(const Path& p) {
  const EFI_DEVICE_PATH_PROTOCOL* node = p.get();
  while (!IsPathEnd(node) && !(node->Type == kDevicePathHardware && node->SubType == kHardwarePci)) node = NextNode(node);
  while (!IsPathEnd(node) && node->Type == kDevicePathHardware) node = NextNode(node);
  return node;
}

struct PlaceCase {
  const char* name;
  Path path;
  bool known;
  const char* interface;
  uint8_t channel;
  uint32_t device;
};

TEST(UefiDevicePath, TheNodeAfterThePciFunctionNamesTheDisk) {
  // The SATA node cut short carries one data byte, length 5 where Sata builds 10: its type and
  // subtype fit, yet it must be refused. Channel FFh is expected where the bus has no channels.
  const PlaceCase cases[] = {
      {"SATA port 2", Path().PciRoot().Pci(0x1F, 2).Sata(2).End(), true, "SATA", 0xFF, 2},
      {"IDE secondary slave", Path().PciRoot().Pci(1, 1).Ata(1, 1).End(), true, "ATA ", 1, 1},
      {"NVMe namespace 1 behind a root port", Path().PciRoot().Pci(2, 0).Pci(0, 0).Nvme(1).End(), true, "NVME",
       0xFF, 1},
      {"USB", Path().PciRoot().Pci(4, 0).Node(kDevicePathMessaging, kMessagingUsb, {1, 0}).End(), false, "", 0, 0},
      {"a SATA node cut short", Path().PciRoot().Pci(0x1F, 2).Node(kDevicePathMessaging, kMessagingSata, {2}).End(),
       false, "", 0, 0},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    DiskPlace place{};
    ASSERT_EQ(PlaceOfNode(AfterPci(c.path), place), c.known);
    if (!c.known) continue;
    // Compared as four bytes without a terminator, hence the padding space in "ATA ".
    EXPECT_EQ(std::memcmp(&place.interface, c.interface, 4), 0);
    EXPECT_EQ(place.channel, c.channel);
    EXPECT_EQ(place.device, c.device);
  }
}

TEST(UefiDevicePath, ABootPathNamesTheDiskItBeginsWith) {
  // The end node of the disk's path must not take part in the comparison: a boot path that goes on
  // with a partition and a file still has to match.
  const Path disk = Path().PciRoot().Pci(0x1F, 2).Sata(0).End();
  EXPECT_TRUE(PathBeginsWith(Path().PciRoot().Pci(0x1F, 2).Sata(0).End().get(), disk.get()));
  EXPECT_TRUE(PathBeginsWith(Path().PciRoot().Pci(0x1F, 2).Sata(0).Partition().File("\\EFI\\BOOT\\BOOTX64.EFI").End().get(),
                             disk.get()));
  EXPECT_FALSE(PathBeginsWith(Path().PciRoot().Pci(0x1F, 2).Sata(1).End().get(), disk.get()));
  EXPECT_FALSE(PathBeginsWith(Path().PciRoot().Pci(0x1F, 2).End().get(), disk.get()));  // the controller only
  EXPECT_FALSE(PathBeginsWith(disk.get(), Path().End().get()));                         // an empty path names nothing
}

TEST(UefiDevicePath, AZeroLengthNodeEndsTheWalk) {
  Path p = Path().PciRoot();
  // A walk that steps by the node's length would stay on this node forever. No end node follows,
  // so the zero length alone has to stop it.
  p.bytes.insert(p.bytes.end(), {kDevicePathMessaging, kMessagingSata, 0, 0});
  const EFI_DEVICE_PATH_PROTOCOL* node = NextNode(p.get());
  EXPECT_TRUE(IsPathEnd(node));
}

// ---- the boot disk first

TEST(UefiBootDisk, TheDiskOfTheFirstBootOptionBecomes80h) {
  const Path esp = Path().PciRoot().Pci(1, 0).Node(kDevicePathMessaging, 0x02, {0, 0, 0, 0}).End();
  const Path sata = Path().PciRoot().Pci(0x1F, 2).Sata(0).End();
  const Path nvme = Path().PciRoot().Pci(2, 0).Nvme(1).End();
  // The last disk has no device path; the search has to pass over the null entry.
  const EFI_DEVICE_PATH_PROTOCOL* paths[] = {esp.get(), sata.get(), nvme.get(), nullptr};
  uint8_t order[] = {0, 1, 2, 3};
  const Path boot = Path().PciRoot().Pci(2, 0).Nvme(1).Partition().File("\\EFI\\BOOT\\BOOTX64.EFI").End();
  EXPECT_TRUE(MoveBootDiskFirst(paths, 4, order, boot.get()));
  // Disk 2 moves to the front and the others close up behind it in their old order, rather than
  // swapping places with it.
  EXPECT_EQ(std::vector<uint8_t>(order, order + 4), (std::vector<uint8_t>{2, 0, 1, 3}));

  // With no matching disk, or no boot path at all, the order must stay untouched, as one array
  // through both calls shows.
  uint8_t kept[] = {0, 1, 2, 3};
  EXPECT_FALSE(MoveBootDiskFirst(paths, 4, kept, Path().PciRoot().Pci(5, 0).End().get()));
  EXPECT_FALSE(MoveBootDiskFirst(paths, 4, kept, nullptr));
  EXPECT_EQ(std::vector<uint8_t>(kept, kept + 4), (std::vector<uint8_t>{0, 1, 2, 3}));
}

// Builds a load option: four bytes of attributes, a 16-bit length of the path, the description as
// 16-bit characters with a zero at the end, the path, then optional data. The length counts the
// path alone, so a reader can tell where the optional data begins.
std::vector<uint8_t> LoadOption(const char* description, const Path& path, size_t extra = 0) {
  std::vector<uint8_t> o = {1, 0, 0, 0, uint8_t(path.bytes.size()), uint8_t(path.bytes.size() >> 8)};
  for (const char* c = description; *c; ++c) o.insert(o.end(), {uint8_t(*c), 0});
  o.insert(o.end(), {0, 0});
  o.insert(o.end(), path.bytes.begin(), path.bytes.end());
  o.insert(o.end(), extra, 0xAA);  // optional data
  return o;
}

TEST(UefiBootDisk, TheLoadOptionsPathIsFoundAfterItsDescription) {
  const Path path = Path().PciRoot().Pci(0x1F, 2).Sata(0).End();
  const std::vector<uint8_t> option = LoadOption("UEFI QEMU HARDDISK", path, 16);
  const EFI_DEVICE_PATH_PROTOCOL* found = LoadOptionPath(option.data(), option.size());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::memcmp(found, path.bytes.data(), path.bytes.size()), 0);
}

TEST(UefiBootDisk, AMalformedLoadOptionGivesNoPath) {
  const Path path = Path().PciRoot().Pci(0x1F, 2).Sata(0).End();
  std::vector<uint8_t> cut = LoadOption("Disk", path);
  cut.resize(cut.size() - 2);  // the end node cut short
  EXPECT_EQ(LoadOptionPath(cut.data(), cut.size()), nullptr);
  // The header announces a 4-byte path, but the description fills the remaining four bytes without
  // a terminator, so a search for the path must stop at the option's size.
  std::vector<uint8_t> no_nul = {1, 0, 0, 0, 4, 0, 'D', 0, 'i', 0};
  EXPECT_EQ(LoadOptionPath(no_nul.data(), no_nul.size()), nullptr);
  // The node lengths here are all consistent; what is absent is the end node, without which a
  // later walk would run past the buffer.
  Path unended = Path().PciRoot().Pci(0x1F, 2);
  std::vector<uint8_t> no_end = LoadOption("Disk", unended);
  EXPECT_EQ(LoadOptionPath(no_end.data(), no_end.size()), nullptr);
}

TEST(UefiBootDisk, BootOptionNamesAreUpperCaseHex) {
  // Four letters, four digits and the terminator: 00AF keeps its leading zeros.
  CHAR16 name[9];
  BootOptionName(0x00AF, name);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), u"Boot00AF");
}

// ---- the EDD table, read back by the core's own matching

TEST(UefiEddTable, TheCoreMatchesEachDiskToItsDrive) {
  struct Case {
    const char* name;
    DiskPlace place;
    DriveBus bus;
    uint8_t position, channel;
    uint32_t nsid;
  };
  // The interface numbers are the same four characters as above, read as a little-endian dword:
  // 0x41544153 lies in memory as 53 41 54 41, "SATA". For SATA and IDE the device number becomes
  // the drive's position, for NVMe its namespace id.
  const Case cases[] = {
      {"SATA port 3", {0x41544153, 0xFF, 3}, kBusSata, 3, 0, 0},
      {"IDE primary slave", {0x20415441, 0, 1}, kBusIde, 1, 0, 0},
      {"NVMe namespace 2", {0x454D564E, 0xFF, 2}, kBusNvme, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FirmwareDisk disk{};
    // Needs more than 32 bits, so a count cut to a dword would show up when it is read back below.
    disk.sectors = 0x123456789ull;
    disk.block_bytes = 512;
    disk.on_pci = true;
    disk.pci_bus = 0;
    disk.pci_device = 0x1F;
    disk.pci_function = 2;
    disk.place = c.place;
    uint8_t table[kEddTableBytes];
    WriteEddTable(disk, table);
    ASSERT_TRUE(EddHasPath(table));
    DriveRecord drive{};
    drive.bus = c.bus;
    drive.position = c.position;
    drive.ide_channel = c.channel;
    drive.nsid = c.nsid;
    drive.on_pci = true;
    drive.pci_bus = 0;
    drive.pci_device = 0x1F;
    drive.pci_function = 2;
    EXPECT_TRUE(EddPathNames(table, drive));
    // The same drive on the neighbouring PCI function must not match: the bus and port alone do
    // not identify a disk.
    drive.pci_function = 3;
    EXPECT_FALSE(EddPathNames(table, drive));
    uint64_t sectors;
    std::memcpy(&sectors, table + 0x10, 8);
    EXPECT_EQ(sectors, 0x123456789ull);
  }
}

TEST(UefiEddTable, ADiskOffPciHasItsSizeOnly) {
  // The zeroed record leaves on_pci false, and that is what keeps the path out of the table.
  FirmwareDisk disk{};
  disk.sectors = 32768;
  disk.block_bytes = 512;
  uint8_t table[kEddTableBytes];
  WriteEddTable(disk, table);
  EXPECT_FALSE(EddHasPath(table));
  EXPECT_EQ(table[0x18] | table[0x19] << 8, 512);
}

// ---- the clock

constexpr uint64_t kTscHz = 2'000'000'000;  // a 2 GHz time stamp counter

// Reads a PIT that has run `periods` since some start (65536 to a reload).
uint16_t Within(uint64_t periods) { return static_cast<uint16_t>(periods); }
// Multiplies first so the division loses less than one tick. The product must stay below 2^64,
// which at this rate allows about 9.2 billion periods.
uint64_t TscAt(uint64_t periods) { return periods * kTscHz / kPitHz; }

TEST(UefiClock, CountsWholeReloadsBetweenDistantReadings) {
  // The counter alone cannot tell these apart: 70,000 reads as 4,464, lower than the 40,000 before
  // it, and 1,065,536 reads the same as 1,000,000, one full reload earlier. The time stamp counter
  // has to supply the number of reloads.
  const uint64_t readings[] = {100, 40'000, 70'000, 70'001, 1'000'000, 1'065'536, 60 * kPitHz, 3600 * kPitHz};
  PitPosition p{};
  // The loop starts with this same reading again, which must add nothing. Differences are checked
  // because the first call's own result is not fixed by the test.
  const uint64_t first = AdvancePit(p, Within(readings[0]), TscAt(readings[0]), kTscHz);
  for (uint64_t r : readings) {
    SCOPED_TRACE(r);
    EXPECT_EQ(AdvancePit(p, Within(r), TscAt(r), kTscHz) - first, r - readings[0]);
  }
}

TEST(UefiClock, ATscEstimateOffByAThirdOfAReloadStillCountsRight) {
  PitPosition p{};
  AdvancePit(p, 0, 0, kTscHz);
  // The PIT reads 1,234 here while the TSC suggests 678,439 periods. The candidates are 656,594
  // with ten reloads, 21,845 away, and 722,130 with eleven, 43,691 away, so the nearest one is
  // right. An error beyond half a reload, 32,768, would pick the wrong one.
  const uint64_t later = 10 * 65536 + 1234;
  const uint64_t skew = 65536 / 3;  // the TSC runs fast by this many periods
  EXPECT_EQ(AdvancePit(p, Within(later), TscAt(later + skew), kTscHz), later);
}

TEST(UefiClock, StampsAlwaysMoveForward) {
  // Carries the previous stamp from call to call: a reading that is not above it gives the
  // previous stamp plus one, so 400 after 501 becomes 502.
  uint64_t last = 0;
  EXPECT_EQ(NextStamp(last, 500), 500u);
  EXPECT_EQ(NextStamp(last, 500), 501u);  // the same reading again
  EXPECT_EQ(NextStamp(last, 400), 502u);  // a reading behind
  EXPECT_EQ(NextStamp(last, 70'000), 70'000u);
}

// ---- the command line and the console's characters

TEST(UefiCommandTail, ShellArgumentsBecomeADosTail) {
  const CHAR16 name[] = {'D', 'R', 'V', 'S', 'C', 'O', 'P', 'E', '.', 'E', 'F', 'I', 0};
  const CHAR16 a[] = {'/', 'A', 0}, x[] = {'/', 'x', 0}, accent[] = {'/', 0x00E9, 0};
  const CHAR16* argv[] = {name, a, x, accent};
  uint8_t tail[256];
  TailFromArguments(argv, 4, tail);
  // The first byte counts the characters after it. The program's name is left out, a space goes
  // before each argument, letter case is kept, and é becomes its code page 437 byte, 82h.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(tail + 1), tail[0]), std::string(" /A /x /\x82"));
  TailFromArguments(argv, 1, tail);
  EXPECT_EQ(tail[0], 0);
}

TEST(UefiCommandTail, ALongLineIsCutAt126AsDosKeepsIt) {
  // With the space in front this makes 201 characters. A DOS tail area has 128 bytes, and the
  // count byte and the closing carriage return leave 126 for text.
  std::vector<CHAR16> arg(200, 'L');
  arg.push_back(0);
  const CHAR16 name[] = {'X', 0};
  const CHAR16* argv[] = {name, arg.data()};
  uint8_t tail[256];
  TailFromArguments(argv, 2, tail);
  EXPECT_EQ(tail[0], 126);
}

TEST(UefiCommandTail, TheBootManagerStartRunsTheWholeReportWithSmart) {
  uint8_t tail[256];
  BootManagerTail(tail);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(tail + 1), tail[0]), " /A /S");
}

TEST(UefiConsole, CodePage437MapsToItsUnicodeCharactersAndBack) {
  EXPECT_EQ(Cp437ToUcs2('A'), u'A');
  EXPECT_EQ(Cp437ToUcs2(0x82), 0x00E9);  // é
  EXPECT_EQ(Cp437ToUcs2(0xF8), 0x00B0);  // °
  EXPECT_EQ(Cp437ToUcs2(0xC4), 0x2500);  // ─
  // The round trip over all 256 codes also shows that no two of them share a Unicode character,
  // control codes included; otherwise one of the pair would come back as the other.
  for (int c = 0; c < 256; ++c) EXPECT_EQ(Ucs2ToCp437(Cp437ToUcs2(static_cast<uint8_t>(c))), c);
  EXPECT_EQ(Ucs2ToCp437(0x20AC), '?');  // € is not in code page 437
}

// ---- moving the image below 4 GiB

void PutDword(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(v.data() + at, &x, 4); }

TEST(UefiMoveImage, Dir64RelocationsMoveEveryPointer) {
  std::vector<uint8_t> image(0x3000, 0);
  // The image moves down, so new_base - old_base wraps around as an unsigned number. Adding it
  // wraps back: 0x140001234 becomes 0x7DF51234.
  const uint64_t old_base = 0x140000000ull, new_base = 0x7DF50000ull;
  const uint64_t p1 = old_base + 0x1234, p2 = old_base + 0x2FF0;
  std::memcpy(image.data() + 0x2000, &p1, 8);
  // The second pointer fills the last eight bytes of the image, 2FF8h to 2FFFh, so a bounds check
  // that is one too strict would refuse it.
  std::memcpy(image.data() + 0x2FF8, &p2, 8);
  std::vector<uint8_t> relocs(8 + 3 * 2 + 2, 0);  // one block for page 2000h, padded to a dword
  PutDword(relocs, 0, 0x2000);
  PutDword(relocs, 4, static_cast<uint32_t>(relocs.size()));
  // The top four bits are the kind, the low twelve the offset in the page: A000h is a 64-bit
  // pointer at 2000h, AFF8h one at 2FF8h. Kind 0 is padding to be skipped, and the block's size of
  // 16 counts it.
  const uint16_t entries[] = {0xA000, 0xAFF8, 0x0000};
  std::memcpy(relocs.data() + 8, entries, sizeof entries);
  ASSERT_TRUE(ApplyRelocations(image.data(), image.size(), relocs.data(), uint32_t(relocs.size()), new_base - old_base));
  uint64_t q1, q2;
  std::memcpy(&q1, image.data() + 0x2000, 8);
  std::memcpy(&q2, image.data() + 0x2FF8, 8);
  EXPECT_EQ(q1, new_base + 0x1234);
  EXPECT_EQ(q2, new_base + 0x2FF0);
}

TEST(UefiMoveImage, ARelocationOfAnotherKindOrOutsideTheImageIsRefused) {
  std::vector<uint8_t> image(0x1000, 0);
  std::vector<uint8_t> relocs(12, 0);
  PutDword(relocs, 0, 0);
  PutDword(relocs, 4, 12);
  // Kind 3, a 32-bit relocation, at offset 10h: well inside the image, so the kind is the sole
  // reason to refuse it.
  const uint16_t highlow[] = {0x3010, 0};
  std::memcpy(relocs.data() + 8, highlow, 4);
  EXPECT_FALSE(ApplyRelocations(image.data(), image.size(), relocs.data(), 12, 0x1000));
  // The right kind, but its eight bytes run from FFCh to 1003h and the image ends at 1000h.
  const uint16_t past[] = {0xAFFC, 0};
  std::memcpy(relocs.data() + 8, past, 4);
  EXPECT_FALSE(ApplyRelocations(image.data(), image.size(), relocs.data(), 12, 0x1000));
  PutDword(relocs, 4, 64);  // a block longer than the directory
  EXPECT_FALSE(ApplyRelocations(image.data(), image.size(), relocs.data(), 12, 0x1000));
}

}  // namespace

namespace {

// A short-form path starts at the partition node, with no controller or disk before it.
// FullBootPath looks for the partition whose path holds the same node, and MoveBootDiskFirst can
// then match that full path to a disk.
TEST(UefiBootDisk, AShortFormBootOptionNamesTheDiskOfItsPartition) {
  Path hd;
  hd.Node(kDevicePathMedia, kMediaHardDrive, std::vector<uint8_t>(38, 0x5A));  // partition 5A5A..., GPT
  Path other;
  other.Node(kDevicePathMedia, kMediaHardDrive, std::vector<uint8_t>(38, 0x11));
  const Path sata = Path().PciRoot().Pci(0x1F, 2).Sata(0).End();
  const Path nvme = Path().PciRoot().Pci(1, 0).Nvme(1).End();
  Path sata_part = Path().PciRoot().Pci(0x1F, 2).Sata(0);
  // The partition node is copied in as finished bytes, header included, so the node in the full
  // path is identical to the one that stands alone.
  sata_part.bytes.insert(sata_part.bytes.end(), other.bytes.begin(), other.bytes.end());
  sata_part.End();
  Path nvme_part = Path().PciRoot().Pci(1, 0).Nvme(1);
  nvme_part.bytes.insert(nvme_part.bytes.end(), hd.bytes.begin(), hd.bytes.end());
  nvme_part.End();
  Path boot = hd;
  boot.File("\\EFI\\Microsoft\\Boot\\bootmgfw.efi").End();  // as Windows Boot Manager's option

  const EFI_DEVICE_PATH_PROTOCOL* partitions[] = {sata_part.get(), nvme_part.get()};
  const EFI_DEVICE_PATH_PROTOCOL* full = FullBootPath(boot.get(), partitions, 2);
  // Compares addresses: the result is the caller's own partition path, not a copy, so those paths
  // must outlive it.
  EXPECT_EQ(full, nvme_part.get());
  const EFI_DEVICE_PATH_PROTOCOL* disks[] = {sata.get(), nvme.get()};
  uint8_t order[] = {0, 1};
  EXPECT_TRUE(MoveBootDiskFirst(disks, 2, order, full));
  EXPECT_EQ(order[0], 1);

  // A full path, or a short one no partition has, is left as it is.
  EXPECT_EQ(FullBootPath(sata.get(), partitions, 2), sata.get());
  Path unknown;
  unknown.Node(kDevicePathMedia, kMediaHardDrive, std::vector<uint8_t>(38, 0x77)).End();
  EXPECT_EQ(FullBootPath(unknown.get(), partitions, 2), unknown.get());
  // Null passes through, so the result can go straight to MoveBootDiskFirst, which leaves the
  // order alone for a null path.
  EXPECT_EQ(FullBootPath(nullptr, partitions, 2), nullptr);
}

}  // namespace
