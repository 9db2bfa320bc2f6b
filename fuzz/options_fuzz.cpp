// Fuzz target: the command-line parser on every command tail of 0 to 255
// bytes of any value, handed over as DOS would (length byte, characters).
//
// Besides the sanitizers' checks, the result is compared with a plain
// string model of the parser: the normalised tail, the Options record and
// the help, which must be the help lines and nothing else, reported to
// the caller (the parser never ends the program itself).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/console_writer.h"
#include "driver/options.h"
#include "driver/program.h"
#include "fuzz/fuzz_support.h"
#include "messages/catalogue.h"
#include "platform/sim/console_sink.h"
#include "platform/sim/host_system.h"

namespace {

std::string Normalise(std::string t) {
  for (char& c : t) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  const size_t scanned = t.size();
  for (size_t i = 1; i < scanned; ++i) {
    if (kDashIsOptionPrefix && t[i] == '-') t[i] = '/';
    if (t[i] == '/' && t[i - 1] != ' ') {
      t.insert(i, 1, ' ');
      if (t.size() > 255) t.resize(255);
    }
  }
  return t;
}

// The low 16 bits of the number, 0 when the text is no valid number.
uint16_t Number(const std::string& text) {
  size_t p = text.find_first_not_of(' ');
  if (p == std::string::npos) return 0;
  bool negative = false;
  if (text[p] == '+' || text[p] == '-') {
    negative = text[p] == '-';
    if (++p == text.size()) return 0;
  }
  int64_t value = 0;
  if (text[p] == '$') {
    const std::string digits = text.substr(p + 1);
    if (digits.empty()) return 0;
    for (char c : digits) {
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else return 0;
      value = value * 16 + d;
      if (value > 0xFFFFFFFFll) return 0;
    }
    const uint32_t bits = static_cast<uint32_t>(value);
    return static_cast<uint16_t>(negative ? 0u - bits : bits);
  }
  const std::string digits = text.substr(p);
  if (digits.empty()) return 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    if (value > 2147483648ll) return 0;
  }
  if (!negative && value > 2147483647ll) return 0;
  return static_cast<uint16_t>(negative ? -value : value);
}

std::optional<std::string> Value(const std::string& tail, const char* option) {
  const size_t at = tail.find(option);
  if (at == std::string::npos) return std::nullopt;
  const size_t from = at + 2;
  const size_t to = tail.find(' ', from);
  return tail.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

std::string SyntaxLines() {
  std::string text;
  for (uint8_t i = 0; i < MsgSyntaxLines.count; ++i) text += M(*MsgSyntaxLines.lines[i]) + "\r\n";
  return text;
}

std::string HelpText() {
  return SyntaxLines() + M(MsgHelpDisk) + "\r\n" + M(MsgHelpDiskNumber) + "\r\n" + M(MsgHelpList) +
         "\r\n" + M(MsgHelpSize) + "\r\n" + M(MsgHelpSizeNvme) + "\r\n" + M(MsgHelpInvert) + "\r\n" + M(MsgHelpExtended) + "\r\n" +
         M(MsgHelpSmart) + "\r\n" + M(MsgHelpExitCode) + "\r\n" + M(MsgHelpChannel) + "\r\n" +
         M(MsgHelpAll) + "\r\n" + M(MsgHelpBrief) + "\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CheckBufferRedzones();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 255) return -1;  // DOS hands over at most 255 characters
  const std::string typed(reinterpret_cast<const char*>(data), size);

  CaptureConsole console;
  InstalledSystem system(DosCommandTail::FromChars(typed), console);
  ResetOptions();
  Console.Init();
  bool help_shown = false;
  try {
    help_shown = ParseCommandLine();
  } catch (const ProgramExit&) {
    FuzzFail("the parser ended the program itself");
  }
  Console.Finish();  // the caller writes out what the help left buffered

  const std::string expected_tail = Normalise(typed);
  const std::string tail(reinterpret_cast<const char*>(CommandTail.chars), CommandTail.length);
  FuzzCheck(tail == expected_tail, "normalised tail differs from the model");

  const bool help = expected_tail.find("/?") != std::string::npos ||
                    (kHelpOnSlashH && expected_tail.find("/H") != std::string::npos);
  if (help) {
    FuzzCheck(help_shown, "the help was asked for but the parser did not say so");
    FuzzCheck(console.Bytes() == HelpText(), "the help text is not the help lines");
    return 0;
  }
  FuzzCheck(!help_shown, "the parser reported a help request that was not made");
  FuzzCheck(console.Bytes().empty(), "the parser wrote something without a help request");

  FuzzCheck(Options.SwapTextBytes == (expected_tail.find("/I") == std::string::npos), "/I");
  FuzzCheck(Options.Extended == (expected_tail.find("/X") != std::string::npos), "/X");
  FuzzCheck(Options.Smart == (expected_tail.find("/S") != std::string::npos), "/S");
  const bool brief = expected_tail.find("/B") != std::string::npos;
  FuzzCheck(Options.Brief == brief, "/B");
  FuzzCheck(Options.AllChannels == (brief || expected_tail.find("/A") != std::string::npos), "/A");
  const std::optional<std::string> list = Value(expected_tail, "/L");
  FuzzCheck(Options.ListCodes == list.has_value(), "/L");
  if (list) {
    uint16_t size = Number(*list);
    if (size == 0 || size > 512) size = 128;
    FuzzCheck(Options.DumpSize == size, "listing size differs from the model");
  } else {
    FuzzCheck(Options.DumpSize == 0, "listing size set without /L");
  }
  const std::optional<std::string> disk = Value(expected_tail, "/D");
  const int8_t expected_disk = disk ? static_cast<int8_t>(static_cast<uint8_t>(Number(*disk))) : -1;
  FuzzCheck(Options.Disk == expected_disk, "disk choice differs from the model");
  return 0;
}
