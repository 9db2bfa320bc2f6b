// Runs one report section of the program against a captured standard
// output and returns the bytes it wrote.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console_writer.h"
#include "common/build_variant.h"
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

// The lines of an output, each without its CR LF; every line must have one.
inline std::vector<std::string> SplitLines(const std::string& output) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = output.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(output.substr(start, end - start));
  }
  EXPECT_EQ(start, output.size()) << "output does not end with CR LF";
  return lines;
}
