// The command line: /D disk, /L[size], /I, /X, /S, /C channel, /A, /B, the help request /?
// and, in the programs that can read drives through the firmware, /R.
#pragma once
#include <stdint.h>

#include "common/text.h"

// What followed /D, as /A and /C read it: a drive number (0 to 254), a
// number no drive is reported under, or no number at all.
enum DiskTyped : uint8_t { kDiskNumber, kDiskBeyond, kDiskNotNumber };

struct OptionsRecord {
  int8_t Disk;         // -1: both drives; 0 or below: drive 0; 1: drive 1
  bool ListCodes;      // hexadecimal listing instead of the summary
  bool SwapTextBytes;  // put the text fields in reading order
  uint16_t DumpSize;   // bytes listed, 1 to 512
  uint16_t NvmeDumpSize;  // of an NVMe drive's structure, 1 to 4096
  bool Extended;       // the extended identification after the summary
  uint8_t Channel;     // 1: the secondary IDE channel; 2: both; else the primary
  bool Smart;          // the SMART health and attributes after the summary
  bool AllChannels;    // every IDE channel and disk controller of the PC (/A)
  bool Brief;          // /B: as /A, but the overview table alone
  bool DiskGiven;      // /D occurs: under /A and /C it chooses by printed number
  bool ChannelGiven;   // /C occurs
  DiskTyped DiskValue;  // with DiskGiven
  bool Raw;            // /R (UEFI): every drive read directly, none through the firmware
};

extern OptionsRecord Options;
extern Text CommandTail;

// Sets Options to its values before parsing.
void ResetOptions();
// Reads and normalises the command tail, then fills Options. When the help
// is asked for, prints it, leaves Options as they were and returns true: the
// caller ends the program.
[[nodiscard]] bool ParseCommandLine();
// The same on a CommandTail already in place.
[[nodiscard]] bool ParseCommandTail();
// The characters after the first occurrence of option, up to the next blank.
Text OptionValue(const char* option, uint8_t option_length);
// A signed 32-bit number, decimal or $hexadecimal; its low 16 bits, or 0
// when the text is not a valid number.
uint16_t ParseNumber(const Text& text);
// The same reading: false when the text is not a valid number, else true
// with its 32 bits in `value` (a negative number in two's complement).
bool ReadNumber(const Text& text, uint32_t& value);

// Normalisation alone (upper case, a blank before every "/"), for tests.
void NormaliseCommandTail();
// Does the normalised tail contain the two characters of option?
bool TailContains(const char* option);
