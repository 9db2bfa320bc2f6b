#include "report/smart_logs.h"

#include "common/little_endian.h"
#include "common/console_writer.h"
#include "messages/catalogue.h"
#include "report/ata_command_names.h"
#include "report/smart_layouts.h"
#include "report/smart_lines.h"

namespace {
constexpr uint8_t kErrorStructures = 5;
constexpr uint8_t kErrorStructureBytes = sizeof(SmartErrorStructure);
constexpr uint16_t kErrorCountByte = offsetof(SmartErrorLog, error_count);
// The command register of the fifth command structure: the one that failed.
constexpr uint8_t kFailedCommandByte = offsetof(SmartErrorStructure, commands[4].command);
constexpr uint8_t kErrorDataByte = offsetof(SmartErrorStructure, error);
constexpr uint8_t kSelfTestDescriptors = 21;
constexpr uint16_t kSelfTestDescriptorBytes = sizeof(SmartSelfTestDescriptor);
constexpr uint8_t kDescriptorUsedBytes = kSelfTestDefinedBytes;
constexpr uint16_t kSelfTestIndexByte = offsetof(SmartSelfTestLog, index);
constexpr uint16_t kFirstStructure = offsetof(SmartErrorLog, structures);
static_assert(kFirstStructure == offsetof(SmartSelfTestLog, descriptors), "both rings start at byte 2");

// The sector's bytes in memory order (byte 2k is word k's low byte).
const uint8_t* BytesOf(const IdentifyBlock& s) { return reinterpret_cast<const uint8_t*>(s.words); }

bool SumsToZero(const uint8_t* b) {
  uint8_t sum = 0;
  for (uint16_t i = 0; i < 512; ++i) sum = static_cast<uint8_t>(sum + b[i]);
  return sum == 0;
}

bool AllZero(const uint8_t* b, uint8_t count) {
  for (uint8_t i = 0; i < count; ++i) {
    if (b[i] != 0) return false;
  }
  return true;
}

// The slot `back` places before the newest (index 1-based), in a ring of
// `slots`.
uint8_t SlotBefore(uint8_t index, uint8_t back, uint8_t slots) {
  return static_cast<uint8_t>((index - 1 + slots - back) % slots);
}

void DecodeErrorEntry(const uint8_t* structure, ErrorLogEntry& e) {
  const uint8_t* data = structure + kErrorDataByte;
  e.command = structure[kFailedCommandByte];
  e.features = structure[offsetof(SmartErrorStructure, commands[4].features)];
  e.error = data[offsetof(SmartErrorData, error)];
  // LBA low, mid, high and the device register's head bits.
  e.lba = LeDword(data + offsetof(SmartErrorData, lba_low)) & 0x0FFFFFFF;
  e.status = data[offsetof(SmartErrorData, status)];
  e.hour = LeWord(data + offsetof(SmartErrorData, hour));
}

void PrintChecksum(bool ok, const Message& which) {
  if (!ok) Console.Put(MsgSmartChecksum).Put(which).Line();
}

// "at 41810 h", the power-on hour a log entry gives.
void PutHour(uint16_t hour) { Console.Put(MsgLogAt).Uint(hour).Put(MsgLogHours); }
}  // namespace

void DecodeErrorLog(const IdentifyBlock& sector, DecodedErrorLog& log) {
  const uint8_t* b = BytesOf(sector);
  log.checksum_ok = SumsToZero(b);
  log.error_count = LeWord(b + kErrorCountByte);
  log.shown = 0;
  const uint8_t index = b[1];
  if (index == 0 || index > kErrorStructures) return;
  for (uint8_t back = 0; back < kErrorStructures && log.shown < kLogEntriesShown; ++back) {
    const uint8_t* at = b + kFirstStructure + SlotBefore(index, back, kErrorStructures) * kErrorStructureBytes;
    if (!AllZero(at, kErrorStructureBytes)) DecodeErrorEntry(at, log.entries[log.shown++]);
  }
}

void DecodeSelfTestLog(const IdentifyBlock& sector, DecodedSelfTestLog& log) {
  const uint8_t* b = BytesOf(sector);
  log.checksum_ok = SumsToZero(b);
  log.count = 0;
  log.shown = 0;
  for (uint8_t n = 0; n < kSelfTestDescriptors; ++n) {
    if (!AllZero(b + kFirstStructure + n * kSelfTestDescriptorBytes, kDescriptorUsedBytes)) ++log.count;
  }
  const uint8_t index = b[kSelfTestIndexByte];
  if (index == 0 || index > kSelfTestDescriptors) return;
  for (uint8_t back = 0; back < kSelfTestDescriptors && log.shown < kLogEntriesShown; ++back) {
    const uint8_t* at =
        b + kFirstStructure + SlotBefore(index, back, kSelfTestDescriptors) * kSelfTestDescriptorBytes;
    if (AllZero(at, kDescriptorUsedBytes)) continue;
    SelfTestEntry& e = log.entries[log.shown++];
    e.test = at[offsetof(SmartSelfTestDescriptor, test)];
    e.status = at[offsetof(SmartSelfTestDescriptor, status)];
    e.hour = LeWord(at + offsetof(SmartSelfTestDescriptor, hour));
    e.failing_lba = LeDword(at + offsetof(SmartSelfTestDescriptor, failing_lba));
  }
}

void PrintLogNotAvailable(const Message& label) { Console.Put(label).Put(MsgLogNotAvailable).Line(); }

void PrintErrorLog(const DecodedErrorLog& log) {
  Console.Put(MsgSmartErrorLog).Uint(log.error_count).Put(MsgErrorsLogged).Line();
  PrintChecksum(log.checksum_ok, MsgChecksumErrorLog);
  for (uint8_t i = 0; i < log.shown; ++i) {
    // As smartctl prints an error: when, the command by name, the error
    // bits by name, the address.
    const ErrorLogEntry& e = log.entries[i];
    Console.Put(MsgLogIndent);
    PutHour(e.hour);
    Console.Put(MsgLogColon);
    PutAtaCommand(e.command, e.features);
    Console.Put(MsgLogComma);
    PutAtaErrorBits(e.error);
    PutLogSeparator(static_cast<uint8_t>(MsgLogLbaOnly.length + 9));  // 28 bits: 9 digits at most
    Console.Put(MsgLogLbaOnly).Uint(e.lba).Line();
  }
}

void PrintSelfTestLog(const DecodedSelfTestLog& log) {
  Console.Put(MsgSmartSelfTestLog).Uint(log.count).Put(MsgSelfTestsLogged).Line();
  PrintChecksum(log.checksum_ok, MsgChecksumSelfTestLog);
  for (uint8_t i = 0; i < log.shown; ++i) {
    const SelfTestEntry& e = log.entries[i];
    const uint8_t test = static_cast<uint8_t>(e.test & 0x7F);  // captive or not, the same test
    Console.Put(MsgLogIndent);
    if (test < kSelfTestKinds) {
      Console.Put(MsgSelfTestKinds[test]);
    } else {
      Console.Put(MsgPacketTypeOpen).Hex(e.test).Put(MsgHexSuffix);
    }
    Console.Put(MsgLogComma);
    PrintSelfTestResult(e.status);
    // The share of the test left (the in-progress result says it itself).
    const uint8_t result = static_cast<uint8_t>(e.status >> 4);
    if (result != kSelfTestInProgress) {
      PutLogSeparator(static_cast<uint8_t>(3 + MsgSelfTestPercentLeft.length + 1));
      Console.Uint((e.status & 0x0Fu) * 10).Put(MsgSelfTestPercentLeft);
    }
    PutLogSeparator(static_cast<uint8_t>(MsgLogAt.length + 5 + MsgLogHours.length + 1));
    PutHour(e.hour);
    // The first failing LBA, where the test failed on one.
    if (result >= kSelfTestFatal && result <= kSelfTestFailedHandling && e.failing_lba != 0 &&
        e.failing_lba != 0xFFFFFFFF) {
      PutLogSeparator(static_cast<uint8_t>(MsgLogLbaOnly.length + 10));
      Console.Put(MsgLogLbaOnly).Uint(e.failing_lba);
    }
    Console.Line();
  }
}
