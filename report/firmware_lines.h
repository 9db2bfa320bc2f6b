// The lines of a drive read through the firmware (hw/firmware_pass_thru.h):
// the words that end its channel, port or namespace line, and what a
// refusal of the firmware's protocol says.
#pragma once
#include "hw/firmware_pass_thru.h"

// ", read through the firmware" at the end of the open line, or, where the
// line would pass column 79, a comma there and the words on the next line,
// indented by two blanks. The line is left open.
void PutThroughFirmware();
// The refusal in words, the line left open: "firmware refused the command
// (EFI status 3: unsupported), ATA status 51h, error 04h".
void PutFirmwareRefusal(const FirmwareRefusal& refusal);
// The same on a line of its own under a drive's header: the last refusal.
void PrintFirmwareRefusal();
