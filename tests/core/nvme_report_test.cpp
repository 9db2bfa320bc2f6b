// The NVMe report sections from Identify and health structures built byte
// by byte: the summary, the extended block and the health log, where each
// field comes from, the 128-bit counters, and texts a drive fills oddly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "capture.h"
#include "hw/nvme_identify.h"
#include "report/nvme_fields.h"
#include "report/nvme_sections.h"

namespace {

void Put(uint8_t* at, const char* text) { std::memcpy(at, text, std::strlen(text)); }
void PutLe(uint8_t* at, uint64_t value, unsigned bytes) {
  for (unsigned i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Identify Controller as QEMU 7.2's NVMe model fills it, as far as the
// report reads it.
void QemuController() {
  std::memset(NvmeControllerData, 0, sizeof NvmeControllerData);
  uint8_t* id = NvmeControllerData;
  std::memset(id + 4, ' ', 20 + 40 + 8);
  Put(id + 4, "NVME0001");
  Put(id + 24, "QEMU NVMe Ctrl");
  Put(id + 64, "7.2.22");
  PutLe(id + 0, 0x1B36, 2);
  PutLe(id + 2, 0x1AF4, 2);
  id[73] = 0x00, id[74] = 0x54, id[75] = 0x52;  // OUI 525400h, least significant byte first
  id[77] = 7;                                    // MDTS
  PutLe(id + 256, 0x010A, 2);                    // OACS: format, namespace management, doorbell buffer
  PutLe(id + 266, 343, 2);
  PutLe(id + 268, 373, 2);
  PutLe(id + 516, 256, 4);                       // NN
  PutLe(id + 520, 0x015D, 2);                    // ONCS
  id[525] = 1;                                   // VWC
}

NvmeNamespace QemuNamespace() {
  NvmeNamespace ns{};
  ns.nsid = 1;
  ns.blocks = 131072;
  ns.formats = 8;
  ns.current = 0;
  const uint32_t formats[8] = {0x090000, 0x090008, 0x090010, 0x090040,
                               0x0C0000, 0x0C0008, 0x0C0010, 0x0C0040};
  for (int i = 0; i < 8; ++i) ns.format[i] = formats[i];
  ns.in_use = formats[0];
  return ns;
}

NvmeFindings OneNamespace() {
  NvmeFindings f{};
  f.controller = true;
  f.active = 1;
  f.kept = 1;
  f.ns[0] = QemuNamespace();
  return f;
}

void ExpectWithinScreen(const std::string& out) {
  for (const std::string& line : SplitLines(out)) EXPECT_LE(line.size(), 79u) << line;
}

TEST(NvmeSummary, TextsCapacityBlockSizeAndNamespaces) {
  QemuController();
  const NvmeFindings found = OneNamespace();
  const std::string out = CaptureOutput([&] { ReportNvmeSummary(found, found.ns[0]); });
  EXPECT_EQ(out, InThisBuild(
                     "  Serial number       : NVME0001\r\n"
                     "  Reference           : 7.2.22\r\n"
                     "  Model               : QEMU NVMe Ctrl\r\n"
                     "  Capacity            : 67108864 bytes (67.1 MB)\r\n"
                     "  Block size          : 512 bytes\r\n"
                     "  Namespaces          : 1 of 256\r\n",
                     "  Num\x82ro de s\x82rie       : NVME0001\r\n"
                     "  R\x82" "f\x82rence             : 7.2.22\r\n"
                     "  Mod\x8Ale                : QEMU NVMe Ctrl\r\n"
                     "  Capacit\x82              : 67108864 octets (67,1 Mo)\r\n"
                     "  Taille de bloc        : 512 octets\r\n"
                     "  Espaces de noms       : 1 sur 256\r\n"));
}

TEST(NvmeSummary, CapacityInTheCurrentFormatAndGigabytesFromTenGiB) {
  struct Case {
    uint64_t blocks;
    uint8_t current;
    const char* en;
  };
  const Case cases[] = {
      {131072, 4, "  Capacity            : 536870912 bytes (536 MB)"},
      {20971520, 0, "  Capacity            : 10737418240 bytes (10.7 GB)"},
      {20971519, 0, "  Capacity            : 10737417728 bytes (10.7 GB)"},
      // A product beyond 64 bits: only the number of blocks.
      {uint64_t{1} << 60, 4, "  Capacity            : 1152921504606846976 blocks"},
  };
  QemuController();
  for (const Case& c : cases) {
    NvmeFindings found = OneNamespace();
    found.ns[0].blocks = c.blocks;
    found.ns[0].current = c.current;
    found.ns[0].in_use = found.ns[0].format[c.current];
    const std::vector<std::string> lines =
        SplitLines(CaptureOutput([&] { ReportNvmeSummary(found, found.ns[0]); }));
    ASSERT_EQ(lines.size(), 6u);
    if (!kFrenchBuild) {
      EXPECT_EQ(lines[3], c.en);
    }
  }
}

// FLBAS naming a format NLBAF does not describe, or a format of a size the
// program does not take (not 512 bytes to 64 KiB): the block size line
// says so in words, and the capacity is only the number of blocks.
TEST(NvmeSummary, AFormatBeyondTheDescribedOrOfNoUsableSize) {
  struct Case {
    uint8_t formats, current, shift;
    const char* en;
    const char* fr;
  };
  const Case cases[] = {
      {8, 8, 9, "format 8 in use, beyond the 8 described", "format 8 hors des 8 d\x82" "crits"},
      {1, 15, 12, "format 15 in use, beyond the 1 described",
       "format 15 hors des 1 d\x82" "crits"},
      {8, 0, 8, "2^8 bytes, not 512 bytes to 64 KiB", "2^8 octets, hors limites"},
      {8, 0, 17, "2^17 bytes, not 512 bytes to 64 KiB", "2^17 octets, hors limites"},
      {8, 0, 255, "2^255 bytes, not 512 bytes to 64 KiB", "2^255 octets, hors limites"},
  };
  QemuController();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.en);
    NvmeFindings found = OneNamespace();
    NvmeNamespace& ns = found.ns[0];
    ns.formats = c.formats;
    ns.current = c.current;
    ns.in_use = c.current < c.formats ? static_cast<uint32_t>(c.shift) << 16 : 0;
    uint64_t bytes = 0;
    EXPECT_FALSE(NvmeNamespaceBytes(ns, bytes));
    const std::vector<std::string> lines = SplitLines(CaptureOutput([&] { ReportNvmeSummary(found, ns); }));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3], InThisBuild("  Capacity            : 131072 blocks", "  Capacit\x82              : 131072 blocs"));
    EXPECT_EQ(lines[4], InThisBuild("  Block size          : ", "  Taille de bloc        : ") + InThisBuild(c.en, c.fr));
  }
}

TEST(NvmeText, PaddingTrimmedAndControlBytesShownAsQuestionMarks) {
  struct Case {
    std::vector<uint8_t> field;
    std::string text;
  };
  const Case cases[] = {
      {{'A', 'B', ' ', ' ', 0, 0}, "AB"},
      {{0xFF, 0xFF, 'S', 'N', 0xFF, 0xFF}, "SN"},
      {{'X', 0x1B, '[', '2', 'J', ' '}, "X?[2J"},
      {{'a', 0x80, 'b', 0x07, 0x7F, ' '}, "a\x80" "b??"},  // 80h-FEh are code page 437 letters
      {{0, 0, 0, 0, 0, 0}, ""},
  };
  for (const Case& c : cases) {
    Text text;
    NvmeText(c.field.data(), static_cast<uint8_t>(c.field.size()), text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.chars), text.length), c.text);
  }
}

TEST(NvmeExtended, QemuControllerAndTheFormatInUse) {
  QemuController();
  const NvmeNamespace ns = QemuNamespace();
  const std::string out = CaptureOutput([&] { ReportNvmeExtended(ns, 0x00010400, 12); });
  ExpectWithinScreen(out);
  if (kFrenchBuild) return;
  EXPECT_EQ(out,
            "  NVMe version        : 1.4\r\n"
            "  Controller ID       : 0\r\n"
            "  IEEE OUI            : 525400h\r\n"
            "  PCI vendor          : 1B36h, subsystem 1AF4h\r\n"
            "  Maximum transfer    : 512 KB\r\n"
            "  Admin commands      : format, namespace management, doorbell buffer\r\n"
            "  NVM commands        : compare, dataset management, write zeroes,\r\n"
            "                        saved features, timestamp, copy\r\n"
            "  Write cache         : volatile\r\n"
            "  Temperature limits  : warning 70 \xF8" "C, critical 100 \xF8" "C\r\n"
            "  LBA formats         : 512+0 best (in use), 512+8 best, 512+16 best,\r\n"
            "                        512+64 best, 4096+0 best, 4096+8 best, 4096+16 best,\r\n"
            "                        4096+64 best\r\n");
}

// A format whose size the program cannot print as a number shows its
// power of two; with FLBAS beyond NLBAF no format is "in use"; no more than
// the 16 kept descriptors are read, whatever NLBAF says.
TEST(NvmeExtended, FormatsOfNoPrintableSizeAndNoneInUse) {
  QemuController();
  NvmeNamespace ns = QemuNamespace();
  ns.formats = 40;
  for (int i = 0; i < 16; ++i) ns.format[i] = 0x090000;
  ns.format[0] = 0x080000;
  ns.format[1] = 0x280008;
  ns.current = 39;
  const std::string out = CaptureOutput([&] { ReportNvmeExtended(ns, 0x00010400, 12); });
  ExpectWithinScreen(out);
  EXPECT_EQ(out.find(InThisBuild("(in use)", "(utilis\x82)")), std::string::npos) << out;
  const std::string formats = out.substr(out.find(InThisBuild("  LBA formats ", "  Formats LBA ")));
  EXPECT_NE(formats.find(": 2^8+0 " + InThisBuild("best", "optimal") + ", 2^40+8 "), std::string::npos) << formats;
  size_t count = 0;
  for (size_t at = formats.find("+0"); at != std::string::npos; at = formats.find("+0", at + 1)) ++count;
  EXPECT_EQ(count, 15u) << formats;  // and the one with 8 bytes of metadata
}

TEST(NvmeExtended, EveryOptionalCommandAndCapacitiesWithinTheScreen) {
  QemuController();
  uint8_t* id = NvmeControllerData;
  PutLe(id + 256, 0x03FF, 2);
  id[328] = 7;  // sanitize
  PutLe(id + 520, 0x01FF, 2);
  PutLe(id + 266, 0, 2);            // no warning threshold: the critical one alone
  PutLe(id + 280, 0x10000000000ull, 8);  // 1 TiB total
  PutLe(id + 296 + 8, 1, 8);             // unallocated beyond 64 bits
  id[77] = 0;
  NvmeNamespace ns = QemuNamespace();
  ns.formats = 16;
  for (int i = 0; i < 16; ++i) ns.format[i] = 0x03100000u | (i << 8);  // 64 KiB + metadata, degraded
  ns.current = 15;
  const std::string out = CaptureOutput([&] { ReportNvmeExtended(ns, 0x00020001, 12); });
  ExpectWithinScreen(out);
  const std::string en =
      "  Maximum transfer    : no limit\r\n";
  if (kFrenchBuild) return;
  EXPECT_NE(out.find(en), std::string::npos) << out;
  EXPECT_NE(out.find("  NVMe version        : 2.0.1\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("LBA status, sanitize\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("timestamp,\r\n                        verify, copy\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  Temperature limits  : critical 100 \xF8" "C\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  Total capacity      : 1099511627776 bytes (1.09 TB)\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  Unallocated         : more than 18446744073709551615\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("65536+3840 degraded (in use)\r\n"), std::string::npos) << out;
}

TEST(NvmeExtended, MaximumTransferFromMdtsAndTheSmallestPage) {
  struct Case {
    uint8_t mdts, page_shift;
    const char* en;  // nullptr: the line is left out
  };
  const Case cases[] = {
      {0, 12, "no limit"}, {1, 12, "8 KB"}, {5, 13, "256 KB"}, {28, 12, "1073741824 KB"}, {29, 12, nullptr},
      {255, 12, nullptr},
  };
  for (const Case& c : cases) {
    QemuController();
    NvmeControllerData[77] = c.mdts;
    const NvmeNamespace ns = QemuNamespace();
    const std::string out = CaptureOutput([&] { ReportNvmeExtended(ns, 0x00010400, c.page_shift); });
    const size_t at = out.find(InThisBuild("  Maximum transfer    : ", "  Transfert maximal     : "));
    if (c.en == nullptr) {
      EXPECT_EQ(at, std::string::npos) << int(c.mdts);
      continue;
    }
    ASSERT_NE(at, std::string::npos) << int(c.mdts);
    if (!kFrenchBuild) {
      EXPECT_EQ(out.substr(at + 24, out.find("\r\n", at) - at - 24), c.en);
    }
  }
}

// A health log with the given bytes set.
std::vector<uint8_t> HealthLog() {
  std::vector<uint8_t> log(512, 0);
  PutLe(log.data() + 1, 323, 2);  // 50 C
  log[3] = 100;
  log[4] = 10;
  log[5] = 3;
  return log;
}

// The health lines as the program prints them: the verdict decided once
// from the log, then the report.
void Health(const std::vector<uint8_t>& log) { ReportNvmeHealth(log.data(), NvmeHealthVerdict(log.data())); }

TEST(NvmeHealth, QemuLikeLogEveryLine) {
  std::vector<uint8_t> log = HealthLog();
  PutLe(log.data() + 32, 12345678, 8);  // 6.3 TB
  PutLe(log.data() + 112, 7, 8);
  const std::string out = CaptureOutput([&] { Health(log); });
  ExpectWithinScreen(out);
  EXPECT_EQ(out, InThisBuild(
                     "  SMART health        : passed\r\n"
                     "  Critical warning    : none\r\n"
                     "  Temperature         : 50 \xF8" "C\r\n"
                     "  Available spare     : 100 %, threshold 10 %\r\n"
                     "  Percentage used     : 3 %\r\n"
                     "  Data read           : 6.32 TB (12345678 x 512000 bytes)\r\n"
                     "  Data written        : 0 B (0 x 512000 bytes)\r\n"
                     "  Host read commands  : 0\r\n"
                     "  Host write commands : 0\r\n"
                     "  Controller busy     : 0 min\r\n"
                     "  Power cycles        : 7\r\n"
                     "  Power-on hours      : 0\r\n"
                     "  Unsafe shutdowns    : 0\r\n"
                     "  Media errors        : 0\r\n"
                     "  Error log entries   : 0\r\n"
                     "  Warning temp. time  : 0 min\r\n"
                     "  Critical temp. time : 0 min\r\n",
                     "  \x90tat SMART            : bon\r\n"
                     "  Alerte critique       : aucune\r\n"
                     "  Temp\x82rature           : 50 \xF8" "C\r\n"
                     "  R\x82serve disponible    : 100 %, seuil 10 %\r\n"
                     "  Taux d'usure          : 3 %\r\n"
                     "  Donn\x82" "es lues          : 6,32 To (12345678 x 512000 octets)\r\n"
                     "  Donn\x82" "es \x82" "crites       : 0 o (0 x 512000 octets)\r\n"
                     "  Commandes de lecture  : 0\r\n"
                     "  Commandes d'\x82" "criture  : 0\r\n"
                     "  Contr\x93leur occup\x82     : 0 min\r\n"
                     "  Mises sous tension    : 7\r\n"
                     "  Heures sous tension   : 0\r\n"
                     "  Coupures brutales     : 0\r\n"
                     "  Erreurs du support    : 0\r\n"
                     "  Entr\x82" "es du journal    : 0\r\n"
                     "  Dur\x82" "e temp. d'alerte  : 0 min\r\n"
                     "  Dur\x82" "e temp. critique  : 0 min\r\n"));
}

TEST(NvmeHealth, CountersExactUpTo64BitsAndMoreThanBeyond) {
  struct Case {
    uint64_t low, high;
    std::string shown;
  };
  const Case cases[] = {
      {0, 0, "0"},
      {4294967296ull, 0, "4294967296"},
      {~0ull, 0, "18446744073709551615"},
      {0, 1, InThisBuild("more than ", "plus de ") + "18446744073709551615"},
      {5, ~0ull, InThisBuild("more than ", "plus de ") + "18446744073709551615"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> log = HealthLog();
    PutLe(log.data() + 128, c.low, 8);
    PutLe(log.data() + 136, c.high, 8);
    const std::vector<std::string> lines = SplitLines(CaptureOutput([&] { Health(log); }));
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[11].substr(lines[11].find(": ") + 2), c.shown);
  }
}

TEST(NvmeHealth, DataUnitsInDecimalUnitsBesideTheExactCount) {
  struct Case {
    uint64_t low, high;
    const char* en;
  };
  const Case cases[] = {
      {1, 0, "512 kB (1 x 512000 bytes)"},
      {57, 0, "29.1 MB (57 x 512000 bytes)"},  // as smartctl writes it: 29.184 MB cut
      {1953, 0, "999 MB (1953 x 512000 bytes)"},
      {1954, 0, "1.00 GB (1954 x 512000 bytes)"},
      {19531250, 0, "10.0 TB (19531250 x 512000 bytes)"},
      {36028797018963ull, 0, "18446 PB (36028797018963 x 512000 bytes)"},  // the last that fits 64 bits
      {36028797018964ull, 0, "(36028797018964 x 512000 bytes)"},
      {~0ull, 0, "(18446744073709551615 x 512000 bytes)"},
      {0, 2, "(more than 18446744073709551615 x 512000 bytes)"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> log = HealthLog();
    PutLe(log.data() + 48, c.low, 8);
    PutLe(log.data() + 56, c.high, 8);
    const std::string out = CaptureOutput([&] { Health(log); });
    ExpectWithinScreen(out);
    if (kFrenchBuild) continue;
    EXPECT_NE(out.find(std::string("  Data written        : ") + c.en + "\r\n"), std::string::npos) << out;
  }
}

TEST(NvmeHealth, CriticalWarningBitByBitAndTheVerdict) {
  std::vector<uint8_t> log = HealthLog();
  log[0] = 0xFF;  // every bit, the reserved ones too
  PutLe(log.data() + 1, 250, 2);  // below 0 C
  const std::string out = CaptureOutput([&] { Health(log); });
  ExpectWithinScreen(out);
  EXPECT_EQ(NvmeHealthVerdict(log.data()), kHealthFailing);
  if (kFrenchBuild) return;
  EXPECT_NE(out.find("  SMART health        : FAILING: a critical warning is set\r\n"), std::string::npos);
  EXPECT_NE(out.find("  Critical warning    : spare below threshold, temperature,\r\n"
                     "                        reliability degraded, read-only,\r\n"
                     "                        volatile memory backup failed,\r\n"
                     "                        persistent memory region read-only or unreliable,\r\n"
                     "                        unknown warning bit 6, unknown warning bit 7\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  Temperature         : -23 \xF8" "C\r\n"), std::string::npos);
  log = HealthLog();
  PutLe(log.data() + 1, 0, 2);
  EXPECT_EQ(CaptureOutput([&] { Health(log); }).find("Temperature"), std::string::npos)
      << "a temperature of 0 K is not reported";
}

// Each bit alone fails the drive and is named by itself: bits 5 to 7 too,
// which once read "passed" with "none".
TEST(NvmeHealth, EveryWarningBitAloneFails) {
  const char* names[] = {"spare below threshold", "temperature", "reliability degraded", "read-only",
                         "volatile memory backup failed", "persistent memory region read-only or unreliable",
                         "unknown warning bit 6", "unknown warning bit 7"};
  for (int bit = 0; bit < 8; ++bit) {
    SCOPED_TRACE(bit);
    std::vector<uint8_t> log = HealthLog();
    log[0] = static_cast<uint8_t>(1u << bit);
    EXPECT_EQ(NvmeHealthVerdict(log.data()), kHealthFailing);
    const std::string out = CaptureOutput([&] { Health(log); });
    if (kFrenchBuild) continue;
    EXPECT_NE(out.find(std::string("  Critical warning    : ") + names[bit] + "\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("FAILING"), std::string::npos);
  }
}

}  // namespace

namespace {

// A failed command says which and why: the command by its name, the status
// by its type and code, in words where the program knows them; the why on
// a line of its own where the line would pass column 79.
TEST(NvmeFailure, WhichCommandAndWhy) {
  struct Case {
    uint8_t opcode, cdw10;
    uint32_t nsid;
    uint16_t status;
    const char* en;
    const char* fr;
  };
  const Case cases[] = {
      {0x06, 0x01, 0, 0x0002, "  Identify Controller failed: invalid field in command (generic status 02h).",
       "  Identify Controller en \x82" "chec :\r\n    champ de commande invalide (\x82tat g\x82n\x82rique 02h)."},
      {0x06, 0x00, 3, 0x000B,
       "  Identify Namespace 3 failed:\r\n    invalid namespace or format (generic status 0Bh).",
       "  Identify Namespace 3 en \x82" "chec :\r\n    espace de noms ou format invalide (\x82tat g\x82n\x82rique 0Bh)."},
      {0x02, 0x02, 0xFFFFFFFF, 0x0109,
       "  Get Log Page 02h failed: invalid log page (command specific status 09h).",
       "  Get Log Page 02h en \x82" "chec : page de journal invalide (\x82tat de commande 09h)."},
      // DNR and More above the type are not part of the words.
      {0x06, 0x02, 0, 0x4001, "  Identify CNS 02h failed: invalid command opcode (generic status 01h).",
       "  Identify CNS 02h en \x82" "chec : code de commande invalide (\x82tat g\x82n\x82rique 01h)."},
      {0x0A, 0x07, 0, 0x0281, "  command 0Ah failed: media error status 81h.",
       "  commande 0Ah en \x82" "chec : \x82tat du support 81h."},
      {0x06, 0x01, 0, 0x0512, "  Identify Controller failed: status type 5, code 12h.",
       "  Identify Controller en \x82" "chec : \x82tat de type 5, code 12h."},
      {0x06, 0x01, 0, 0x07C0, "  Identify Controller failed: vendor status C0h.",
       "  Identify Controller en \x82" "chec : \x82tat du fabricant C0h."},
  };
  for (const Case& c : cases) {
    NvmeFindings found{};
    found.failed_opcode = c.opcode;
    found.failed_cdw10 = c.cdw10;
    found.failed_nsid = c.nsid;
    found.failed_status = c.status;
    EXPECT_EQ(CaptureOutput([&] { ReportNvmeFailure(found); }), InThisBuild(c.en, c.fr) + std::string("\r\n"));
  }
}

}  // namespace

namespace {

// The sensors the controller reports (those not 0), each by its number,
// and the thermal management temperatures it throttled at, with how often
// and for how long.
TEST(NvmeHealth, SensorsAndThermalManagement) {
  std::vector<uint8_t> log = HealthLog();
  PutLe(log.data() + 200, 314, 2);      // sensor 1: 41 C
  PutLe(log.data() + 204, 270, 2);      // sensor 3: -3 C
  PutLe(log.data() + 214, 350, 2);      // sensor 8: 77 C
  PutLe(log.data() + 192, 12, 4);       // warning time, minutes
  PutLe(log.data() + 220, 5, 4);        // TMT2: 5 transitions
  PutLe(log.data() + 228, 3600, 4);     // in 3600 s
  const std::string out = CaptureOutput([&] { Health(log); });
  ExpectWithinScreen(out);
  EXPECT_NE(out.find(InThisBuild("  Warning temp. time  : 12 min\r\n"
                                 "  Critical temp. time : 0 min\r\n"
                                 "  Temp. sensor 1      : 41 \xF8" "C\r\n"
                                 "  Temp. sensor 3      : -3 \xF8" "C\r\n"
                                 "  Temp. sensor 8      : 77 \xF8" "C\r\n"
                                 "  Thermal mgmt 2      : 5 transitions, 3600 s\r\n",
                                 "  Dur\x82" "e temp. d'alerte  : 12 min\r\n"
                                 "  Dur\x82" "e temp. critique  : 0 min\r\n"
                                 "  Sonde thermique 1     : 41 \xF8" "C\r\n"
                                 "  Sonde thermique 3     : -3 \xF8" "C\r\n"
                                 "  Sonde thermique 8     : 77 \xF8" "C\r\n"
                                 "  Seuil thermique 2     : 5 passages, 3600 s\r\n")),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find(InThisBuild("Thermal mgmt 1", "Seuil thermique 1")), std::string::npos) << "never throttled";
}

}  // namespace
