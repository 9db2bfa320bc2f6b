// The C library's four block routines, which GCC may call from any code.
#include <stddef.h>

#include "platform/dos/memory_ops.h"

extern "C" {

void* memcpy(void* dest, const void* src, size_t count) { return dosmem::Copy(dest, src, count); }

void* memmove(void* dest, const void* src, size_t count) {
  return dosmem::Move(dest, src, count);
}

void* memset(void* dest, int value, size_t count) { return dosmem::Fill(dest, value, count); }

int memcmp(const void* a, const void* b, size_t count) { return dosmem::Compare(a, b, count); }

}  // extern "C"
