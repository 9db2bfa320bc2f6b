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
  bool brief_;
  bool shown_;
};

extern DriveChoice Choice;
