#include "sim/nvme/nvme_prp.h"

PrpCheck PrpRanges(uint64_t prp1, uint64_t prp2, uint32_t length, std::vector<DmaRange>& out) {
  out.clear();
  constexpr uint64_t kPage = 4096;
  if ((prp1 & 3) != 0) return PrpCheck::kOffsetInvalid;
  const uint64_t first = kPage - (prp1 & (kPage - 1));
  const uint64_t head = length < first ? length : first;
  if (prp1 + head > (uint64_t{1} << 32)) return PrpCheck::kAbove4GiB;
  out.push_back(DmaRange{static_cast<uint32_t>(prp1), static_cast<uint32_t>(head)});
  const uint64_t rest = length - head;
  if (rest == 0) return PrpCheck::kOk;
  if (rest > kPage) return PrpCheck::kTooLong;
  if ((prp2 & (kPage - 1)) != 0) return PrpCheck::kOffsetInvalid;
  if (prp2 + rest > (uint64_t{1} << 32)) return PrpCheck::kAbove4GiB;
  out.push_back(DmaRange{static_cast<uint32_t>(prp2), static_cast<uint32_t>(rest)});
  return PrpCheck::kOk;
}
