#include "driver/drive_choice.h"

#include "common/console_writer.h"
#include "hw/channel.h"
#include "report/drive_list.h"

DriveChoice Choice;

void DriveChoice::Begin(uint8_t chosen, bool brief) {
  one_ = chosen != kNoDiskNumber;
  chosen_ = chosen;
  brief_ = brief;
  shown_ = false;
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
