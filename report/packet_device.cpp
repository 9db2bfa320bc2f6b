// The ATAPI block (/X): what a device of the PACKET feature set (a CD/DVD,
// ZIP or tape drive) says in its IDENTIFY PACKET DEVICE data. Its word 0
// is laid out apart from a disk's: bits 15:14 = 10b, the peripheral device
// type of the SCSI command set in bits 12:8, removable media in bit 7, the
// size of the command packet in bits 1:0. The texts and the words of the
// version, mode and integrity lines stand where a disk has them.
#include "messages/catalogue.h"
#include "report/extended_lines.h"
#include "report/identify_fields.h"
#include "report/sections.h"
#include "report/value_line.h"

namespace {

// Peripheral device types (SCSI Primary Commands).
constexpr uint8_t kTypeDirectAccess = 0x00;
constexpr uint8_t kTypeSequentialAccess = 0x01;  // tape
constexpr uint8_t kTypeCdDvd = 0x05;
constexpr uint8_t kTypeOpticalMemory = 0x07;

void PrintDeviceType(const DecodedIdentify& f) {
  ValueLine line(MsgDeviceType);
  switch (f.packet_type) {
    case kTypeCdDvd:
      line.Item(MsgCdDvdDrive);
      break;
    case kTypeDirectAccess:
      line.Item(MsgDirectAccessDevice);
      break;
    case kTypeSequentialAccess:
      line.Item(MsgTapeDrive);
      break;
    case kTypeOpticalMemory:
      line.Item(MsgOpticalDisk);
      break;
    default:
      line.Item(HexItem(MsgPacketTypeOpen, f.packet_type, MsgHexSuffix));
      break;
  }
  if ((f.general & kIdGeneralRemovable) != 0) line.Item(MsgRemovable);
  line.Close();
}

// Bits 1:0: 00b 12 bytes, 01b 16 bytes; the other two values are reserved
// and leave the line out.
void PrintPacketSize(const DecodedIdentify& f) {
  if (f.packet_bytes == 0) return;
  ValueLine(MsgPacketSize).Number(f.packet_bytes, MsgPacketBytes).Close();
}

}  // namespace

void ReportPacketDevice(const IdentifyBlock& block, bool swap) {
  DecodedIdentify f;
  DecodeIdentify(block, f);
  PrintDeviceType(f);
  ReportIdentifyTexts(block, swap);
  PrintPacketSize(f);
  PrintVersionAndModeLines(f);
  PrintChecksum(f);
}
