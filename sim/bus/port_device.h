// A device on the simulated PC's I/O bus: it decodes some ports and
// answers the accesses to them at the time they take effect.
//
// A device that is 8 or 16 bits wide sees a wider access as the bus splits
// it: a word as two byte cycles at port and port + 1, a dword as two word
// cycles at port and port + 2. A device that takes wider cycles overrides
// those accesses.
#pragma once
#include <cstdint>

#include "sim/time/sim_time.h"

class PortDevice {
 public:
  virtual ~PortDevice() = default;

  virtual bool Decodes(uint16_t port) const = 0;
  virtual uint8_t ReadByte(uint16_t port, SimTime now) = 0;
  virtual void WriteByte(uint16_t port, uint8_t value, SimTime now) = 0;

  // After ReadByte(port, now): the byte reads the same at every time before
  // the one returned, as long as nothing else touches the device in
  // between (no write, no read of another port). A status register knows
  // its next change (the next index edge, the end of BSY); `now` promises
  // nothing, kSimNever that only an access can change it.
  virtual SimTime ReadStableUntil(uint16_t port, SimTime now) {
    (void)port;
    return now;
  }

  virtual uint16_t ReadWord(uint16_t port, SimTime now);
  virtual uint32_t ReadDword(uint16_t port, SimTime now);
  virtual void WriteDword(uint16_t port, uint32_t value, SimTime now);
};
