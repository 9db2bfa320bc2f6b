// The program's operating-system services (os/os_services.h) on the host:
// the command tail, standard output through a ConsoleSink, the exit and the
// break handler.
//
// SystemExit throws ProgramExit; whoever runs DrvscopeMain catches it. The
// core is compiled with exceptions on the host and its frames hold nothing
// to destroy, so unwinding through it is safe.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/console_sink.h"

struct ProgramExit {
  uint8_t code;
};

// A DOS command tail: byte 0 the length, then up to 255 characters.
class DosCommandTail {
 public:
  DosCommandTail() = default;
  // As DOS hands it over: one blank, then the arguments joined by single
  // blanks, cut to 255 characters; empty when there is no argument.
  static DosCommandTail FromArgs(const std::vector<std::string>& args);
  // The characters exactly as given, cut to 255.
  static DosCommandTail FromChars(std::string_view chars);
  // All 256 bytes as given, a length byte that need not match included.
  static DosCommandTail FromRaw(const std::array<uint8_t, 256>& bytes);

  const std::array<uint8_t, 256>& Bytes() const { return bytes_; }
  std::string Chars() const;  // the characters the length byte covers

 private:
  std::array<uint8_t, 256> bytes_{};
};

// The services as the program currently sees them. Installed for a scope
// (nested scopes restore the outer one).
class InstalledSystem {
 public:
  // break_handler_installer: what SystemInstallBreakHandler does; nullptr
  // to do nothing (tests never see a Ctrl-C).
  InstalledSystem(const DosCommandTail& tail, ConsoleSink& console,
                  void (*break_handler_installer)() = nullptr);
  ~InstalledSystem();
  InstalledSystem(const InstalledSystem&) = delete;
  InstalledSystem& operator=(const InstalledSystem&) = delete;

  // The services in use, nullptr outside every scope.
  static const InstalledSystem* Current();
  const DosCommandTail& tail() const { return tail_; }
  ConsoleSink& console() const { return console_; }
  void (*break_handler_installer() const)() { return install_break_; }

 private:
  DosCommandTail tail_;
  ConsoleSink& console_;
  void (*install_break_)();
  const InstalledSystem* previous_;
};
