#include "sim/timer/bios_ticks.h"

void BiosTicks::RequestInterrupt(SimTime t) {
  if (waiting_) {
    ++lost_;
    return;
  }
  waiting_ = true;
  request_time_ = t;
}

SimTime BiosTicks::NextService(bool interrupts_enabled) const {
  if (!waiting_ || !interrupts_enabled) return kSimNever;
  return request_time_ + latency_;
}

void BiosTicks::Serve() {
  waiting_ = false;
  ++served_;
  ++count_;
  if (count_ >= kTicksPerDay) {
    count_ = 0;
    midnight_ = true;
  }
}

// The data area is byte memory: a word read at any offset joins two bytes,
// so an odd offset straddles the fields as it would on a PC.
uint8_t BiosTicks::ReadByte(uint16_t offset) const {
  if (offset >= 0x006C && offset <= 0x006F) {
    return static_cast<uint8_t>(count_ >> (8 * (offset - 0x006C)));
  }
  if (offset == 0x0070) return midnight_ ? 1 : 0;
  return 0;
}

uint16_t BiosTicks::ReadWord(uint16_t offset) const {
  return static_cast<uint16_t>(ReadByte(offset) | ReadByte(static_cast<uint16_t>(offset + 1)) << 8);
}
