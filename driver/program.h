// Top level of the program: start-up, banner, the drives, the final reset.
#pragma once
#include <stdint.h>

#include "hw/channel.h"

// Runs the whole program and ends it through SystemExit.
[[noreturn]] void DrvscopeMain();

// The whole report of one drive, unit 0 (master) or 1 (slave) of the
// channel, under the disk number the channel gives it. Leaves that drive
// selected, unless the channel's bus floats: then only the reset was written.
void ReportDrive(const IdeChannel& channel, uint8_t unit);

// The exit code of a run under /S in which a drive's health is failing.
inline constexpr uint8_t kExitHealthFailing = 3;

// Writes out what the console still buffers and ends the program: exit code
// 0, or FailedWriteExitCode of a failed write to standard output, or under
// /S kExitHealthFailing when a drive said its health is failing.
[[noreturn]] void EndProgram();
