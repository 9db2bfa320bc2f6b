#include "platform/sim/sim_platform.h"

#include <cstdio>
#include <cstdlib>

#include "hw/platform.h"
#include "platform/sim/port_guard.h"

namespace {
Machine& Current() {
  Machine* machine = CurrentMachine();
  if (machine == nullptr) {
    std::fputs("drvscope: hardware access with no simulated machine installed\n", stderr);
    std::abort();
  }
  return *machine;
}
}  // namespace

uint8_t PortInByte(uint16_t port) { return Current().InByte(port); }
// What the real-mode program's loop makes of the port, read by read; the
// reads over which the port holds its value (a status register until its
// next index edge or the end of BSY) are taken in one step, each still
// counted and timed.
bool PortPollByteLevel(uint16_t port, uint8_t bit, bool set) {
  constexpr uint32_t kBudget = 65536;
  Machine& machine = Current();
  uint32_t reads = 0;
  for (;;) {
    if (((machine.InByte(port) & bit) != 0) == set) return true;
    if (++reads == kBudget) return false;
    reads += machine.RepeatHeldRead(port, kBudget - reads);
    if (reads == kBudget) return false;
  }
}
uint16_t PortInWord(uint16_t port) { return Current().InWord(port); }
uint32_t PortInDword(uint16_t port) { return Current().InDword(port); }
void PortOutByte(uint16_t port, uint8_t value) {
  CheckProgramWrite(port, value);
  Current().OutByte(port, value);
}
void PortOutDword(uint16_t port, uint32_t value) {
  CheckProgramDwordWrite(port, value);
  Current().OutDword(port, value);
}
bool BiosPciPresent(PciBiosAnswer& answer) {
  return Current().PciBiosPresent(answer.mechanisms, answer.last_bus);
}
uint16_t BiosDataWord(uint16_t offset) { return Current().BiosWord(offset); }
bool BiosDiskParameters(uint8_t drive, uint8_t buffer[kEddBufferBytes]) {
  return Current().BiosDiskParameters(drive, buffer);
}
bool BiosDiskGeometrySectors(uint8_t drive, uint32_t& sectors) {
  return Current().BiosDiskGeometrySectors(drive, sectors);
}
uint16_t InterruptsDisable() { return Current().DisableInterrupts(); }
void InterruptsRestore(uint16_t previous) { Current().RestoreInterrupts(previous); }
