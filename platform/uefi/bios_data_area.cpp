// The one thing the core still reads from the BIOS data area, the hard
// disk count at 0040:0075h, served from the firmware's disks. The tick
// count is not asked for: the time stamp is a platform operation of its
// own (time_stamp.cpp).
#include "firmware_disks.h"
#include "hw/platform.h"

uint16_t BiosDataWord(uint16_t offset) {
  return offset == 0x74 ? static_cast<uint16_t>(Disks.count << 8) : 0;
}
