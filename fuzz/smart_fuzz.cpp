// Fuzz target: the SMART decoder and the attribute lines on any pair of
// sectors.
//
// Input: the 512 bytes of the data sector, then the 512 of the thresholds
// sector (missing bytes are 0). The lines printed from the decoded record
// are compared with a string model built from the bytes alone: the count
// and self-test line, the checksum line when a sector does not sum to 0,
// one row per non-zero ID with its type letter and the threshold of the
// same ID (the first entry that has it), the raw value in the format of its
// ID (at the row's end or under the name), the marker at the row's end or
// under the name, and the legend line. The same two sectors are also
// decoded and printed as an error log and a self-test log. No line may pass
// column 79 or hold a control code.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "common/console_writer.h"
#include "fuzz/fuzz_support.h"
#include "messages/catalogue.h"
#include "platform/sim/console_sink.h"
#include "platform/sim/host_system.h"
#include "report/smart_fields.h"
#include "report/smart_lines.h"
#include "report/smart_logs.h"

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

// The raw value's text from its six bytes, in the format of its ID.
std::string RawText(uint8_t id, const uint8_t* b) {
  auto word = [&](int n) { return static_cast<unsigned>(b[2 * n] | b[2 * n + 1] << 8); };
  auto others = [](std::initializer_list<unsigned> v) {
    std::string text;
    bool any = false;
    for (unsigned x : v) {
      any = any || x != 0;
      text += (text.empty() ? " (" : " ") + std::to_string(x);
    }
    return any ? text + ")" : std::string();
  };
  switch (id) {
    case 5:
    case 196:
      return std::to_string(word(0)) + others({word(1), word(2)});
    case 9:
      return std::to_string(word(0) | b[2] << 16) + others({b[3], b[4], b[5]});
    case 3:
      return std::to_string(word(0)) + (word(1) != 0 ? " (" + M(MsgRawAverage) + std::to_string(word(1)) + ")" : "");
    case 190:
    case 194: {
      std::string t = std::to_string(b[0]) + M(MsgCelsius);
      if (b[1] == 0 && b[3] == 0 && b[5] == 0 && b[4] != 0 && b[2] <= b[0] && b[0] <= b[4]) {
        t += " (" + std::to_string(b[2]) + "-" + std::to_string(b[4]) + ")";
      }
      return t;
    }
    default: {
      uint64_t raw = 0;
      for (int k = 5; k >= 0; --k) raw = raw << 8 | b[k];
      return std::to_string(raw);
    }
  }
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
    const std::string name = NameOf(e[0]);
    std::string row = Right(e[0], 5) + "  " + M((e[1] & 1) != 0 ? MsgPreFailure : MsgLifeSpan) + "  " + name +
                      std::string(name.size() < 29 ? 29 - name.size() : 0, ' ') + Right(e[3], 5) + Right(e[4], 7) +
                      Right(threshold, 11);
    const std::string raw = RawText(e[0], e + 5);
    // A raw value past column 79 goes under the name, as the marker does.
    std::string line = row.size() + 2 + raw.size() <= 79 ? row + "  " + raw : row + "\r\n" + std::string(10, ' ') + raw;
    std::string marker;
    if (threshold != 0 && e[3] <= threshold) {
      marker = M(MsgFailingNow);
    } else if (threshold != 0 && e[4] <= threshold) {
      marker = M(MsgFailedBefore);
    }
    const size_t last = line.rfind('\n') == std::string::npos ? line.size() : line.size() - line.rfind('\n') - 1;
    if (!marker.empty()) line += last + 2 + marker.size() <= 79 ? "  " + marker : "\r\n          " + marker;
    rows += line + "\r\n";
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
  if (count != 0) out += M(MsgSmartTableHeader) + "\r\n" + rows + M(MsgSmartTypeLegend) + "\r\n";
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

  // Any sector as a log: counts and entries within their bounds, every
  // line within the screen.
  DecodedErrorLog errors;
  DecodeErrorLog(data, errors);
  FuzzCheck(errors.shown <= kLogEntriesShown, "more error log entries than shown");
  DecodedSelfTestLog tests;
  DecodeSelfTestLog(thresholds, tests);
  FuzzCheck(tests.shown <= kLogEntriesShown && tests.count <= 21, "self-test log counts out of range");
  FuzzCheck(tests.shown <= tests.count, "more self-tests shown than logged");
  CaptureConsole logs;
  InstalledSystem log_system(DosCommandTail{}, logs);
  Console.Init();
  PrintErrorLog(errors);
  PrintSelfTestLog(tests);
  Console.Finish();
  CheckLines(logs.Bytes());
  return 0;
}
