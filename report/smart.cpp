// The SMART section of a disk's report (/S): the drive's own verdict, then
// its attributes. It reads the drive only through the three SMART reads,
// and only when identify words 82 and 85 say SMART is there and on.
#include "common/console_writer.h"
#include "hw/shared_buffers.h"
#include "hw/smart.h"
#include "messages/catalogue.h"
#include "report/overview.h"
#include "report/sections.h"
#include "report/smart_fields.h"
#include "report/smart_layouts.h"
#include "report/smart_lines.h"
#include "report/smart_logs.h"

namespace {
IdentifyBlock& SmartData = SharedBuffers.ata.smart_data;
IdentifyBlock& SmartThresholds = SharedBuffers.ata.smart_thresholds;
DecodedSmart Smart;

// The health line when SMART cannot be read, and the verdict the overview
// shows for it; kHealthNotRead when it can be read.
DriveHealth PrintAvailability(const IdentifyBlock& identify) {
  switch (SmartAvailabilityOf(identify)) {
    case SmartAvailability::kNotSupported:
      Console.Put(MsgSmartHealth).Put(MsgSmartNotSupported).Line();
      return kHealthNotSupported;
    case SmartAvailability::kDisabled:
      Console.Put(MsgSmartHealth).Put(MsgSmartDisabled).Line();
      return kHealthDisabled;
    case SmartAvailability::kEnabled:
      break;
  }
  return kHealthNotRead;
}

// A refused command shows what failed, in words, in place of the value.
bool PrintRefused(const Message& label, const CommandResult& result) {
  if (result.outcome == kIdentified) return false;
  Console.Put(label);
  PutFailureWords(result);
  Console.Line();
  return true;
}

DriveHealth PrintHealth(const CommandResult& status) {
  if (PrintRefused(MsgSmartHealth, status)) return kHealthUnknown;
  Console.Put(MsgSmartHealth);
  DriveHealth health = kHealthUnknown;
  switch (SmartVerdictOf(status.lba_mid, status.lba_high)) {
    case SmartVerdict::kPassed:
      Console.Put(MsgSmartPassed);
      health = kHealthPassed;
      break;
    case SmartVerdict::kExceeded:
      Console.Put(MsgSmartFailing);
      health = kHealthFailing;
      break;
    case SmartVerdict::kUnknown:
      Console.Put(MsgSmartUnknownAnswer).Hex(status.lba_mid).Put(MsgHexSuffix).Char('/');
      Console.Hex(status.lba_high).Put(MsgHexSuffix);
      break;
  }
  Console.Line();
  return health;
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
constexpr uint16_t kErrorLoggingByte = offsetof(SmartDataSector, error_logging);

bool LogsErrors(const IdentifyBlock& identify, const IdentifyBlock& data) {
  const uint16_t word = identify.words[kWordFeaturesExtension];
  return ((word & 0xC000) == 0x4000 && (word & 1) != 0) || (IdentifyByte(data, kErrorLoggingByte) & 1) != 0;
}

// The attributes and the two logs. The logs are read first, into
// `sector` one after the other: whether the self-test status of the data
// sector means a test that completed or none ever run, only the self-test
// log tells. A log the drive does not keep, or refuses, is one line: it
// says nothing about the drive.
void PrintAttributesAndLogs(const DriveLink& d, const IdentifyBlock& identify, IdentifyBlock& sector) {
  DecodedErrorLog errors{};
  const bool have_errors = LogsErrors(identify, SmartData) && ReadLog(d, kAtaLogSummaryError, sector);
  if (have_errors) DecodeErrorLog(sector, errors);
  DecodedSelfTestLog tests{};
  const bool have_tests = ReadLog(d, kAtaLogSelfTest, sector);
  if (have_tests) DecodeSelfTestLog(sector, tests);
  PrintSmartAttributes(Smart, have_tests && tests.count == 0);
  if (have_errors) {
    PrintErrorLog(errors);
  } else {
    PrintLogNotAvailable(MsgSmartErrorLog);
  }
  if (have_tests) {
    PrintSelfTestLog(tests);
  } else {
    PrintLogNotAvailable(MsgSmartSelfTestLog);
  }
}

DriveHealth SmartSection(const DriveLink& d, const IdentifyBlock& identify) {
  const DriveHealth unavailable = PrintAvailability(identify);
  if (unavailable != kHealthNotRead) return unavailable;
  const DriveHealth health = PrintHealth(ReadSmart(d, kAtaSmartReturnStatus, SmartData));
  const CommandResult data = ReadSmart(d, kAtaSmartReadData, SmartData);
  if (PrintRefused(MsgSmartAttributes, data)) return health;
  const CommandResult thresholds = ReadSmart(d, kAtaSmartReadThresholds, SmartThresholds);
  if (PrintRefused(MsgSmartAttributes, thresholds)) return health;
  DecodeSmart(SmartData, SmartThresholds, Smart);
  // The thresholds are decoded: their sector takes the logs.
  PrintAttributesAndLogs(d, identify, SmartThresholds);
  return health;
}

// The sectors are listed raw, but the verdict is the drive's own answer:
// it is shown, counted in the exit code and kept for the overview.
DriveHealth SmartListing(const DriveLink& d, const IdentifyBlock& identify) {
  const DriveHealth unavailable = PrintAvailability(identify);
  if (unavailable != kHealthNotRead) return unavailable;
  const DriveHealth health = PrintHealth(ReadSmart(d, kAtaSmartReturnStatus, SmartData));
  ListSector(MsgSmartDataListHeader, ReadSmart(d, kAtaSmartReadData, SmartData), SmartData);
  ListSector(MsgSmartThresholdsListHeader, ReadSmart(d, kAtaSmartReadThresholds, SmartThresholds), SmartThresholds);
  return health;
}
}  // namespace

DriveHealth ReportSmart(const IdeChannel& channel, uint8_t unit, const IdentifyBlock& identify) {
  return SmartSection(DriveLink{&channel, unit, nullptr}, identify);
}

DriveHealth ReportSmartListing(const IdeChannel& channel, uint8_t unit, const IdentifyBlock& identify) {
  return SmartListing(DriveLink{&channel, unit, nullptr}, identify);
}

DriveHealth ReportSmart(const SataPort& port, const IdentifyBlock& identify) {
  return SmartSection(DriveLink{nullptr, 0, &port}, identify);
}

DriveHealth ReportSmartListing(const SataPort& port, const IdentifyBlock& identify) {
  return SmartListing(DriveLink{nullptr, 0, &port}, identify);
}

DriveHealth ReportSmart(const DriveLink& link, const IdentifyBlock& identify) {
  return SmartSection(link, identify);
}

DriveHealth ReportSmartListing(const DriveLink& link, const IdentifyBlock& identify) {
  return SmartListing(link, identify);
}
