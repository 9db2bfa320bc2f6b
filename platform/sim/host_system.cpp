#include "platform/sim/host_system.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "os/os_services.h"
#include "platform/sim/sim_memory.h"
#include "platform/sim/sim_platform.h"

namespace {

const InstalledSystem* current_system = nullptr;

const InstalledSystem& Active() {
  if (current_system == nullptr) {
    std::fputs("drvscope: system service with no host system installed\n", stderr);
    std::abort();
  }
  return *current_system;
}

}  // namespace

DosCommandTail DosCommandTail::FromArgs(const std::vector<std::string>& args) {
  std::string joined;
  for (const std::string& arg : args) {
    joined += ' ';
    joined += arg;
  }
  return FromChars(joined);
}

DosCommandTail DosCommandTail::FromChars(std::string_view chars) {
  DosCommandTail tail;
  const size_t n = std::min<size_t>(chars.size(), 255);
  tail.bytes_[0] = static_cast<uint8_t>(n);
  std::copy_n(chars.begin(), n, tail.bytes_.begin() + 1);
  return tail;
}

DosCommandTail DosCommandTail::FromRaw(const std::array<uint8_t, 256>& bytes) {
  DosCommandTail tail;
  tail.bytes_ = bytes;
  return tail;
}

std::string DosCommandTail::Chars() const {
  return std::string(bytes_.begin() + 1, bytes_.begin() + 1 + bytes_[0]);
}

InstalledSystem::InstalledSystem(const DosCommandTail& tail, ConsoleSink& console,
                                 void (*break_handler_installer)())
    : tail_(tail), console_(console), install_break_(break_handler_installer),
      previous_(current_system) {
  current_system = this;
}

InstalledSystem::~InstalledSystem() { current_system = previous_; }

const InstalledSystem* InstalledSystem::Current() { return current_system; }

void SystemReadCommandTail(uint8_t tail[256]) {
  const auto& bytes = Active().tail().Bytes();
  std::copy(bytes.begin(), bytes.end(), tail);
}

bool SystemStdoutIsDevice() { return Active().console().IsDevice(); }

uint16_t SystemStdoutWrite(const uint8_t* data, uint16_t length, uint16_t* written) {
  SimSystemCall();
  return Active().console().Write(data, length, written);
}

void SystemStdoutPutChar(uint8_t c) {
  SimSystemCall();
  Active().console().PutChar(c);
}

void SystemInstallBreakHandler() {
  if (auto install = Active().break_handler_installer()) install();
}

// As on DOS, the A20 gate goes back as it was found however the program
// ends: the French build's runtime error can end it in the middle of an
// AHCI controller's report.
void SystemExit(uint8_t code) {
  SimulatedMemoryAccessEnd();
  throw ProgramExit{code};
}
