// The host's own 80-bit long double as a reference for the extended type.
// x86 only: the x87 precision control is set to 64-bit significands (the
// Linux default, set again here in case something changed it).
#pragma once
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#define DRVSCOPE_HAVE_X87 1

#include "common/extended80.h"

namespace x87_reference {

inline void UseExtendedPrecision() {
  fpu_control_t cw;
  _FPU_GETCW(cw);
  cw = static_cast<fpu_control_t>((cw & ~_FPU_EXTENDED) | _FPU_EXTENDED);
  cw = static_cast<fpu_control_t>((cw & ~0x0C00) | _FPU_RC_NEAREST);
  _FPU_SETCW(cw);
}

// The ten bytes of a long double: significand, then sign and exponent.
inline Extended80 Bits(long double value) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &value, sizeof value);
  Extended80 e;
  std::memcpy(&e.significand, bytes, 8);
  std::memcpy(&e.sign_exponent, bytes + 8, 2);
  return e;
}

inline long double FromBits(const Extended80& e) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &e.significand, 8);
  std::memcpy(bytes + 8, &e.sign_exponent, 2);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace x87_reference
#endif
