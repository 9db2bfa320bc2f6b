// The packing half of tools/dos_pack.py, on the host: compresses a file
// into the stream the DOS stub unpacks (the format is described there).
//
//     dos_pack_compress IN OUT
//
// The matches are found through hash chains (the kHashDepth latest
// positions of the same 3 bytes, and the latest pair within kNearLimit),
// and the cheapest sequence of items in bits is chosen from the end
// backward. The streams are byte for byte those of the Python packer this
// replaced (on both images and every case of dos.pack_round_trip), in
// milliseconds rather than seconds. dos_pack.py decodes every stream it
// gets back and compares it with the input before using it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kEndHigh = 256;
constexpr int kMaxDistance = 65536;
constexpr int kMaxLength = 0xFFFF;
constexpr int kMinMatch = 2;
constexpr int kLiteralBits = 9;
constexpr int kHashDepth = 256;
constexpr int kLongEnough = 512;
constexpr int kNearLimit = 4096;

int BitLength(uint32_t v) {
  int n = 0;
  while (v != 0) {
    ++n;
    v >>= 1;
  }
  return n;
}

// Bits of the number code for v >= 2: two per digit after the first.
int NumberBits(uint32_t v) { return 2 * (BitLength(v) - 1); }

struct Candidate {
  int distance;
  int length;
};

// Length of the common prefix of data[a..] and data[b..], at most limit.
int CommonLength(const std::vector<uint8_t>& data, int a, int b, int limit) {
  int n = 0;
  while (n + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, &data[a + n], 8);
    std::memcpy(&y, &data[b + n], 8);
    if (x != y) break;
    n += 8;
  }
  while (n < limit && data[a + n] == data[b + n]) ++n;
  return n;
}

// For each position, (distance, longest length) pairs by increasing
// distance, each longer than the one before.
std::vector<std::vector<Candidate>> FindMatches(const std::vector<uint8_t>& data) {
  const int n = static_cast<int>(data.size());
  std::vector<std::vector<Candidate>> found(n);
  std::vector<int> last2(1 << 16, -1);  // the latest position of each pair
  // The positions of each 3-byte key, latest first, are found through
  // chains of the positions that start with the same pair: a position of
  // another third byte is passed over without counting as a try.
  std::vector<int> head(1 << 16, -1);  // the latest position of each pair
  std::vector<int> previous(n, -1);    // the position before it with the same pair
  for (int i = 0; i < n; ++i) {
    const int limit = n - i < kMaxLength ? n - i : kMaxLength;
    std::vector<Candidate>& cands = found[i];
    int best = 1;
    if (limit >= kMinMatch) {
      const int key2 = data[i] << 8 | data[i + 1];
      // The nearest pair: a length-2 match pays only when it is near.
      if (last2[key2] >= 0 && i - last2[key2] <= kNearLimit) {
        cands.push_back({i - last2[key2], 2});
        best = 2;
      }
      last2[key2] = i;
    }
    if (limit >= 3) {
      const int key2 = data[i] << 8 | data[i + 1];
      const uint8_t third = data[i + 2];
      int tried = 0;
      for (int j = head[key2]; j >= 0; j = previous[j]) {
        if (i - j > kMaxDistance || tried >= kHashDepth || best >= limit) break;
        if (data[j + 2] != third) continue;
        ++tried;
        if (data[j + best] != data[i + best]) continue;  // cannot beat the longest so far
        const int length = CommonLength(data, j, i, limit);
        if (length > best) {
          cands.push_back({i - j, length});
          best = length;
          if (length >= kLongEnough) break;
        }
      }
      previous[i] = head[key2];
      head[key2] = i;
    }
  }
  return found;
}

struct Item {
  int distance;  // 0: a literal
  int length;
};

// The cheapest sequence of items, in bits, over the matches found.
std::vector<Item> Parse(const std::vector<uint8_t>& data) {
  const int n = static_cast<int>(data.size());
  const std::vector<std::vector<Candidate>> matches = FindMatches(data);
  std::vector<int> length_bits(kMaxLength + 1, 0);
  for (int v = 2; v <= kMaxLength; ++v) length_bits[v] = NumberBits(v);
  std::vector<int64_t> cost(n + 1, 0);
  std::vector<Item> choice(n + 1, {0, 1});
  cost[n] = 1 + NumberBits(kEndHigh + 2);
  std::vector<int> lengths;
  for (int i = n - 1; i >= 0; --i) {
    int64_t best = kLiteralBits + cost[i + 1];
    Item pick{0, 1};
    int done = kMinMatch - 1;
    for (const Candidate& c : matches[i]) {
      const int longest = c.length;
      lengths.clear();
      if (longest > 64) {
        const int first_end = longest < done + 32 ? longest : done + 32;
        for (int l = done + 1; l <= first_end; ++l) lengths.push_back(l);
        const int second = done + 33 > longest - 16 ? done + 33 : longest - 16;
        for (int l = second; l <= longest; ++l) lengths.push_back(l);
      } else {
        for (int l = done + 1; l <= longest; ++l) lengths.push_back(l);
      }
      const int high = 9 + NumberBits(static_cast<uint32_t>(((c.distance - 1) >> 8) + 2));
      for (const int length : lengths) {
        const int64_t total = high + length_bits[length] + cost[i + length];
        if (total <= best) {  // of equal costs, the longest match
          best = total;
          pick = {c.distance, length};
        }
      }
      if (longest > done) done = longest;
    }
    cost[i] = best;
    choice[i] = pick;
  }
  std::vector<Item> items;
  for (int i = 0; i < n; i += choice[i].length) items.push_back(choice[i]);
  return items;
}

class BitWriter {
 public:
  void Bit(bool b) {
    if (mask_ == 0) {
      flag_at_ = out_.size();
      out_.push_back(0);
      mask_ = 0x80;
    }
    if (b) out_[flag_at_] |= mask_;
    mask_ >>= 1;
  }
  void Number(uint32_t v) {
    const int digits = BitLength(v) - 1;
    for (int i = digits - 1; i >= 0; --i) {
      Bit((v >> i) & 1);
      Bit(i != 0);
    }
  }
  void Byte(uint8_t b) { out_.push_back(b); }
  const std::vector<uint8_t>& Out() const { return out_; }

 private:
  std::vector<uint8_t> out_;
  size_t flag_at_ = 0;
  uint8_t mask_ = 0;
};

std::vector<uint8_t> Compress(const std::vector<uint8_t>& data) {
  BitWriter w;
  size_t pos = 0;
  for (const Item& item : Parse(data)) {
    if (item.distance == 0) {
      w.Bit(false);
      w.Byte(data[pos]);
    } else {
      const uint32_t d = static_cast<uint32_t>(item.distance - 1);
      w.Bit(true);
      w.Number((d >> 8) + 2);
      w.Byte(static_cast<uint8_t>(d & 0xFF));
      w.Number(static_cast<uint32_t>(item.length));
    }
    pos += static_cast<size_t>(item.length);
  }
  w.Bit(true);
  w.Number(kEndHigh + 2);
  return w.Out();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dos_pack_compress IN OUT\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) data.insert(data.end(), chunk, chunk + got);
  std::fclose(in);
  const std::vector<uint8_t> stream = Compress(data);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr || std::fwrite(stream.data(), 1, stream.size(), out) != stream.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
