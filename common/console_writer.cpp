#include "common/console_writer.h"

#include "common/build_variant.h"
#include "common/decimal.h"
#include "common/hex_byte.h"
#include "os/os_services.h"

ConsoleWriter Console;

void ConsoleWriter::Init() {
  used_ = 0;
  error_ = 0;
  statements_ = 0;
  muted_ = false;
  column_ = 0;
  clip_ = 0;
  is_device_ = SystemStdoutIsDevice();
}

void ConsoleWriter::Emit(uint8_t c) {
  if (error_ != 0 || muted_ || (clip_ != 0 && column_ >= clip_)) return;
  ++column_;
  buffer_[used_++] = c;
  if (used_ == kBufferSize) Flush();
}

void ConsoleWriter::Emit(const char* bytes, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i) Emit(static_cast<uint8_t>(bytes[i]));
}

void ConsoleWriter::Flush() {
  if (error_ == 0 && used_ != 0) {
    uint16_t written = 0;
    const uint16_t code = SystemStdoutWrite(buffer_, used_, &written);
    if (code != 0) {
      error_ = code;
    } else if (written != used_ && !is_device_) {
      error_ = kShortWriteError;  // the disk is full
    }
  }
  used_ = 0;
}

ConsoleWriter& ConsoleWriter::Put(const Message& message) {
  Emit(message.bytes, message.length);
  return *this;
}

ConsoleWriter& ConsoleWriter::Put(const Text& text) {
  for (uint16_t i = 0; i < text.length; ++i) Emit(text.chars[i]);
  return *this;
}

ConsoleWriter& ConsoleWriter::Char(uint8_t c) {
  Emit(c);
  return *this;
}

ConsoleWriter& ConsoleWriter::Uint64(uint64_t value) {
  char digits[20];
  Emit(digits, FormatDecimalU64(value, digits));
  return *this;
}

ConsoleWriter& ConsoleWriter::Uint(uint32_t value) { return Uint64(value); }

ConsoleWriter& ConsoleWriter::Int(int32_t value) {
  if (value < 0) {
    Emit('-');
    // Negate in unsigned arithmetic so that -2147483648 comes out right.
    return Uint(0u - static_cast<uint32_t>(value));
  }
  return Uint(static_cast<uint32_t>(value));
}

ConsoleWriter& ConsoleWriter::Hex(uint8_t value) {
  char digits[2];
  HexByte(value, digits);
  Emit(digits, 2);
  return *this;
}

ConsoleWriter& ConsoleWriter::Real(const Real48& value, uint8_t decimals) {
  char text[48];
  Emit(text, FormatReal48Fixed(value, decimals, text, sizeof text));
  return *this;
}

void ConsoleWriter::CloseStatement() {
  ++statements_;
  if (is_device_) Flush();
  if (error_ != 0 && kFailedWriteIsFatal) RuntimeError();
}

void ConsoleWriter::Line() {
  clip_ = 0;
  Emit('\r');
  Emit('\n');
  column_ = 0;
  CloseStatement();
}

void ConsoleWriter::End() { CloseStatement(); }

void ConsoleWriter::Finish() {
  Flush();
  if (error_ != 0 && kFailedWriteIsFatal) RuntimeError();
}

// "Runtime error NNN at SSSS:OOOO." written a character at a time, past every
// buffer, then the program ends with FailedWriteExitCode. The location is the
// ordinal of the failing write statement, high word then low word.
void ConsoleWriter::RuntimeError() {
  static constexpr char kPrefix[] = "Runtime error ";
  static constexpr char kAt[] = " at ";
  const uint16_t code = error_;
  for (const char* p = kPrefix; *p != 0; ++p) SystemStdoutPutChar(static_cast<uint8_t>(*p));
  // The last three decimal digits of the error number, leading zeros kept:
  // those of 1000 + its remainder by 1000, after the "1".
  char decimal[20];
  FormatDecimalU64(code % 1000u + 1000u, decimal);
  for (uint8_t i = 1; i < 4; ++i) SystemStdoutPutChar(static_cast<uint8_t>(decimal[i]));
  for (const char* p = kAt; *p != 0; ++p) SystemStdoutPutChar(static_cast<uint8_t>(*p));
  char digits[2];
  const uint32_t where = statements_;
  const uint8_t location[4] = {static_cast<uint8_t>(where >> 24), static_cast<uint8_t>(where >> 16),
                               static_cast<uint8_t>(where >> 8), static_cast<uint8_t>(where)};
  for (uint8_t i = 0; i < 4; ++i) {
    if (i == 2) SystemStdoutPutChar(':');
    HexByte(location[i], digits);
    SystemStdoutPutChar(static_cast<uint8_t>(digits[0]));
    SystemStdoutPutChar(static_cast<uint8_t>(digits[1]));
  }
  SystemStdoutPutChar('.');
  SystemStdoutPutChar('\r');
  SystemStdoutPutChar('\n');
  SystemExit(FailedWriteExitCode(code));
}

uint8_t FailedWriteExitCode(uint16_t error) {
  const uint8_t code = static_cast<uint8_t>(error);
  if (code == 0 || code == 0xFF) return static_cast<uint8_t>(ConsoleWriter::kShortWriteError);
  return code;
}
