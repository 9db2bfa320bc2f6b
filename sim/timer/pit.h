// Channel 0 of the 8253/8254 programmable interval timer, as a PC wires it:
// clocked at 1.193182 MHz (one period = kPitPeriod), its output raising
// IRQ 0 for the BIOS's timer interrupt.
//
// The channel is modelled as a rate generator (mode 2): the counter steps
// down once per input period, N, N-1, ..., 1, and at the step after 1 it
// reloads N; that reload is the rising edge of the output, which requests
// the timer interrupt. A count of 0 written to the channel means 65536, and
// a counter holding 65536 reads back as 0. Whatever mode the control word
// selects is recorded, but the channel always counts as in mode 2: the
// program asks for mode 2 and the BIOS leaves mode 3, whose reload rate is
// the same.
//
// Ports: 0x40 is the channel's counter (read and write), 0x43 the control
// register (write only). Control words for channels 1 and 2 and read-back
// commands are ignored.
#pragma once
#include <cstdint>

#include "sim/time/sim_time.h"

class Pit {
 public:
  // Running with count 65536, `elapsed_periods` (0 to 65535) into the
  // current cycle at time 0, as the BIOS left it at boot.
  explicit Pit(uint32_t elapsed_periods = 0);

  // The time of the next reload, kSimNever while the counter is stopped
  // (after a control word, until a count is written).
  SimTime NextReload() const;
  // Carries out the reload due at NextReload(): the counter starts a new
  // cycle, with a count written during the last cycle if there was one.
  void Reload();

  // Port 0x40. The caller must have carried out every reload due by `now`.
  uint8_t ReadCounter(SimTime now);
  void WriteCounter(SimTime now, uint8_t value);
  // Port 0x43.
  void WriteControl(SimTime now, uint8_t value);

  // Counts the writes that may move the next reload: control words and
  // complete counts (a latch or a lone low byte does not), so that a caller
  // that keeps NextReload() knows when to ask again.
  uint32_t ScheduleChanges() const { return schedule_changes_; }

  // The counter's value at `now`, 1 to 65536, as the hardware holds it.
  uint32_t CountAt(SimTime now) const;
  uint8_t Mode() const { return mode_; }
  uint32_t ReloadValue() const { return reload_; }
  bool Latched() const { return latched_; }

 private:
  // Bits 5-4 of the control word: which bytes of the count are accessed.
  enum Access : uint8_t { kLatch = 0, kLowOnly = 1, kHighOnly = 2, kLowThenHigh = 3 };

  uint8_t NextByteOf(uint16_t value, bool& high_next) const;

  bool counting_ = true;
  SimTime anchor_time_ = 0;   // a clock edge at which the counter held...
  uint32_t anchor_count_ = 65536;  // ...this value (1 to reload_)
  uint32_t reload_ = 65536;
  uint32_t pending_reload_ = 0;    // count written while counting, 0: none
  uint32_t stopped_count_ = 65536; // what a stopped counter reads

  uint8_t mode_ = 3;  // the BIOS's square-wave mode
  Access access_ = kLowThenHigh;
  bool read_high_next_ = false;   // the read flip-flop
  bool write_high_next_ = false;  // the write flip-flop
  uint8_t written_low_ = 0;

  bool latched_ = false;
  uint16_t latched_value_ = 0;
  uint32_t schedule_changes_ = 0;
};
