// The SMART section of a disk's report (/S): the drive's own verdict, then
// its attributes. It reads the drive only through the three SMART reads,
// and only when identify words 82 and 85 say SMART is there and on.
#include "common/console_writer.h"
#include "hw/smart.h"
#include "messages/catalogue.h"
#include "report/overview.h"
#include "report/sections.h"
#include "report/smart_fields.h"
#include "report/smart_lines.h"

namespace {
IdentifyBlock SmartData;
IdentifyBlock SmartThresholds;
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

// The section over either transport: `read(subcommand, sector)` makes one
// of the three reads.
template <typename Read>
DriveHealth SmartSection(Read read, const IdentifyBlock& identify) {
  const DriveHealth unavailable = PrintAvailability(identify);
  if (unavailable != kHealthNotRead) return unavailable;
  const DriveHealth health = PrintHealth(read(kAtaSmartReturnStatus, SmartData));
  const CommandResult data = read(kAtaSmartReadData, SmartData);
  if (PrintRefused(MsgSmartAttributes, data)) return health;
  const CommandResult thresholds = read(kAtaSmartReadThresholds, SmartThresholds);
  if (PrintRefused(MsgSmartAttributes, thresholds)) return health;
  DecodeSmart(SmartData, SmartThresholds, Smart);
  PrintSmartAttributes(Smart);
  return health;
}

template <typename Read>
void SmartListing(Read read, const IdentifyBlock& identify) {
  if (PrintAvailability(identify) != kHealthNotRead) return;
  ListSector(MsgSmartDataListHeader, read(kAtaSmartReadData, SmartData), SmartData);
  ListSector(MsgSmartThresholdsListHeader, read(kAtaSmartReadThresholds, SmartThresholds),
             SmartThresholds);
}
}  // namespace

DriveHealth ReportSmart(const IdeChannel& channel, uint8_t unit, const IdentifyBlock& identify) {
  return SmartSection([&](uint8_t sub, IdentifyBlock& sector) { return ReadSmart(channel, unit, sub, sector); },
               identify);
}

void ReportSmartListing(const IdeChannel& channel, uint8_t unit, const IdentifyBlock& identify) {
  SmartListing([&](uint8_t sub, IdentifyBlock& sector) { return ReadSmart(channel, unit, sub, sector); },
               identify);
}

DriveHealth ReportSmart(const SataPort& port, const IdentifyBlock& identify) {
  return SmartSection([&](uint8_t sub, IdentifyBlock& sector) { return ReadSmart(port, sub, sector); }, identify);
}

void ReportSmartListing(const SataPort& port, const IdentifyBlock& identify) {
  SmartListing([&](uint8_t sub, IdentifyBlock& sector) { return ReadSmart(port, sub, sector); }, identify);
}
