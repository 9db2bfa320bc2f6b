#include "platform/sim/port_guard.h"

#include <cstdio>
#include <cstdlib>

#include "hw/ata.h"

bool IsPermittedProgramWrite(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x43:  // PIT mode: channel 0 in mode 2, or latch channel 0
      return value == 0x34 || value == 0x04;
    case 0x40:  // PIT channel 0 reload count, both bytes 0 (65536)
      return value == 0x00;
    default:
      break;
  }
  for (const IdeChannel& channel : kIdeChannels) {
    if (port == channel.Control) {  // device control: SRST set, then cleared
      return value == 0x04 || value == 0x00;
    }
    if (port == AtaPort(channel, kAtaRegDriveHead)) {  // select the master or the slave, head 0
      return value == 0xA0 || value == 0xB0;
    }
    if (port == AtaPort(channel, kAtaRegCommand)) {  // IDENTIFY DEVICE / PACKET DEVICE only
      return value == 0xEC || value == 0xA1;
    }
  }
  return false;  // data, features, sector count/number, cylinder, any other port: never
}

void CheckProgramWrite(uint16_t port, uint8_t value) {
  if (IsPermittedProgramWrite(port, value)) return;
  std::fprintf(stderr,
               "drvscope: forbidden port write by the program: 0x%02X to port 0x%03X "
               "(the program may only set up the PIT, reset an ATA channel, select a "
               "drive and send IDENTIFY DEVICE or IDENTIFY PACKET DEVICE)\n",
               value, port);
  std::abort();
}
