// Fuzz target: the identification summary, the extended block (/X), the
// ATAPI block of a packet device (/X) and the identify-block listing on any
// identify block, with any options.
//
// Input: the 512 bytes of the block (missing bytes are 0), then a command
// tail of up to 255 characters, run through the parser. The output is
// compared with a string model of both sections; the model also checks
// what must hold of every listing line (74 characters, then CR LF) and of
// every text field (never longer than its bytes in the block, so never
// past the 50-character text buffer).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/console_writer.h"
#include "driver/options.h"
#include "fuzz/fuzz_support.h"
#include "hw/ata.h"
#include "messages/catalogue.h"
#include "platform/sim/console_sink.h"
#include "platform/sim/host_system.h"
#include "report/sections.h"

namespace {

std::string Hex2(unsigned v) {
  static const char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(v >> 4) & 15], kDigits[v & 15]};
}

// The drive-text rule: NUL and FFh are padding, other control codes and
// 7Fh show as '?'; then the blanks are tidied.
std::string Trim(std::string t) {
  for (char& c : t) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b == 0x00 || b == 0xFF) {
      c = ' ';
    } else if (b < 0x20 || b == 0x7F) {
      c = '?';
    }
  }
  size_t lead = 0;
  while (lead < t.size() && static_cast<uint8_t>(t[lead]) <= 0x20) ++lead;
  t.erase(0, lead);
  std::string out;
  for (char c : t) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string ExpectedListing(const uint8_t block[512], uint16_t dump_size) {
  std::string out = M(MsgListHeader) + "\r\n\r\n";
  for (unsigned line = 0; line < (dump_size + 15u) / 16; ++line) {
    std::string text = Hex2(line * 16 >> 8) + Hex2(line * 16 & 0xFF) + M(MsgListSep);
    std::string chars;
    for (unsigned j = 0; j < 16; ++j) {
      const uint8_t b = block[line * 16 + j];
      text += Hex2(b) + " ";
      chars += (b < 0x20 || b > 0xA0) ? '.' : static_cast<char>(b);
    }
    text += M(MsgListGap) + chars;
    FuzzCheck(text.size() == 74, "a listing line is not 74 characters");
    out += text + "\r\n";
  }
  return out;
}

// The serial number, reference and model lines.
std::string ExpectedTextLines(const uint8_t block[512], bool swap) {
  uint8_t text_bytes[512];
  std::memcpy(text_bytes, block, 512);
  if (swap) {
    for (unsigned k = 9; k <= 46; ++k) std::swap(text_bytes[2 * k], text_bytes[2 * k + 1]);
  }
  struct Field {
    const Message& label;
    unsigned first, last;
  };
  const Field fields[] = {{MsgSerial, 18, 39}, {MsgReference, 46, 53}, {MsgModel, 54, 93}};
  std::string out;
  for (const Field& f : fields) {
    const std::string text =
        Trim(std::string(reinterpret_cast<const char*>(text_bytes) + f.first, f.last - f.first + 1));
    FuzzCheck(text.size() <= 50, "a text field longer than the text buffer");
    out += M(f.label) + text + "\r\n";
  }
  return out;
}

// The ATAPI block: word 0's device type, removable bit and packet size, the
// texts as the summary builds them, then the version, mode and checksum
// lines exactly as the extended block of the same data has them.
std::string ExpectedPacketDevice(const uint8_t block[512], bool swap, const std::string& extended) {
  const uint16_t word0 = static_cast<uint16_t>(block[0] | block[1] << 8);
  const unsigned type = (word0 >> 8) & 0x1F;
  std::string name = type == 0x05   ? M(MsgCdDvdDrive)
                     : type == 0x00 ? M(MsgDirectAccessDevice)
                     : type == 0x01 ? M(MsgTapeDrive)
                     : type == 0x07 ? M(MsgOpticalDisk)
                                    : M(MsgPacketTypeOpen) + Hex2(type) + M(MsgHexSuffix);
  if ((word0 & 0x80) != 0) name += ", " + M(MsgRemovable);
  std::string out = M(MsgDeviceType) + name + "\r\n" + ExpectedTextLines(block, swap);
  if ((word0 & 3) < 2) out += M(MsgPacketSize) + ((word0 & 3) == 0 ? "12" : "16") + M(MsgPacketBytes) + "\r\n";
  const Message* const shared[] = {&MsgAtaVersions, &MsgPioModes, &MsgMultiwordDma, &MsgUltraDma,
                                   &MsgChecksum};
  const std::string indent(MsgDeviceType.length, ' ');
  bool taking = false;
  for (size_t start = 0; start < extended.size();) {
    const size_t end = extended.find("\r\n", start) + 2;
    const std::string line = extended.substr(start, end - start);
    start = end;
    if (line.compare(0, indent.size(), indent) != 0) {
      taking = false;
      for (const Message* label : shared) taking |= line.compare(0, label->length, M(*label)) == 0;
    }
    if (taking) out += line;
  }
  return out;
}

std::string ExpectedSummary(const uint8_t block[512], bool swap) {
  auto word = [&](unsigned k) { return static_cast<uint16_t>(block[2 * k] | block[2 * k + 1] << 8); };
  const uint64_t cylinders = word(1), heads = word(3), sectors = word(6);
  const uint64_t unformatted_bps = word(5), formatted_bps = word(5) & 0xFF00;
  const uint64_t unformatted = cylinders * unformatted_bps * heads * sectors;
  const uint64_t formatted = cylinders * formatted_bps * heads * sectors;
  auto capacity = [](const Message& label, uint64_t bytes, uint64_t bps) {
    return M(label) + std::to_string(bytes) + M(MsgBytesOpen) + std::to_string(bytes >> 20) +
           M(MsgMegabytes) + std::to_string(bps) + M(MsgBytesPerSector) + "\r\n";
  };
  std::string out = M(MsgGeometry) + std::to_string(cylinders) + M(MsgCylinders) +
                    std::to_string(heads) + M(MsgHeads) + std::to_string(sectors) + M(MsgSectors) +
                    "\r\n";
  out += capacity(MsgUnformatted, unformatted, unformatted_bps);
  out += capacity(MsgFormatted, formatted, formatted_bps);
  out += M(MsgCache) + std::to_string(formatted_bps * word(21) >> 10) + M(MsgKilobytes) + "\r\n";

  out += ExpectedTextLines(block, swap);
  out += M(MsgMiscMedia) + Hex2(block[0]) + M(MsgTolerance) + Hex2(block[1]) + M(MsgHexSuffix) +
         "\r\n";
  return out;
}

// What must hold of the extended block whatever the identify data: every
// line is a known label in the block's order (each at most once) or a
// continuation under the value column, at most 79 characters of printable
// bytes, ended by CR LF; the device type, sector size, PIO, multiword DMA
// and checksum lines are always there.
void CheckExtendedBlock(const std::string& output) {
  const Message* const kLabels[] = {
      &MsgDeviceType, &MsgLba28Sectors, &MsgLba48Sectors, &MsgCapacity,    &MsgSectorSize,
      &MsgCurrentGeometry, &MsgBuffer,  &MsgAtaVersions,  &MsgPioModes,    &MsgMultiwordDma,
      &MsgUltraDma,   &MsgFeatures,     &MsgSecurity,     &MsgNominalSpeed, &MsgWorldWideName,
      &MsgChecksum,
  };
  constexpr size_t kLabelCount = sizeof kLabels / sizeof kLabels[0];
  const size_t indent = MsgDeviceType.length;
  CheckLineEnds(output);
  size_t next_label = 0;
  bool seen_always[5] = {};
  for (size_t start = 0; start < output.size();) {
    const size_t end = output.find("\r\n", start);
    const std::string line = output.substr(start, end - start);
    start = end + 2;
    FuzzCheck(line.size() <= 79, "an extended line is longer than 79 characters");
    for (unsigned char c : line) FuzzCheck(c >= 0x20 && c != 0x7F, "a control code in the block");
    if (line.compare(0, indent, std::string(indent, ' ')) == 0) {
      FuzzCheck(next_label != 0 && line.size() > indent && line[indent] != ' ',
                "a continuation line without its label line or value");
      continue;
    }
    size_t i = next_label;
    while (i < kLabelCount && line.compare(0, kLabels[i]->length, M(*kLabels[i])) != 0) ++i;
    FuzzCheck(i < kLabelCount, "an extended line with an unknown label, or out of order");
    FuzzCheck(line.size() > kLabels[i]->length, "an extended line without a value");
    const Message* always[] = {&MsgDeviceType, &MsgSectorSize, &MsgPioModes, &MsgMultiwordDma,
                               &MsgChecksum};
    for (size_t a = 0; a < 5; ++a) seen_always[a] |= kLabels[i] == always[a];
    next_label = i + 1;
  }
  for (bool seen : seen_always) FuzzCheck(seen, "an extended line that is always there is missing");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CheckBufferRedzones();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 512 + 255) return -1;
  uint8_t block[512] = {};
  std::memcpy(block, data, size < 512 ? size : 512);
  const size_t tail_size = size > 512 ? size - 512 : 0;

  CaptureConsole console;
  InstalledSystem system(DosCommandTail{}, console);
  ResetOptions();
  Console.Init();
  CommandTail.length = static_cast<uint8_t>(tail_size);
  if (tail_size != 0) std::memcpy(CommandTail.chars, data + 512, tail_size);
  if (ParseCommandTail()) return 0;  // the help: the parser's own target checks it
  for (unsigned k = 0; k < kIdentifyWords; ++k) {
    IdentifyBuffer.words[k] = static_cast<uint16_t>(block[2 * k] | block[2 * k + 1] << 8);
  }
  const IdentifyBlock as_read = IdentifyBuffer;

  std::string expected;
  if (Options.ListCodes) {
    FuzzCheck(Options.DumpSize >= 1 && Options.DumpSize <= 512, "listing size out of 1..512");
    ReportListing(IdentifyBuffer, Options.DumpSize);
    expected = ExpectedListing(block, Options.DumpSize);
  } else {
    ReportSummary(IdentifyBuffer, Options.SwapTextBytes);
    expected = ExpectedSummary(block, Options.SwapTextBytes);
  }
  Console.Finish();
  if (Options.Extended && !Options.ListCodes) {
    // The block follows the summary: it is checked on its own.
    const size_t summary_size = console.Bytes().size();
    ReportExtended(IdentifyBuffer);
    Console.Finish();
    const std::string extended = console.Bytes().substr(summary_size);
    CheckExtendedBlock(extended);
    expected += extended;
    // The same data as a packet device's: the ATAPI block.
    const size_t before_packet = console.Bytes().size();
    ReportPacketDevice(IdentifyBuffer, Options.SwapTextBytes);
    Console.Finish();
    const std::string packet = console.Bytes().substr(before_packet);
    const std::string packet_model = ExpectedPacketDevice(block, Options.SwapTextBytes, extended);
    if (packet != packet_model) {
      FuzzFail("ATAPI block differs from the model:\n--- got\n" + packet + "\n--- expected\n" + packet_model);
    }
    expected += packet;
  }
  FuzzCheck(std::memcmp(&as_read, &IdentifyBuffer, sizeof as_read) == 0,
            "a report section changed the identify block");
  FuzzCheck(Console.Error() == 0, "a write to the captured output failed");
  if (console.Bytes() != expected) {
    FuzzFail("output differs from the model:\n--- got\n" + console.Bytes() + "\n--- expected\n" +
             expected);
  }
  // Line ends can be checked only where the block's own bytes cannot
  // contain CR or LF: the listing shows them as dots.
  if (Options.ListCodes) CheckLineEnds(console.Bytes());
  return 0;
}
