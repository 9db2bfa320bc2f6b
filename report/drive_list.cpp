#include "report/drive_list.h"

#include "hw/ata.h"
#include "hw/pci.h"
#include "report/identify_fields.h"

DriveList Drives;

namespace {
DriveRecord scratch;
}  // namespace

DriveRecord& NewDrive(uint8_t number, DriveBus bus) {
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&scratch);
  for (uint16_t i = 0; i < sizeof scratch; ++i) bytes[i] = 0;
  scratch.number = number;
  scratch.bus = bus;
  scratch.kind = kKindUnknown;
  return scratch;
}

void ClearDriveList() {
  Drives.count = 0;
  Drives.overflow = false;
  Drives.wanted = kNoDiskNumber;
  Drives.past_kept = false;
  Drives.past_failing = false;
}

DriveRecord* AddDrive(const DriveRecord& drive) {
  if (Drives.count == kMaxDrives) {
    Drives.overflow = true;
    if (Drives.wanted != kNoDiskNumber && drive.number != Drives.wanted) return &scratch;
    if (PastDriveFailing()) Drives.past_failing = true;
    Drives.past = drive;
    Drives.past_kept = true;
    return &Drives.past;
  }
  DriveRecord& kept = Drives.drives[Drives.count++];
  kept = drive;
  return &kept;
}

void SetDrivePci(DriveRecord& drive, uint8_t bus, uint8_t device, uint8_t function) {
  drive.on_pci = true;
  drive.pci_bus = bus;
  drive.pci_device = device;
  drive.pci_function = function;
}

void AddControllerRow(const PciFunction& function, const Message* reason) {
  DriveRecord& row = NewDrive(kNoDiskNumber, kBusController);
  SetDrivePci(row, function.bus, function.device, function.function);
  row.pci_subclass = function.subclass;
  row.pci_prog_if = function.prog_if;
  row.reason = reason;
  AddDrive(row);
}

const DriveRecord* FindDrive(uint8_t number) {
  for (uint8_t i = 0; i < Drives.count; ++i) {
    if (Drives.drives[i].number == number && Drives.drives[i].bus != kBusBios) return &Drives.drives[i];
  }
  if (Drives.past_kept && Drives.past.number == number && Drives.past.bus != kBusBios) return &Drives.past;
  return nullptr;
}

bool PastDriveFailing() {
  return Drives.past_failing || (Drives.past_kept && Drives.past.health == kHealthFailing);
}


namespace {
// The highest bit set, or -1.
int8_t HighestMode(uint8_t modes) {
  int8_t mode = -1;
  for (int8_t i = 0; i < 8; ++i) {
    if ((modes >> i & 1) != 0) mode = i;
  }
  return mode;
}
}  // namespace

void FillDriveFromIdentify(DriveRecord& drive, const IdentifyBlock& block, bool packet, bool swap) {
  DecodedIdentify f;
  DecodeIdentify(block, f);
  drive.kind = packet ? kKindPacket : kKindDisk;
  drive.packet_type = f.packet_type;
  // The size /X shows, by the same rule; none (a dash) when it cannot be
  // trusted.
  uint64_t bytes;
  if (!packet && TrueCapacityBytes(f, bytes)) drive.bytes = bytes;
  if (f.ultra_dma.active >= 0) {
    drive.link = kLinkUdma;
    drive.link_value = static_cast<uint8_t>(f.ultra_dma.active);
  } else if (f.multiword_dma.active >= 0) {
    drive.link = kLinkMwdma;
    drive.link_value = static_cast<uint8_t>(f.multiword_dma.active);
  } else if (HighestMode(f.pio_modes) >= 0) {
    drive.link = kLinkPio;
    drive.link_value = static_cast<uint8_t>(HighestMode(f.pio_modes));
  }
  Text model;
  IdentifyText(block, IdentifyTextField::kModel, swap, model);
  // The model goes on the screen: a control code in it is shown as "?".
  uint8_t n = 0;
  for (; n < model.length && n < kDriveModelChars; ++n) {
    const uint8_t c = model.chars[n];
    drive.model[n] = c < kBlank || c == 0x7F ? static_cast<uint8_t>('?') : c;
  }
  drive.model_length = n;
}
