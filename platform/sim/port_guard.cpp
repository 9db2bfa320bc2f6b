#include "platform/sim/port_guard.h"

#include <cstdio>
#include <cstdlib>

bool IsPermittedProgramWrite(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x43:  // PIT mode: channel 0 in mode 2, or latch channel 0
      return value == 0x34 || value == 0x04;
    case 0x40:  // PIT channel 0 reload count, both bytes 0 (65536)
      return value == 0x00;
    case 0x3F6:  // device control: SRST set, then cleared
      return value == 0x04 || value == 0x00;
    case 0x1F6:  // drive/head: select the master or the slave, head 0
      return value == 0xA0 || value == 0xB0;
    case 0x1F7:  // command: IDENTIFY DEVICE and nothing else
      return value == 0xEC;
    default:  // data, features, sector count/number, cylinder: never
      return false;
  }
}

void CheckProgramWrite(uint16_t port, uint8_t value) {
  if (IsPermittedProgramWrite(port, value)) return;
  std::fprintf(stderr,
               "drvscope: forbidden port write by the program: 0x%02X to port 0x%03X "
               "(the program may only set up the PIT, reset the ATA channel, select a "
               "drive and send IDENTIFY DEVICE)\n",
               value, port);
  std::abort();
}
