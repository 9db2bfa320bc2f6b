// The two functions of the C library the compiler calls on its own, for a
// structure copied or cleared whole: the program links no C library.
// Byte by byte through a volatile pointer, so that the compiler does not
// turn the loop back into a call to itself.
#include <stddef.h>
#include <stdint.h>

extern "C" void* memcpy(void* to, const void* from, size_t count) {
  volatile uint8_t* d = static_cast<volatile uint8_t*>(to);
  const uint8_t* s = static_cast<const uint8_t*>(from);
  while (count-- != 0) *d++ = *s++;
  return to;
}

extern "C" void* memset(void* to, int value, size_t count) {
  volatile uint8_t* d = static_cast<volatile uint8_t*>(to);
  while (count-- != 0) *d++ = static_cast<uint8_t>(value);
  return to;
}
