// Commands by their whole task file: the one way a command that takes
// parameters is written to a drive. The parameters go to their registers
// (each of them, once any is non-zero, with the device register after
// them), then the command; the answer is read back from the registers and,
// for a data-in command, the 512 bytes the drive offers.
#pragma once
#include <stdint.h>

#include "hw/ata.h"

// The registers a command is written with, in the order of the ATA task
// file. `device` is the drive/head value (A0h master, B0h slave).
struct TaskFile {
  uint8_t command;
  uint8_t features;
  uint8_t sector_count;
  uint8_t lba_low;
  uint8_t lba_mid;
  uint8_t lba_high;
  uint8_t device;
};

// What the drive's registers said when the command was over.
struct CommandResult {
  IdentifyOutcome outcome;  // kIdentified: ended without error; kErrorDuring: with ERR
  uint8_t status;    // the status read that decided the outcome
  uint8_t error;     // the error register; 0 when status showed no ERR
  uint8_t lba_mid;   // cylinder low and high as the command left them
  uint8_t lba_high;
  uint16_t words;    // data words transferred
};

// A data-in command on the drive selected last: up to 256 words into
// `block`, each taken only while DRQ says a word is waiting; the words the
// drive does not deliver are zero.
CommandResult SendDataInCommand(const IdeChannel& channel, const TaskFile& task, IdentifyBlock& block);
// A command without data; the LBA registers are read when it is over.
CommandResult SendNoDataCommand(const IdeChannel& channel, const TaskFile& task);
