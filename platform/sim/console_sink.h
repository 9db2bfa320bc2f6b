// Where the program's standard output goes on the host: a real file
// descriptor (the Linux programs) or a buffer (tests).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  // Is standard output a character device (a console) rather than a file?
  virtual bool IsDevice() = 0;
  // As DOS's write function: 0 and the count written (less than asked when
  // the disk is full), or an error code and nothing written.
  virtual uint16_t Write(const uint8_t* data, uint16_t length, uint16_t* written) = 0;
  // One character straight to the output.
  virtual void PutChar(uint8_t c) = 0;
};

// How a captured standard output behaves.
struct ConsoleOptions {
  bool is_device = false;  // a console (true) or a file (false)
  // The output takes this many bytes, then fails: with fail_error 0 as a
  // full disk (short write, every later write takes nothing), else with
  // that operating-system error code on every write from then on.
  std::optional<size_t> fail_after;
  uint16_t fail_error = 0;
};

class CaptureConsole : public ConsoleSink {
 public:
  explicit CaptureConsole(const ConsoleOptions& options = {}) : options_(options) {}
  bool IsDevice() override { return options_.is_device; }
  uint16_t Write(const uint8_t* data, uint16_t length, uint16_t* written) override;
  // Single characters always arrive: they are the fatal error line, which
  // tests want to see also after the output has failed.
  void PutChar(uint8_t c) override { bytes_.push_back(static_cast<char>(c)); }

  const std::string& Bytes() const { return bytes_; }
  // Block writes asked for, including the failed ones.
  size_t WriteCalls() const { return write_calls_; }

 private:
  ConsoleOptions options_;
  std::string bytes_;
  size_t block_bytes_ = 0;  // bytes taken by block writes, toward fail_after
  size_t write_calls_ = 0;
};

// How the host's standard output shows the program's bytes: exactly as
// written (a pipe, a file), or as a DOS PC's screen would (a terminal).
enum class OutputView { kRaw, kScreen };

// A file descriptor of the host. An error that write(2) returns is a failed
// write with that error number (ENOSPC and EPIPE included); write(2)
// taking nothing without an error is a short count, which the program
// ignores on a device and counts as a full disk on a file. In the screen
// view the count reported is of the program's bytes whose glyphs went out
// whole.
class FdConsole : public ConsoleSink {
 public:
  explicit FdConsole(int fd, OutputView view = OutputView::kRaw) : fd_(fd), view_(view) {}
  bool IsDevice() override;  // fstat: S_ISCHR
  uint16_t Write(const uint8_t* data, uint16_t length, uint16_t* written) override;
  void PutChar(uint8_t c) override;

 private:
  int fd_;
  OutputView view_;
};
