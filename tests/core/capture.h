// Runs one report section of the program against a captured standard
// output and returns the bytes it wrote.
#pragma once
#include <string>

#include "common/console_writer.h"
#include "messages/variant.h"
#include "platform/sim/console_sink.h"
#include "platform/sim/host_system.h"

template <typename Section>
std::string CaptureOutput(Section section, const ConsoleOptions& options = {}) {
  CaptureConsole console(options);
  InstalledSystem installed(DosCommandTail{}, console);
  Console.Init();
  section();
  Console.Finish();
  return console.Bytes();
}

// The text of the build being tested.
inline std::string InThisBuild(const std::string& english, const std::string& french) {
  return kFrenchBuild ? french : english;
}
