// Whole runs with drives whose text fields hold control codes: a model of
// EVIL CR LF DRIVE BEL ESC [2J ... 1Ah would break the report's lines, ring
// the bell, clear the screen under ANSI.SYS and cut a redirected report at
// 1Ah. Every place a text reaches the screen shows them as '?' instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "expected_output.h"
#include "platform/sim/runner.h"
#include "sim/ide/identify_block.h"
#include "sim/loader/sector_file.h"
#include "sim/config/machine_config.h"
#include "support/test_paths.h"

namespace {

constexpr char kEvilModel[] = "EVIL\r\nDRIVE\a\x1b[2J\x7f\x1a";

// Stores the text in words [first, first + words), bytes as given (PutAtaText
// pads with blanks; this keeps NUL and FFh where they are put).
void PutRawText(DriveSector& w, unsigned first, const std::string& text) {
  for (size_t i = 0; i < text.size(); i += 2) {
    const uint8_t hi = static_cast<uint8_t>(text[i]);
    const uint8_t lo = i + 1 < text.size() ? static_cast<uint8_t>(text[i + 1]) : 0;
    w[first + i / 2] = static_cast<uint16_t>(hi << 8 | lo);
  }
}

DriveConfig EvilDisk() {
  DriveConfig d = ExampleDrive();
  PutAtaText(d.identify, 27, 20, "");
  PutRawText(d.identify, 27, kEvilModel);
  PutAtaText(d.identify, 10, 10, "");
  PutRawText(d.identify, 10, std::string("SER\x00\x00\x00\x1b[0m", 10));  // NUL-padded
  PutRawText(d.identify, 23, "\xff\xff" "1.0\x08\xff\xff");
  d.smart = SmartConfig{};
  return d;
}

DriveConfig EvilDvd() {
  DriveConfig d;
  d.identify = LoadSectorFile(MachinesDir() / "dvd-rom.hex");
  d.rpm = 0;
  d.packet = true;
  PutAtaText(d.identify, 27, 20, "");
  PutRawText(d.identify, 27, kEvilModel);
  return d;
}

MachineConfig EvilMachine() {
  MachineConfig m = DefaultMachine();
  m.master = EvilDisk();
  m.slave = EvilDvd();
  m.ahci = AhciConfig{};
  m.ahci->ports.resize(2);
  m.ahci->ports[0] = AhciPortConfig{.drive = EvilDisk()};
  m.ahci->ports[1] = AhciPortConfig{.drive = EvilDvd()};
  return m;
}

// The bytes of the output that are neither printable nor the program's own
// line ends and backspaces (the speed line goes back over its progress text).
std::string ControlBytesOf(const std::string& output) {
  std::string found;
  for (size_t i = 0; i < output.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(output[i]);
    const bool line_end = (c == '\r' && i + 1 < output.size() && output[i + 1] == '\n') ||
                          (c == '\n' && i > 0 && output[i - 1] == '\r');
    if ((c < 0x20 && c != '\b' && !line_end) || c == 0x7F || c == 0xFF) found += static_cast<char>(c);
  }
  return found;
}

TEST(DriveText, NoControlByteReachesTheScreen) {
  const MachineConfig m = EvilMachine();
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/X"}, {"/S"},
                                               {"/A", "/X", "/S"}, {"/A", "/I", "/X"}}) {
    SCOPED_TRACE(args.empty() ? "no options" : args[0] + (args.size() > 1 ? args[1] : ""));
    const RunResult r = RunProgram(m, args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(ControlBytesOf(r.output), "");
    for (const std::string& line : SplitLines(r.output)) {
      // A backspace takes back the character before it.
      EXPECT_LE(line.size() - std::count(line.begin(), line.end(), '\b') * 2, 79u) << line;
    }
  }
}

TEST(DriveText, FieldsShowTheirTextWithQuestionMarks) {
  const RunResult r = RunProgram(EvilMachine(), {"/A", "/X"});
  const std::vector<std::string> lines = SplitLines(r.output);
  const auto count = [&](const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
  };
  // The disk on the primary and on the SATA port, the DVD drive on both too.
  EXPECT_EQ(count(M(MsgModel) + "EVIL??DRIVE??[2J??"), 4);
  EXPECT_EQ(count(M(MsgSerial) + "SER ?[0m"), 2);
  EXPECT_EQ(count(M(MsgReference) + "1.0?"), 2);
}

}  // namespace
