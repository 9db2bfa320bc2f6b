// The command line of the Linux programs: the host's own options, wherever
// they stand before a "--", and the DOS command tail (everything else).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/console_sink.h"

enum class OutputChoice { kAuto, kRaw, kScreen };

struct HostCommandLine {
  std::optional<std::string> machine_file;  // --machine FILE
  OutputChoice output = OutputChoice::kAuto;  // --output raw|screen|auto
  bool help = false;                          // --help
  std::vector<std::string> dos_args;          // the DOS command tail's words
  std::string problem;                        // why the line is wrong; empty if it is not
};

// Options take their value as the next argument or after "=" (--output=raw).
HostCommandLine ParseHostCommandLine(const std::vector<std::string>& args);

// What --help prints.
std::string HostUsage(const std::string& program);

// auto: the screen view when `fd` is a terminal, else the bytes unchanged.
OutputView ChooseOutputView(OutputChoice choice, int fd);
