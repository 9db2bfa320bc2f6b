#include "driver/drive_choice.h"

#include "common/console_writer.h"
#include "driver/options.h"
#include "hw/channel.h"
#include "report/drive_list.h"

DriveChoice Choice;

void DriveChoice::Begin(uint8_t chosen, bool brief) {
  one_ = chosen != kNoDiskNumber;
  chosen_ = chosen;
  brief_ = brief;
  shown_ = false;
  disk_ = -1;
  by_number_ = false;
}

void DriveChoice::BeginFromOptions() {
  // Bad values under /A, /B or /C ended the run before this.
  Begin(Options.AllChannels && Options.DiskGiven ? static_cast<uint8_t>(Options.Disk) : kNoDiskNumber,
        Options.Brief);
  disk_ = Options.Disk;
  by_number_ = Options.ChannelGiven && Options.DiskGiven;
}

uint8_t DriveChoice::UnitsOf(uint8_t first_disk) const {
  bool master = disk_ <= 0;
  bool slave = disk_ == -1 || disk_ == 1;
  if (by_number_) {
    // /C: 0 or 1 the unit, else the number the drive is printed under.
    const uint8_t number = static_cast<uint8_t>(disk_);
    master = number == 0 || number == first_disk;
    slave = number == 1 || number == first_disk + 1;
  }
  return static_cast<uint8_t>((master ? 1 : 0) | (slave ? 2 : 0));
}

uint8_t DriveChoice::Number() const { return one_ ? chosen_ : kNoDiskNumber; }

void DriveChoice::ShowScan() { Console.Mute(brief_ || !Every()); }

void DriveChoice::ShowChannel(uint8_t first_disk) {
  Console.Mute(brief_ || !(Every() || (chosen_ >= first_disk && chosen_ < first_disk + kUnitsPerChannel)));
}

bool DriveChoice::ShowDrive(uint8_t number, const ControllerLine* line) {
  if (Every()) {
    ShowScan();
    return true;
  }
  const bool chosen = number == chosen_;
  Console.Mute(brief_ || !chosen);
  if (chosen) {
    shown_ = true;
    if (line != nullptr) line->print(line->controller);
  }
  return chosen;
}
