// The ports of the two IDE channels, for the tests that check which channel
// a whole run touched.
#pragma once
#include <cstdint>

#include "platform/sim/runner.h"

// The primary channel: command block 0x1F0-0x1F7, device control 0x3F6.
inline bool IsPrimaryPort(uint16_t port) { return (port >= 0x1F0 && port <= 0x1F7) || port == 0x3F6; }
// The secondary channel: command block 0x170-0x177, device control 0x376.
inline bool IsSecondaryPort(uint16_t port) { return (port >= 0x170 && port <= 0x177) || port == 0x376; }

// Reads of bytes and words from the ports of one channel.
inline uint64_t ReadsOf(const RunResult& r, bool (*on_channel)(uint16_t)) {
  uint64_t n = 0;
  for (const auto& [port, count] : r.byte_reads) n += on_channel(port) ? count : 0;
  for (const auto& [port, count] : r.word_reads) n += on_channel(port) ? count : 0;
  return n;
}

// Any read of or write to the ports of one channel.
inline bool Touches(const RunResult& r, bool (*on_channel)(uint16_t)) {
  for (const PortWrite& w : r.writes) {
    if (on_channel(w.port)) return true;
  }
  return ReadsOf(r, on_channel) != 0;
}
