// The SMART section of a disk's report (/S): the drive's own verdict, then
// its attributes. It reads the drive only through the three SMART reads,
// and only when identify words 82 and 85 say SMART is there and on.
#include "common/console_writer.h"
#include "hw/smart.h"
#include "messages/catalogue.h"
#include "report/sections.h"
#include "report/smart_fields.h"
#include "report/smart_lines.h"
#include "report/smart_logs.h"

namespace {
IdentifyBlock SmartData;
IdentifyBlock SmartThresholds;
DecodedSmart Smart;

// The health line when SMART cannot be read; true when it can.
bool PrintAvailability(const IdentifyBlock& identify) {
  switch (SmartAvailabilityOf(identify)) {
    case SmartAvailability::kNotSupported:
      Console.Put(MsgSmartHealth).Put(MsgSmartNotSupported).Line();
      return false;
    case SmartAvailability::kDisabled:
      Console.Put(MsgSmartHealth).Put(MsgSmartDisabled).Line();
      return false;
    case SmartAvailability::kEnabled:
      break;
  }
  return true;
}

// A refused command shows its error code in place of the value.
bool PrintRefused(const Message& label, const CommandResult& result) {
  if (result.outcome == kIdentified) return false;
  Console.Put(label).Put(MsgError).Uint(result.error).Line();
  return true;
}

void PrintHealth(const CommandResult& status) {
  if (PrintRefused(MsgSmartHealth, status)) return;
  Console.Put(MsgSmartHealth);
  switch (SmartVerdictOf(status.lba_mid, status.lba_high)) {
    case SmartVerdict::kPassed:
      Console.Put(MsgSmartPassed);
      break;
    case SmartVerdict::kExceeded:
      Console.Put(MsgSmartFailing);
      break;
    case SmartVerdict::kUnknown:
      Console.Put(MsgSmartUnknownAnswer).Hex(status.lba_mid).Put(MsgHexSuffix).Char('/');
      Console.Hex(status.lba_high).Put(MsgHexSuffix);
      break;
  }
  Console.Line();
}

// The listing of one sector after its header line, or the code the drive
// refused it with on that line.
void ListSector(const Message& header, const CommandResult& result, const IdentifyBlock& sector) {
  Console.Line();
  if (PrintRefused(header, result)) return;
  Console.Put(header).Line();
  Console.Line();
  ListBlock(sector, kIdentifyWords * 2);
}

bool ReadLog(const DriveLink& d, uint8_t address, IdentifyBlock& sector) {
  return ReadSmartLog(d, address, sector).outcome == kIdentified;
}

// Identify word 84 (valid when bits 15:14 = 01b) bit 0, or bit 0 of the
// SMART data's error logging capability (byte 370): the drive logs errors.
constexpr uint16_t kWordFeaturesExtension = 84;
constexpr uint16_t kErrorLoggingByte = 370;

bool LogsErrors(const IdentifyBlock& identify, const IdentifyBlock& data) {
  const uint16_t word = identify.words[kWordFeaturesExtension];
  return ((word & 0xC000) == 0x4000 && (word & 1) != 0) || (IdentifyByte(data, kErrorLoggingByte) & 1) != 0;
}

// The two logs, read into `sector` one after the other. A log the drive
// does not keep, or refuses, is one line: it says nothing about the drive.
void PrintLogs(const DriveLink& d, const IdentifyBlock& identify, IdentifyBlock& sector) {
  if (LogsErrors(identify, SmartData) && ReadLog(d, kAtaLogSummaryError, sector)) {
    DecodedErrorLog errors;
    DecodeErrorLog(sector, errors);
    PrintErrorLog(errors);
  } else {
    PrintLogNotAvailable(MsgSmartErrorLog);
  }
  if (ReadLog(d, kAtaLogSelfTest, sector)) {
    DecodedSelfTestLog tests;
    DecodeSelfTestLog(sector, tests);
    PrintSelfTestLog(tests);
  } else {
    PrintLogNotAvailable(MsgSmartSelfTestLog);
  }
}

void SmartSection(const DriveLink& d, const IdentifyBlock& identify) {
  if (!PrintAvailability(identify)) return;
  PrintHealth(ReadSmart(d, kAtaSmartReturnStatus, SmartData));
  const CommandResult data = ReadSmart(d, kAtaSmartReadData, SmartData);
  if (PrintRefused(MsgSmartAttributes, data)) return;
  const CommandResult thresholds = ReadSmart(d, kAtaSmartReadThresholds, SmartThresholds);
  if (PrintRefused(MsgSmartAttributes, thresholds)) return;
  DecodeSmart(SmartData, SmartThresholds, Smart);
  PrintSmartAttributes(Smart);
  // The thresholds are decoded: their sector takes the logs.
  PrintLogs(d, identify, SmartThresholds);
}

void SmartListing(const DriveLink& d, const IdentifyBlock& identify) {
  if (!PrintAvailability(identify)) return;
  ListSector(MsgSmartDataListHeader, ReadSmart(d, kAtaSmartReadData, SmartData), SmartData);
  ListSector(MsgSmartThresholdsListHeader, ReadSmart(d, kAtaSmartReadThresholds, SmartThresholds), SmartThresholds);
}
}  // namespace

void ReportSmart(const IdeChannel& channel, uint8_t unit, const IdentifyBlock& identify) {
  SmartSection(DriveLink{&channel, unit, nullptr}, identify);
}

void ReportSmartListing(const IdeChannel& channel, uint8_t unit, const IdentifyBlock& identify) {
  SmartListing(DriveLink{&channel, unit, nullptr}, identify);
}

void ReportSmart(const SataPort& port, const IdentifyBlock& identify) {
  SmartSection(DriveLink{nullptr, 0, &port}, identify);
}

void ReportSmartListing(const SataPort& port, const IdentifyBlock& identify) {
  SmartListing(DriveLink{nullptr, 0, &port}, identify);
}
