// Block copy, move, fill and compare for the real-mode program, which has
// no C library. GCC calls memcpy, memmove, memset and memcmp for struct
// copies and clears even in freestanding code; memory.cpp gives those names
// to these routines. They are plain byte loops, written here so that the
// host tests can check them as they are.
//
// The file that defines the C names is compiled with
// -fno-tree-loop-distribute-patterns: otherwise GCC would recognise these
// loops and turn them back into calls to memcpy and memset themselves.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace dosmem {

inline void* Copy(void* dest, const void* src, size_t count) {
  uint8_t* d = static_cast<uint8_t*>(dest);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  while (count-- != 0) *d++ = *s++;
  return dest;
}

// Overlapping blocks: copy from the end when the destination lies above
// the source, so no byte is overwritten before it has been read.
inline void* Move(void* dest, const void* src, size_t count) {
  uint8_t* d = static_cast<uint8_t*>(dest);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  if (d == s || count == 0) return dest;
  if (reinterpret_cast<uintptr_t>(d) < reinterpret_cast<uintptr_t>(s)) {
    while (count-- != 0) *d++ = *s++;
  } else {
    d += count;
    s += count;
    while (count-- != 0) *--d = *--s;
  }
  return dest;
}

inline void* Fill(void* dest, int value, size_t count) {
  uint8_t* d = static_cast<uint8_t*>(dest);
  const uint8_t byte = static_cast<uint8_t>(value);
  while (count-- != 0) *d++ = byte;
  return dest;
}

// The first differing bytes decide, compared as unsigned char.
inline int Compare(const void* a, const void* b, size_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(a);
  const uint8_t* q = static_cast<const uint8_t*>(b);
  for (; count != 0; --count, ++p, ++q) {
    if (*p != *q) return *p < *q ? -1 : 1;
  }
  return 0;
}

}  // namespace dosmem
