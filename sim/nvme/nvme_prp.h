// Where the data of a command goes by its two PRP entries: PRP1 points at
// the first byte (any dword in a 4 KiB page), and a transfer that crosses
// into the next page continues at PRP2, which must then be page aligned.
// A transfer needing more than two pages needs a PRP list, which the
// commands this controller serves never do.
#pragma once
#include <cstdint>
#include <vector>

struct DmaRange {
  uint32_t address;
  uint32_t count;
};

enum class PrpCheck : uint8_t { kOk, kOffsetInvalid, kTooLong, kAbove4GiB };

PrpCheck PrpRanges(uint64_t prp1, uint64_t prp2, uint32_t length, std::vector<DmaRange>& out);
