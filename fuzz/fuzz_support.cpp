#include "fuzz/fuzz_support.h"

#include <sanitizer/asan_interface.h>

#include "driver/options.h"
#include "hw/ata.h"

void CheckLineEnds(const std::string& output) {
  for (size_t i = 0; i < output.size(); ++i) {
    if (output[i] == '\r') {
      if (i + 1 == output.size() || output[i + 1] != '\n') FuzzFail("CR without LF at byte " + std::to_string(i));
    } else if (output[i] == '\n') {
      if (i == 0 || output[i - 1] != '\r') FuzzFail("LF without CR at byte " + std::to_string(i));
    }
  }
  if (!output.empty()) {
    FuzzCheck(output.size() >= 2 && output.compare(output.size() - 2, 2, "\r\n") == 0,
              "output does not end with CR LF");
  }
}

void CheckBufferRedzones() {
  const auto* block_end = reinterpret_cast<const char*>(&IdentifyBuffer) + sizeof IdentifyBuffer;
  FuzzCheck(!__asan_address_is_poisoned(block_end - 1), "last byte of the identify block poisoned");
  FuzzCheck(__asan_address_is_poisoned(block_end), "no redzone after the identify block");
  const auto* tail_end = reinterpret_cast<const char*>(&CommandTail) + sizeof CommandTail;
  FuzzCheck(sizeof CommandTail == 256, "the command tail is not 256 bytes");
  FuzzCheck(!__asan_address_is_poisoned(tail_end - 1), "last byte of the command tail poisoned");
  FuzzCheck(__asan_address_is_poisoned(tail_end), "no redzone after the command tail");
}
