// The drive /D chose under /A or /B, as one object: which number it is,
// whether its report has been printed, and what of the scan the console
// lets through. Every report asks it; nothing else mutes the console for
// the scan or prints a controller's line a second time.
//
// Without a choice every report is shown (under /B none is: the table is
// printed alone). With one, the scan still reads every drive, but only the
// chosen drive's report gets through, under its channel's header or its
// controller's line, which is printed again above it.
#pragma once
#include <stdint.h>

// A controller's line, to print above the chosen drive: a routine and what
// it prints from.
struct ControllerLine {
  void (*print)(const void* controller);
  const void* controller;
};

class DriveChoice {
 public:
  // At the start of a run: `chosen` the number /D gave under /A or /B, or
  // kNoDiskNumber; `brief` under /B.
  void Begin(uint8_t chosen, bool brief);
  // The same from the options, once they are read: /D's value in its
  // three readings (a plain run's fallback, /C's unit or number, the
  // number under /A and /B) is read here and nowhere else.
  void BeginFromOptions();
  // Without /A: the drives of the channel whose master is disk
  // `first_disk` that /D chooses, bit 0 the master, bit 1 the slave.
  uint8_t UnitsOf(uint8_t first_disk) const;
  // Without /A: the number /D gave, for the line that says no drive has
  // it (/C), and whether it is one a plain run reports no drive for (2 to
  // 127).
  uint8_t PlainNumber() const { return static_cast<uint8_t>(disk_); }
  bool PlainNoDrive() const { return !by_number_ && disk_ > 1; }
  // The chosen number, or kNoDiskNumber when every drive is shown.
  uint8_t Number() const;
  bool Every() const { return !one_; }
  // The scan's own lines (empty lines between controllers, the lines of
  // what holds no drive): shown only when every drive is.
  void ShowScan();
  // A channel's header: shown when one of its two drives is chosen.
  void ShowChannel(uint8_t first_disk);
  // Before drive `number`'s report: true when it is shown. When it is the
  // chosen one, `line` (when given) is printed first.
  bool ShowDrive(uint8_t number, const ControllerLine* line);
  // After that report: the scan's lines as ShowScan has them.
  void DriveDone() { ShowScan(); }
  // A report of the choice was printed (by ShowDrive, or by a plain run's
  // own choice, MarkShown).
  bool Shown() const { return shown_; }
  void MarkShown() { shown_ = true; }

 private:
  // No initialisers: the object lives in zeroed memory, with no
  // constructor to run (DOS and UEFI run none); zeroed, it shows every
  // drive.
  bool one_;  // a drive is chosen: chosen_
  uint8_t chosen_;
  // Without /A: /D's value as a plain run reads it (-1 both drives, as
  // Begin leaves it), and whether /C reads it as a unit or a printed
  // number instead.
  int8_t disk_;
  bool by_number_;
  bool brief_;
  bool shown_;
};

extern DriveChoice Choice;
