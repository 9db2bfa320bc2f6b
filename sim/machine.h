// The simulated PC as the program sees it: port reads and writes, reads of
// the BIOS data area and the processor's interrupt flag, on one clock.
//
// Every access advances the clock by its cost, lets the hardware catch up
// with the new time (PIT reloads, the BIOS timer interrupt, scheduled
// faults), and then takes effect. Port writes are logged and reads counted
// so that tests can see what the program did and how long it waited.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/ata_channel.h"
#include "sim/bios_ticks.h"
#include "sim/machine_config.h"
#include "sim/pit.h"
#include "sim/sim_clock.h"

inline constexpr uint16_t kPortPitCounter0 = 0x40;
inline constexpr uint16_t kPortPitControl = 0x43;

// Consecutive identical writes (the same value to the same port, nothing
// else written in between) are kept as one entry with a repeat count: a
// busy wait latches the timer thousands of times in a row.
struct PortWrite {
  SimTime time;       // when the first of them took effect
  SimTime last_time;  // when the last one did
  uint16_t port;
  uint8_t value;
  uint64_t repeats;   // 1 for a single write
};

class Machine {
 public:
  explicit Machine(const MachineConfig& config);

  uint8_t InByte(uint16_t port);
  uint16_t InWord(uint16_t port);
  void OutByte(uint16_t port, uint8_t value);
  uint16_t BiosWord(uint16_t offset);
  // CLI / PUSHF and POPF: free of cost. A timer interrupt that falls due
  // while masked is served when the flag is restored to enabled.
  uint16_t DisableInterrupts();
  void RestoreInterrupts(uint16_t previous);

  // Lets simulated time pass without an access (the program computing).
  void Idle(SimTime duration);

  SimTime Now() const { return clock_.Now(); }
  bool InterruptsEnabled() const { return interrupts_enabled_; }
  const std::vector<PortWrite>& Writes() const { return writes_; }
  uint64_t WriteCount() const;  // every write, repeats included
  uint64_t ByteReads(uint16_t port) const { return byte_reads_[port]; }
  uint64_t WordReads(uint16_t port) const { return word_reads_[port]; }
  uint64_t BiosReads() const { return bios_reads_; }

  Pit& pit() { return pit_; }
  BiosTicks& bios() { return bios_; }
  AtaChannel& ata() { return primary_; }  // the primary channel
  AtaChannel& secondary() { return secondary_; }
  const MachineConfig& config() const { return config_; }

 private:
  void AdvanceTo(SimTime t);
  void Advance(SimTime cost);
  void LogWrite(uint16_t port, uint8_t value);

  MachineConfig config_;
  SimClock clock_;
  Pit pit_;
  BiosTicks bios_;
  AtaChannel primary_;
  AtaChannel secondary_;
  bool interrupts_enabled_ = true;
  std::optional<TickJump> tick_jump_;
  SimTime next_event_ = 0;  // no event of the hardware is due before it...
  uint32_t pit_schedule_ = 0;  // ...while the PIT's ScheduleChanges is this

  std::vector<PortWrite> writes_;
  std::vector<uint64_t> byte_reads_;
  std::vector<uint64_t> word_reads_;
  uint64_t bios_reads_ = 0;
};
