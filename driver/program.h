// Top level of the program: start-up, banner, the drives, the final reset.
#pragma once
#include <stdint.h>

// Runs the whole program and ends it through SystemExit.
[[noreturn]] void DrvscopeMain();

// The whole report of one drive: 0 and 1 on the primary channel, 2 and 3
// on the secondary. Leaves that drive selected, unless the channel's bus
// floats: then only the reset was written.
void ReportDrive(uint8_t drive);

// Did the drive whose block IdentifyBuffer holds answer IDENTIFY DEVICE?
bool DrivePresent();

// Writes out what the console still buffers and ends the program: exit code
// 0, or FailedWriteExitCode of a failed write to standard output.
[[noreturn]] void EndProgram();
