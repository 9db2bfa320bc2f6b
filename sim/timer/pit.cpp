#include "sim/timer/pit.h"

namespace {
// The 16-bit view of a count: 65536 is held as 0.
uint16_t AsRegister(uint32_t count) { return static_cast<uint16_t>(count); }
}  // namespace

Pit::Pit(uint32_t elapsed_periods) {
  anchor_time_ = 0;
  anchor_count_ = 65536 - (elapsed_periods % 65536);
}

SimTime Pit::NextReload() const {
  if (!counting_) return kSimNever;
  return anchor_time_ + static_cast<SimTime>(anchor_count_) * kPitPeriod;
}

void Pit::Reload() {
  anchor_time_ = NextReload();
  if (pending_reload_ != 0) {
    // In mode 2 a new count takes effect at the end of the current cycle.
    reload_ = pending_reload_;
    pending_reload_ = 0;
  }
  anchor_count_ = reload_;
}

uint32_t Pit::CountAt(SimTime now) const {
  if (!counting_) return stopped_count_;
  // Reloads due by now have been carried out, so fewer than anchor_count_
  // periods have passed since the anchor.
  const SimTime periods = (now - anchor_time_) / kPitPeriod;
  return anchor_count_ - static_cast<uint32_t>(periods);
}

uint8_t Pit::NextByteOf(uint16_t value, bool& high_next) const {
  switch (access_) {
    case kLowOnly:
      return static_cast<uint8_t>(value);
    case kHighOnly:
      return static_cast<uint8_t>(value >> 8);
    default: {
      const bool high = high_next;
      high_next = !high_next;
      return static_cast<uint8_t>(high ? value >> 8 : value);
    }
  }
}

uint8_t Pit::ReadCounter(SimTime now) {
  if (latched_) {
    // The latched value is read out byte by byte through the same read
    // flip-flop as the live count; once its last byte is out the latch
    // lets go and reads follow the live counter again.
    const uint8_t byte = NextByteOf(latched_value_, read_high_next_);
    if (access_ != kLowThenHigh || !read_high_next_) latched_ = false;
    return byte;
  }
  // Unlatched, each read takes the counter as it is at that moment; with the
  // low/high access the two bytes may come from different counts.
  return NextByteOf(AsRegister(CountAt(now)), read_high_next_);
}

void Pit::WriteCounter(SimTime now, uint8_t value) {
  uint32_t count = 0;
  switch (access_) {
    case kLowOnly:
      count = value;
      break;
    case kHighOnly:
      count = static_cast<uint32_t>(value) << 8;
      break;
    default:
      if (!write_high_next_) {
        // The low byte alone changes nothing: the counter goes on with its
        // old count until the high byte completes the new one.
        written_low_ = value;
        write_high_next_ = true;
        return;
      }
      write_high_next_ = false;
      count = static_cast<uint32_t>(value) << 8 | written_low_;
      break;
  }
  if (count == 0) count = 65536;
  ++schedule_changes_;
  if (counting_) {
    pending_reload_ = count;
  } else {
    // The first count after a control word is loaded at once (the 8254 loads
    // it at the next input clock edge; the fraction of a period is ignored).
    reload_ = count;
    counting_ = true;
    anchor_time_ = now;
    anchor_count_ = count;
  }
}

void Pit::WriteControl(SimTime now, uint8_t value) {
  if ((value >> 6) != 0) return;  // channels 1, 2 and read-back: not modelled
  const auto access = static_cast<Access>((value >> 4) & 3);
  if (access == kLatch) {
    // A second latch command before the first has been read is ignored.
    if (!latched_) {
      latched_ = true;
      latched_value_ = AsRegister(CountAt(now));
    }
    return;
  }
  // A control word stops the counter until its new count is written, and
  // starts the byte sequences afresh.
  ++schedule_changes_;
  stopped_count_ = CountAt(now);
  counting_ = false;
  pending_reload_ = 0;
  latched_ = false;
  access_ = access;
  mode_ = static_cast<uint8_t>((value >> 1) & 7);
  read_high_next_ = false;
  write_high_next_ = false;
}
