// The SMART section of a disk's report (/S): the drive's own verdict, then
// its attributes. It reads the drive only through the three SMART reads,
// and only when identify words 82 and 85 say SMART is there and on.
#include "common/console_writer.h"
#include "hw/smart.h"
#include "messages/catalogue.h"
#include "report/sections.h"
#include "report/smart_fields.h"
#include "report/smart_lines.h"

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

// The section over either transport: `read(subcommand, sector)` makes one
// of the three reads.
template <typename Read>
void SmartSection(Read read, const IdentifyBlock& identify) {
  if (!PrintAvailability(identify)) return;
  PrintHealth(read(kAtaSmartReturnStatus, SmartData));
  const CommandResult data = read(kAtaSmartReadData, SmartData);
  if (PrintRefused(MsgSmartAttributes, data)) return;
  const CommandResult thresholds = read(kAtaSmartReadThresholds, SmartThresholds);
  if (PrintRefused(MsgSmartAttributes, thresholds)) return;
  DecodeSmart(SmartData, SmartThresholds, Smart);
  PrintSmartAttributes(Smart);
}

template <typename Read>
void SmartListing(Read read, const IdentifyBlock& identify) {
  if (!PrintAvailability(identify)) return;
  ListSector(MsgSmartDataListHeader, read(kAtaSmartReadData, SmartData), SmartData);
  ListSector(MsgSmartThresholdsListHeader, read(kAtaSmartReadThresholds, SmartThresholds),
             SmartThresholds);
}
}  // namespace

void ReportSmart(const IdeChannel& channel, uint8_t unit, const IdentifyBlock& identify) {
  SmartSection([&](uint8_t sub, IdentifyBlock& sector) { return ReadSmart(channel, unit, sub, sector); },
               identify);
}

void ReportSmartListing(const IdeChannel& channel, uint8_t unit, const IdentifyBlock& identify) {
  SmartListing([&](uint8_t sub, IdentifyBlock& sector) { return ReadSmart(channel, unit, sub, sector); },
               identify);
}

void ReportSmart(const SataPort& port, const IdentifyBlock& identify) {
  SmartSection([&](uint8_t sub, IdentifyBlock& sector) { return ReadSmart(port, sub, sector); }, identify);
}

void ReportSmartListing(const SataPort& port, const IdentifyBlock& identify) {
  SmartListing([&](uint8_t sub, IdentifyBlock& sector) { return ReadSmart(port, sub, sector); }, identify);
}
