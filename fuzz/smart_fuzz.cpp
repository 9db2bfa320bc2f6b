// Fuzz target: the SMART decoder and the attribute lines on any pair of
// sectors.
//
// Input: the 512 bytes of the data sector, then the 512 of the thresholds
// sector (missing bytes are 0). The lines printed from the decoded record
// are compared with a string model built from the bytes alone: the count
// and self-test line, the checksum line when a sector does not sum to 0,
// one row per non-zero ID with the threshold of the same ID (the first
// entry that has it), the raw value as 48 bits or, for 190 and 194, its low
// byte in degrees, and the marker at the row's end or under the name. No
// line may pass column 79 or hold a control code.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/console_writer.h"
#include "fuzz/fuzz_support.h"
#include "messages/catalogue.h"
#include "platform/sim/console_sink.h"
#include "platform/sim/host_system.h"
#include "report/smart_fields.h"
#include "report/smart_lines.h"

namespace {

std::string Hex2(unsigned v) {
  static const char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(v >> 4) & 15], kDigits[v & 15]};
}

std::string Right(uint64_t value, size_t width) {
  std::string digits = std::to_string(value);
  return digits.size() < width ? std::string(width - digits.size(), ' ') + digits : digits;
}

std::string NameOf(uint8_t id) {
  for (const uint8_t* e = MsgAttributeNames; e[0] != 0; e += 2 + e[1]) {
    if (e[0] == id) return std::string(reinterpret_cast<const char*>(e + 2), e[1]);
  }
  return M(MsgUnknownAttribute);
}

std::string SelfTest(uint8_t byte) {
  const unsigned nibble = byte >> 4;
  if (nibble <= 8) return M(MsgSelfTestResults[nibble]);
  if (nibble == 15) return M(MsgSelfTestInProgress) + std::to_string((byte & 15) * 10) + M(MsgSelfTestPercentLeft);
  return M(MsgSelfTestStatusOpen) + Hex2(byte) + M(MsgHexSuffix);
}

bool SumsToZero(const uint8_t* sector) {
  unsigned sum = 0;
  for (unsigned i = 0; i < 512; ++i) sum += sector[i];
  return sum % 256 == 0;
}

std::string Expected(const uint8_t* data, const uint8_t* thresholds) {
  std::string rows;
  unsigned count = 0;
  for (unsigned n = 0; n < 30; ++n) {
    const uint8_t* e = data + 2 + 12 * n;
    if (e[0] == 0) continue;
    ++count;
    unsigned threshold = 0;
    for (unsigned t = 0; t < 30; ++t) {
      if (thresholds[2 + 12 * t] == e[0]) {
        threshold = thresholds[3 + 12 * t];
        break;
      }
    }
    uint64_t raw = 0;
    for (int b = 10; b >= 5; --b) raw = raw << 8 | e[b];
    const std::string name = NameOf(e[0]);
    std::string row = Right(e[0], 7) + "  " + name + std::string(name.size() < 30 ? 30 - name.size() : 0, ' ') +
                      Right(e[3], 5) + Right(e[4], 7) + Right(threshold, 11) + "  " +
                      (e[0] == 190 || e[0] == 194 ? std::to_string(e[5]) + M(MsgCelsius) : std::to_string(raw));
    std::string marker;
    if (threshold != 0 && e[3] <= threshold) {
      marker = M(MsgFailingNow);
    } else if (threshold != 0 && e[4] <= threshold) {
      marker = M(MsgFailedBefore);
    }
    if (!marker.empty()) row += row.size() + 2 + marker.size() <= 79 ? "  " + marker : "\r\n         " + marker;
    rows += row + "\r\n";
  }
  std::string out = M(MsgSmartAttributes) + std::to_string(count) + M(MsgSmartLastSelfTest) + SelfTest(data[363]) +
                    "\r\n";
  const bool data_ok = SumsToZero(data), thresholds_ok = SumsToZero(thresholds);
  if (!data_ok || !thresholds_ok) {
    out += M(MsgSmartChecksum) +
           M(!data_ok && !thresholds_ok ? MsgSmartChecksumBoth
                                        : (data_ok ? MsgSmartChecksumThresholds : MsgSmartChecksumData)) +
           "\r\n";
  }
  if (count != 0) out += M(MsgSmartTableHeader) + "\r\n" + rows;
  return out;
}

void CheckLines(const std::string& output) {
  CheckLineEnds(output);
  for (size_t start = 0; start < output.size();) {
    const size_t end = output.find("\r\n", start);
    FuzzCheck(end - start <= 79, "a SMART line over 79 columns");
    for (size_t i = start; i < end; ++i) {
      const auto c = static_cast<unsigned char>(output[i]);
      FuzzCheck(c >= 0x20 && c != 0x7F, "a control code in a SMART line");
    }
    start = end + 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size > 1024) return -1;
  uint8_t bytes[1024] = {};
  std::memcpy(bytes, input, size);
  IdentifyBlock data, thresholds;
  for (unsigned k = 0; k < kIdentifyWords; ++k) {
    data.words[k] = static_cast<uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
    thresholds.words[k] = static_cast<uint16_t>(bytes[512 + 2 * k] | bytes[512 + 2 * k + 1] << 8);
  }
  const IdentifyBlock data_as_read = data, thresholds_as_read = thresholds;
  DecodedSmart smart;
  DecodeSmart(data, thresholds, smart);
  FuzzCheck(smart.count <= kSmartAttributeSlots, "more attributes than slots");

  CaptureConsole console;
  InstalledSystem system(DosCommandTail{}, console);
  Console.Init();
  PrintSmartAttributes(smart);
  Console.Finish();
  FuzzCheck(std::memcmp(&data, &data_as_read, sizeof data) == 0 &&
                std::memcmp(&thresholds, &thresholds_as_read, sizeof thresholds) == 0,
            "the decoder changed a sector");
  const std::string expected = Expected(bytes, bytes + 512);
  if (console.Bytes() != expected) {
    FuzzFail("SMART lines differ from the model:\n--- got\n" + console.Bytes() + "\n--- expected\n" + expected);
  }
  CheckLines(console.Bytes());
  return 0;
}
