// The one reader of little-endian fields: the structures the drives, the
// controllers and the BIOS hand over (identify data, SMART sectors and
// logs, the EDD table, NVMe structures, AHCI command tables) store their
// multi-byte fields lowest byte first, at any alignment.
#pragma once
#include <stdint.h>

// Read and written as the x86 reads its own memory (every build runs on
// one); a copy, not a cast, so that no field needs to be aligned.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the fields are read as the processor's own order");

inline uint16_t LeWord(const uint8_t* at) {
  uint16_t v;
  __builtin_memcpy(&v, at, sizeof v);
  return v;
}
inline uint32_t LeDword(const uint8_t* at) {
  uint32_t v;
  __builtin_memcpy(&v, at, sizeof v);
  return v;
}
inline uint64_t LeQword(const uint8_t* at) {
  uint64_t v;
  __builtin_memcpy(&v, at, sizeof v);
  return v;
}
inline void LePutDword(uint8_t* at, uint32_t value) { __builtin_memcpy(at, &value, sizeof value); }
