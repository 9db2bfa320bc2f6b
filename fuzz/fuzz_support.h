// Shared pieces of the fuzz targets: failing with a message, the program's
// messages as strings, the output checks every target makes, and a check
// that AddressSanitizer guards the program's fixed buffers.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/text.h"

// Ends the run with a message; libFuzzer keeps the input as a crash.
[[noreturn]] inline void FuzzFail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

// The message is a plain string so that a check that passes costs nothing:
// the targets make millions of them.
inline void FuzzCheck(bool ok, const char* what) {
  if (!ok) FuzzFail(what);
}

inline std::string M(const Message& m) { return std::string(m.bytes, m.length); }

// Every CR is followed by LF, every LF follows a CR, and non-empty output
// ends with a line end.
void CheckLineEnds(const std::string& output);

// The fixed buffers of the program (the identify block, the command tail)
// must be separate objects with AddressSanitizer's redzones right after
// them, so that the first byte beyond either one is reported.
void CheckBufferRedzones();
