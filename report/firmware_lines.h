// The lines of a drive read through the firmware (hw/firmware_pass_thru.h):
// the words that end its channel, port or namespace line, and what a
// refusal of the firmware's protocol says.
#pragma once
#include "common/text.h"
#include "hw/firmware_pass_thru.h"

// ", through the firmware" at the end of the open line, or, where the
// line would pass column 79, a comma there and the words on the next line,
// indented by two blanks. The line is left open.
void PutThroughFirmware(const Message& words);
// The same on an IDE channel's line for its drives that are (bit 0 the
// master, bit 1 the slave): "through the firmware" for both, else "master
// through the firmware" or "slave ...".
void PutChannelThroughFirmware(uint8_t units);
// The refusal in words, the line left open: "firmware refused the command
// (EFI status 3: unsupported), ATA status 51h, error 04h".
void PutFirmwareRefusal(const FirmwareRefusal& refusal);
// The same on a line of its own under a drive's header: the last refusal.
void PrintFirmwareRefusal();
