#include "driver/options.h"

#include "common/console_writer.h"
#include "hw/firmware_pass_thru.h"
#include "messages/catalogue.h"
#include "os/os_services.h"

OptionsRecord Options;
Text CommandTail;

namespace {

// Position (0-based) of the first occurrence of the two characters, or -1.
int16_t FindOption(const char* option) {
  for (uint16_t i = 0; i + 1 < CommandTail.length; ++i) {
    if (CommandTail.chars[i] == static_cast<uint8_t>(option[0]) &&
        CommandTail.chars[i + 1] == static_cast<uint8_t>(option[1])) {
      return static_cast<int16_t>(i);
    }
  }
  return -1;
}

void PrintHelp() {
  for (uint8_t i = 0; i < MsgSyntaxLines.count; ++i) Console.Put(*MsgSyntaxLines.lines[i]).Line();
  Console.Put(MsgHelpDisk).Line();
  Console.Put(MsgHelpDiskNumber).Line();
  Console.Put(MsgHelpList).Line();
  Console.Put(MsgHelpSize).Line();
  Console.Put(MsgHelpSizeNvme).Line();
  Console.Put(MsgHelpInvert).Line();
  Console.Put(MsgHelpExtended).Line();
  Console.Put(MsgHelpSmart).Line();
  Console.Put(MsgHelpExitCode).Line();
  Console.Put(MsgHelpChannel).Line();
  Console.Put(MsgHelpAll).Line();
  Console.Put(MsgHelpBrief).Line();
  if constexpr (kUefiProgram) Console.Put(MsgHelpRaw).Line();
}

int8_t HexDigitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return static_cast<int8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<int8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<int8_t>(c - 'a' + 10);
  return -1;
}

}  // namespace

void ResetOptions() {
  Options.Disk = -1;
  Options.ListCodes = false;
  Options.SwapTextBytes = true;
  Options.DumpSize = 0;
  Options.NvmeDumpSize = 0;
  Options.Extended = false;
  Options.Channel = 0;
  Options.Smart = false;
  Options.AllChannels = false;
  Options.Brief = false;
  Options.DiskGiven = false;
  Options.ChannelGiven = false;
  Options.DiskValue = kDiskNumber;
  if constexpr (kFirmwarePassThru) Options.Raw = false;
}

bool TailContains(const char* option) { return FindOption(option) >= 0; }

void NormaliseCommandTail() {
  Text& t = CommandTail;
  for (uint16_t i = 0; i < t.length; ++i) {
    if (t.chars[i] >= 'a' && t.chars[i] <= 'z') t.chars[i] = static_cast<uint8_t>(t.chars[i] - 0x20);
  }
  // Put a blank before every "/" that does not follow one, so that "/L64/I"
  // keeps the value of /L apart from the next option. The scan stops at the
  // length the text had before any blank was inserted. Positions here are
  // 0-based: the loop runs from the second character.
  const uint16_t scanned = t.length;
  for (uint16_t i = 1; i < scanned; ++i) {
    if (kDashIsOptionPrefix && t.chars[i] == '-') t.chars[i] = '/';
    if (t.chars[i] == '/' && t.chars[i - 1] != kBlank) {
      // Shift the rest right by one; beyond 255 characters the end is lost.
      uint16_t last = t.length < 255 ? t.length : 254;
      for (uint16_t j = last; j > i; --j) t.chars[j] = t.chars[j - 1];
      t.chars[i] = kBlank;
      if (t.length < 255) ++t.length;
    }
  }
}

Text OptionValue(const char* option, uint8_t option_length) {
  Text value;
  TextClear(value);
  const int16_t found = FindOption(option);
  if (found < 0) return value;
  for (uint16_t p = static_cast<uint16_t>(found) + option_length;
       p < CommandTail.length && CommandTail.chars[p] != kBlank; ++p) {
    TextAppend(value, CommandTail.chars[p]);
  }
  return value;
}

uint16_t ParseNumber(const Text& text) {
  uint32_t value;
  return ReadNumber(text, value) ? static_cast<uint16_t>(value) : 0;
}

bool ReadNumber(const Text& text, uint32_t& value) {
  value = 0;
  uint16_t p = 0;
  const uint16_t n = text.length;
  while (p < n && text.chars[p] == kBlank) ++p;
  if (p == n) return false;
  bool negative = false;
  if (text.chars[p] == '+' || text.chars[p] == '-') {
    negative = text.chars[p] == '-';
    ++p;
    if (p == n) return false;
  }
  if (text.chars[p] == '$') {
    ++p;
    const uint16_t first = p;
    for (; p < n; ++p) {
      const int8_t digit = HexDigitValue(text.chars[p]);
      if (digit < 0) break;
      if ((value & 0xF0000000u) != 0) return false;  // a 1 bit would be shifted out
      value = value << 4 | static_cast<uint8_t>(digit);
    }
    if (p == first || p != n) return false;
    if (negative) value = 0u - value;  // two's complement, no range check
  } else {
    const uint16_t first = p;
    for (; p < n && text.chars[p] >= '0' && text.chars[p] <= '9'; ++p) {
      if (value >= 268435456u) return false;
      value = value * 10 + (text.chars[p] - '0');
    }
    if (p == first || p != n) return false;
    if (negative) {
      if (value > 2147483648u) return false;
      value = 0u - value;
    } else if (value > 2147483647u) {
      return false;
    }
  }
  return true;
}

bool ParseCommandLine() {
  uint8_t raw[256];
  SystemReadCommandTail(raw);
  CommandTail.length = raw[0];
  for (uint16_t i = 0; i < 255; ++i) CommandTail.chars[i] = raw[i + 1];
  return ParseCommandTail();
}

bool ParseCommandTail() {
  NormaliseCommandTail();

  if (TailContains("/?") || (kHelpOnSlashH && TailContains("/H"))) {
    PrintHelp();
    return true;
  }
  Options.SwapTextBytes = !TailContains("/I");
  Options.Extended = TailContains("/X");
  Options.Smart = TailContains("/S");
  // The overview alone still needs every drive identified as /A does.
  Options.Brief = TailContains("/B");
  Options.AllChannels = TailContains("/A") || Options.Brief;
  // Elsewhere /R is text that is not an option, as on DOS.
  if constexpr (kFirmwarePassThru) Options.Raw = TailContains("/R");
  Options.ListCodes = TailContains("/L");
  if (Options.ListCodes) {
    const uint16_t size = ParseNumber(OptionValue("/L", 2));
    // An NVMe drive's identify structure is 4096 bytes; an ATA block 512.
    Options.NvmeDumpSize = size == 0 || size > 4096 ? 128 : size;
    Options.DumpSize = size == 0 || size > 512 ? 128 : size;
  }
  Options.DiskGiven = TailContains("/D");
  Options.ChannelGiven = TailContains("/C");
  if (Options.DiskGiven) {
    uint32_t value;
    const bool number = ReadNumber(OptionValue("/D", 2), value);
    if (!number) value = 0;
    Options.Disk = static_cast<int8_t>(static_cast<uint8_t>(value));
    // 255 stands for no choice in the drive list: no drive has it.
    Options.DiskValue = !number ? kDiskNotNumber : value < 255 ? kDiskNumber : kDiskBeyond;
  }
  // Read as the drive number is: its low 8 bits.
  if (TailContains("/C")) Options.Channel = static_cast<uint8_t>(ParseNumber(OptionValue("/C", 2)));
  return false;
}
