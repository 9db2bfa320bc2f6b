// A command as a drive receives it, and its answer, independent of the
// wire that carried it: the task-file ports of a parallel ATA channel write
// these registers one by one, an AHCI port sends them at once in a
// Register Host-to-Device FIS and gets the answer back in a Device-to-Host
// FIS (and the sector through its PRD table).
#pragma once
#include <array>
#include <cstdint>

#include "sim/time/sim_time.h"

// The command block as the host leaves it when it writes the command.
struct TaskFileRegisters {
  uint8_t features = 0;
  uint8_t sector_count = 0;
  uint8_t lba_low = 0;   // sector number
  uint8_t lba_mid = 0;   // cylinder low
  uint8_t lba_high = 0;  // cylinder high
  uint8_t device = 0;    // drive/head
  uint8_t command = 0;
};

// The registers as the drive leaves them when the command ends.
struct ResultRegisters {
  uint8_t status = 0;  // DRDY, DSC, ERR: never BSY, and DRQ is the transport's
  uint8_t error = 0;
  uint8_t sector_count = 0;
  uint8_t lba_low = 0;
  uint8_t lba_mid = 0;
  uint8_t lba_high = 0;
  uint8_t device = 0;
  // The registers' previous contents, which a 48-bit command's answer
  // fills (a host reads them with HOB set in the device control register):
  // the address's bits 24-47.
  uint8_t hob_lba_low = 0;
  uint8_t hob_lba_mid = 0;
  uint8_t hob_lba_high = 0;
};

using SectorWords = std::array<uint16_t, 256>;

// What a command does: how long the drive works on it, the registers it
// ends with and, for a PIO data-in command, the one sector it hands over.
struct DriveResponse {
  SimTime busy = 0;  // 0: answered at once, as for a refused command
  ResultRegisters registers;
  bool data_in = false;
  SectorWords sector{};  // word k holds bytes 2k (low) and 2k+1 (high)
};
