#include "sim/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

Machine::Machine(const MachineConfig& config)
    : config_(config),
      pit_(config.pit_elapsed_periods),
      bios_(config.start_ticks, config.interrupt_latency),
      primary_(kPortAtaData, kPortAtaControl, config.controller, config.master, config.slave),
      secondary_(kPortAta2Base, kPortAta2Control, config.secondary && config.secondary->controller,
                 config.secondary ? config.secondary->master : std::nullopt,
                 config.secondary ? config.secondary->slave : std::nullopt),
      tick_jump_(config.tick_jump),
      byte_reads_(65536, 0),
      word_reads_(65536, 0) {}

// Runs the hardware's own events in time order up to t: PIT reloads (each
// requesting IRQ 0), the BIOS handler serving a request, and the scheduled
// rewrite of the tick count.
//
// Between two such events nothing the program can read changes but by time
// alone (the PIT's count, the spindle, a drive's busy time, which each
// device works out from the time it is asked at), so the clock moves up to
// the next event in one step: `next_event_` keeps when it is due. It may
// only be too early, never too late: a count or a mode written to the PIT
// (which the PIT counts in ScheduleChanges), and interrupts enabled again
// with a request waiting, can bring an event forward, and make it be
// looked for again.
void Machine::AdvanceTo(SimTime t) {
  if (t < next_event_ && pit_.ScheduleChanges() == pit_schedule_) {
    clock_.Set(t);
    return;
  }
  pit_schedule_ = pit_.ScheduleChanges();
  for (;;) {
    const SimTime reload = pit_.NextReload();
    const SimTime service = bios_.NextService(interrupts_enabled_);
    const SimTime jump = tick_jump_ ? tick_jump_->at : kSimNever;
    const SimTime next = std::min({reload, service, jump});
    if (next > t) {
      next_event_ = next;
      break;
    }
    if (next == reload) {
      pit_.Reload();
      bios_.RequestInterrupt(reload);
    } else if (next == service) {
      bios_.Serve();
    } else {
      bios_.SetCount(tick_jump_->to);
      tick_jump_.reset();
    }
  }
  clock_.Set(t);
}

void Machine::Advance(SimTime cost) {
  SimTime t = 0;
  if (__builtin_add_overflow(clock_.Now(), cost, &t) || t > kSimLimit) {
    std::fputs("drvscope: the simulated clock ran past its limit of 184 s\n", stderr);
    std::abort();
  }
  AdvanceTo(t);
}

void Machine::Idle(SimTime duration) { Advance(duration); }

uint8_t Machine::InByte(uint16_t port) {
  Advance(config_.costs.port_read);
  ++byte_reads_[port];
  if (port == kPortPitCounter0) return pit_.ReadCounter(clock_.Now());
  if (primary_.Decodes(port)) return primary_.ReadByte(port, clock_.Now());
  if (secondary_.Decodes(port)) return secondary_.ReadByte(port, clock_.Now());
  return 0xFF;  // nothing else is decoded: the bus floats high
}

uint16_t Machine::InWord(uint16_t port) {
  Advance(config_.costs.port_read);
  ++word_reads_[port];
  if (primary_.Decodes(port)) return primary_.ReadWord(port, clock_.Now());
  if (secondary_.Decodes(port)) return secondary_.ReadWord(port, clock_.Now());
  if (port == kPortPitCounter0) {
    // An 8-bit device answers the low byte; the high byte floats.
    return static_cast<uint16_t>(0xFF00 | pit_.ReadCounter(clock_.Now()));
  }
  return 0xFFFF;
}

void Machine::OutByte(uint16_t port, uint8_t value) {
  Advance(config_.costs.port_write);
  LogWrite(port, value);
  if (port == kPortPitCounter0) {
    pit_.WriteCounter(clock_.Now(), value);
  } else if (port == kPortPitControl) {
    pit_.WriteControl(clock_.Now(), value);
  } else if (primary_.Decodes(port)) {
    primary_.WriteByte(port, value, clock_.Now());
  } else if (secondary_.Decodes(port)) {
    secondary_.WriteByte(port, value, clock_.Now());
  }
}

uint16_t Machine::BiosWord(uint16_t offset) {
  Advance(config_.costs.bios_read);
  ++bios_reads_;
  return bios_.ReadWord(offset);
}

uint16_t Machine::DisableInterrupts() {
  const uint16_t previous = interrupts_enabled_ ? 1 : 0;
  interrupts_enabled_ = false;
  return previous;
}

void Machine::RestoreInterrupts(uint16_t previous) {
  interrupts_enabled_ = previous != 0;
  // A request that fell due while masked is served now.
  if (interrupts_enabled_ && bios_.RequestWaiting()) next_event_ = 0;
  AdvanceTo(clock_.Now());
}

void Machine::LogWrite(uint16_t port, uint8_t value) {
  if (!writes_.empty() && writes_.back().port == port && writes_.back().value == value) {
    writes_.back().last_time = clock_.Now();
    ++writes_.back().repeats;
    return;
  }
  writes_.push_back(PortWrite{clock_.Now(), clock_.Now(), port, value, 1});
}

uint64_t Machine::WriteCount() const {
  uint64_t n = 0;
  for (const PortWrite& w : writes_) n += w.repeats;
  return n;
}
