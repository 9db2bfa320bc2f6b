// The one writer to standard output.
//
// A write statement is a chain of items closed by Line() (CR LF) or End()
// (line left open):   Console.Put(MsgError).Int(4).Put(MsgBeforeIdent).Line();
// On a character device every statement is flushed when it closes, so a
// label or progress text shows at once. On a file the bytes go through a
// 128-byte buffer written when full and at Finish().
//
// A failed write (on a file also a short one: the disk is full, error 101)
// is recorded; from then on every write does nothing. What happens next is
// the build's choice: the French build ends the program at the end of the
// failing statement with a "Runtime error" line, the English build carries
// on silently. Both end with the exit code FailedWriteExitCode gives.
#pragma once
#include <stdint.h>

#include "common/real48.h"
#include "common/text.h"

class ConsoleWriter {
 public:
  static constexpr uint16_t kBufferSize = 128;
  static constexpr uint16_t kShortWriteError = 101;

  // Asks the system once whether standard output is a character device.
  void Init();

  ConsoleWriter& Put(const Message& message);
  ConsoleWriter& Put(const Text& text);
  ConsoleWriter& Char(uint8_t c);
  ConsoleWriter& Int(int32_t value);     // signed decimal, no padding
  ConsoleWriter& Uint(uint32_t value);   // unsigned decimal, no padding
  ConsoleWriter& Uint64(uint64_t value); // unsigned decimal, no padding
  ConsoleWriter& Hex(uint8_t value);     // two uppercase hex digits
  // Fixed point with the given decimals, at least one digit before the point.
  ConsoleWriter& Real(const Real48& value, uint8_t decimals);

  void Line();  // ends the statement with CR LF
  void End();   // ends the statement, line left open

  // Writes out what is buffered; called once when the program ends.
  void Finish();

  // While muted, every write is dropped: the parts of a scan that are run
  // but not shown (the per-drive reports under /B, the drives that /D did
  // not choose under /A).
  void Mute(bool muted) { muted_ = muted; }
  bool Muted() const { return muted_; }

  // Columns written since the last line end; with a clip set, what would
  // go at or past that column of the line is dropped (a table's cell that
  // must not run into the next). 0 takes the clip away; Line() does too.
  uint8_t Column() const { return column_; }
  void Clip(uint8_t column) { clip_ = column; }

  // 0 while every write succeeded, else the recorded error number.
  uint16_t Error() const { return error_; }

 private:
  void Emit(uint8_t c);
  void Emit(const char* bytes, uint16_t length);
  void Flush();
  void CloseStatement();
  [[noreturn]] void RuntimeError();

  uint8_t buffer_[kBufferSize];
  uint16_t used_;
  uint16_t error_;
  bool is_device_;
  bool muted_;
  uint8_t column_;
  uint8_t clip_;
  uint32_t statements_;  // statements closed so far: locates a failing one
};

extern ConsoleWriter Console;

// The exit code that reports a failed write with this error number: its low
// 8 bits, except that 0 would pass for success and 255 for Ctrl-Break, so
// both of those become 101 (the disk-full code).
uint8_t FailedWriteExitCode(uint16_t error);
