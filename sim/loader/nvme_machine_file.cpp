#include "sim/loader/nvme_machine_file.h"

#include <algorithm>
#include <set>

#include "sim/loader/bounded_file.h"
#include "sim/loader/sector_file.h"
#include "sim/loader/identify_listing.h"
#include "sim/loader/load_error.h"
#include "sim/loader/structure_file.h"
#include "sim/loader/text_lines.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;
using u128 = unsigned __int128;

// The line over the health log's listing in a run under /S /L, in either
// language (code page 437).
constexpr std::string_view kHealthHeaders[] = {"SMART / health log :", "Journal SMART / sant\x82 :"};

std::string Key(const char* key, const std::string& where) {
  return std::string("\"") + key + "\" in " + where;
}

void CheckKeys(const fs::path& file, const json& object, const std::string& where,
               const std::set<std::string>& allowed) {
  if (!object.is_object()) Fail(file, where + " must be an object");
  for (const auto& item : object.items()) {
    if (allowed.count(item.key()) == 0) Fail(file, "unknown key \"" + item.key() + "\" in " + where);
  }
}

uint64_t Unsigned(const fs::path& file, const json& j, const std::string& where, const char* key,
                  uint64_t min, uint64_t max) {
  const json& v = j.at(key);
  if (!v.is_number_unsigned() || v.get<uint64_t>() < min || v.get<uint64_t>() > max) {
    Fail(file, Key(key, where) + " must be a whole number from " + std::to_string(min) + " to " +
                   std::to_string(max));
  }
  return v.get<uint64_t>();
}

bool Bool(const fs::path& file, const json& j, const std::string& where, const char* key) {
  if (!j.at(key).is_boolean()) Fail(file, Key(key, where) + " must be true or false");
  return j.at(key).get<bool>();
}

// A hexadecimal number in a string ("fdd000", "0xFEBFC000"), at most `max`.
uint64_t Hex(const fs::path& file, const json& j, const std::string& where, const char* key, uint64_t max) {
  std::string text = j.at(key).is_string() ? j.at(key).get<std::string>() : "";
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) text = text.substr(2);
  const bool hex = !text.empty() && text.size() <= 16 &&
                   text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
  if (!hex || std::stoull(text, nullptr, 16) > max) {
    char range[24];
    std::snprintf(range, sizeof range, "%llx", static_cast<unsigned long long>(max));
    Fail(file, Key(key, where) + " must be a hexadecimal number in a string, 0 to " + range);
  }
  return std::stoull(text, nullptr, 16);
}

// A 128-bit counter of the health log: a whole number, or one of up to 39
// decimal digits in a string for values past 64 bits.
u128 Counter(const fs::path& file, const json& j, const std::string& where, const char* key) {
  const json& v = j.at(key);
  if (v.is_number_unsigned()) return v.get<uint64_t>();
  const std::string text = v.is_string() ? v.get<std::string>() : "";
  u128 value = 0;
  bool ok = !text.empty() && text.size() <= 39;
  for (char c : text) {
    if (c < '0' || c > '9') {
      ok = false;
      break;
    }
    const u128 next = value * 10 + static_cast<unsigned>(c - '0');
    if (next / 10 != value) ok = false;  // past 2^128 - 1
    value = next;
  }
  if (!ok) {
    Fail(file,
         Key(key, where) + " must be a whole number, or one in decimal digits in a string, below 2^128");
  }
  return value;
}

// Identify text: printable ASCII, at most `size` characters.
std::string Text(const fs::path& file, const json& j, const std::string& where, const char* key,
                 size_t size) {
  const std::string text = j.at(key).is_string() ? j.at(key).get<std::string>() : std::string(size + 1, '?');
  const bool printable = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
  if (!printable || text.size() > size || !j.at(key).is_string()) {
    Fail(file, Key(key, where) + " must be a string of at most " + std::to_string(size) +
                   " printable ASCII characters");
  }
  return text;
}

// The VS register from "1.2.1" or "1.4": major (up to 65535), minor and
// tertiary (up to 255 each).
uint32_t Version(const fs::path& file, const json& j, const std::string& where) {
  const std::string text = j.at("version").is_string() ? j.at("version").get<std::string>() : "";
  uint32_t parts[3] = {0, 0, 0};
  size_t count = 0, digits = 0;
  bool ok = !text.empty();
  for (char ch : text) {
    if (ch == '.') {
      ok = ok && digits != 0 && ++count < 3;
      digits = 0;
    } else if (ch >= '0' && ch <= '9' && digits < 5 && count < 3) {
      parts[count] = parts[count] * 10 + static_cast<uint32_t>(ch - '0');
      ++digits;
    } else {
      ok = false;
    }
  }
  ok = ok && digits != 0 && count >= 1 && parts[0] <= 0xFFFF && parts[1] <= 0xFF && parts[2] <= 0xFF;
  if (!ok) {
    Fail(file, Key("version", where) + " must be a version in a string, \"1.4\" or \"1.2.1\" (major up to "
                                      "65535, minor and tertiary up to 255)");
  }
  return parts[0] << 16 | parts[1] << 8 | parts[2];
}

NvmeHealthConfig ReadHealth(const fs::path& file, const json& j, const std::string& where) {
  CheckKeys(file, j, where,
            {"critical_warning", "temperature_kelvin", "available_spare", "spare_threshold",
             "percentage_used", "data_units_read", "data_units_written", "power_cycles", "power_on_hours",
             "unsafe_shutdowns", "media_errors", "error_log_entries"});
  NvmeHealthConfig h;
  auto byte = [&](const char* key, uint8_t& into) {
    if (j.contains(key)) into = static_cast<uint8_t>(Unsigned(file, j, where, key, 0, 255));
  };
  byte("critical_warning", h.critical_warning);
  byte("available_spare", h.available_spare);
  byte("spare_threshold", h.spare_threshold);
  byte("percentage_used", h.percentage_used);
  if (j.contains("temperature_kelvin")) {
    h.temperature_kelvin = static_cast<uint16_t>(Unsigned(file, j, where, "temperature_kelvin", 0, 65535));
  }
  const std::pair<const char*, u128*> counters[] = {
      {"data_units_read", &h.data_units_read},    {"data_units_written", &h.data_units_written},
      {"power_cycles", &h.power_cycles},          {"power_on_hours", &h.power_on_hours},
      {"unsafe_shutdowns", &h.unsafe_shutdowns},  {"media_errors", &h.media_errors},
      {"error_log_entries", &h.error_log_entries}};
  for (const auto& [key, into] : counters) {
    if (j.contains(key)) *into = Counter(file, j, where, key);
  }
  return h;
}

// A file named by a key, relative to the machine file.
fs::path FileOf(const fs::path& file, const json& j, const std::string& where, const char* key) {
  if (!j.at(key).is_string()) Fail(file, Key(key, where) + " must be a file name");
  return file.parent_path() / j.at(key).get<std::string>();
}

NvmeNamespaceConfig ReadNamespace(const fs::path& file, const json& j, const std::string& where) {
  CheckKeys(file, j, where, {"id", "blocks", "lba_formats", "format", "identify"});
  NvmeNamespaceConfig ns;
  if (j.contains("identify")) {
    // A real drive's structure replayed whole: its own size and formats.
    for (const char* key : {"blocks", "lba_formats", "format"}) {
      if (j.contains(key)) Fail(file, where + " has an \"identify\" file, which holds " + Key(key, "it"));
    }
    if (!j.contains("id")) Fail(file, where + " needs \"id\"");
    ns.id = static_cast<uint32_t>(Unsigned(file, j, where, "id", 1, 0xFFFFFFFE));
    const std::vector<uint8_t> bytes =
        LoadStructureFile(FileOf(file, j, where, "identify"), 4096, "an Identify Namespace structure");
    NvmeIdentifyBytes id{};
    std::copy(bytes.begin(), bytes.end(), id.begin());
    ns.identify = id;
    ns.blocks = 0;
    for (int i = 7; i >= 0; --i) ns.blocks = ns.blocks << 8 | id[i];  // NSZE
    return ns;
  }
  if (!j.contains("id") || !j.contains("blocks")) Fail(file, where + " needs \"id\" and \"blocks\"");
  ns.id = static_cast<uint32_t>(Unsigned(file, j, where, "id", 1, 0xFFFFFFFE));
  ns.blocks = Unsigned(file, j, where, "blocks", 0, ~uint64_t{0});
  if (j.contains("lba_formats")) {
    const json& list = j.at("lba_formats");
    if (!list.is_array() || list.empty() || list.size() > 16) {
      Fail(file, Key("lba_formats", where) + " must be an array of 1 to 16 formats");
    }
    ns.lba_formats.clear();
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string fw = "LBA format " + std::to_string(i) + " of " + where;
      CheckKeys(file, list[i], fw, {"data_size", "metadata", "performance"});
      if (!list[i].contains("data_size")) Fail(file, fw + " needs \"data_size\"");
      const uint64_t size = Unsigned(file, list[i], fw, "data_size", 512, 1u << 16);
      if ((size & (size - 1)) != 0) Fail(file, Key("data_size", fw) + " must be a power of two");
      NvmeLbaFormat f;
      f.data_size_log2 = static_cast<uint8_t>(__builtin_ctzll(size));
      if (list[i].contains("metadata"))
        f.metadata = static_cast<uint16_t>(Unsigned(file, list[i], fw, "metadata", 0, 65535));
      if (list[i].contains("performance")) {
        f.performance = static_cast<uint8_t>(Unsigned(file, list[i], fw, "performance", 0, 3));
      }
      ns.lba_formats.push_back(f);
    }
  }
  if (j.contains("format")) {
    ns.current_format =
        static_cast<uint8_t>(Unsigned(file, j, where, "format", 0, ns.lba_formats.size() - 1));
  }
  return ns;
}

// The Identify Controller structure from a listing of this program's (/L
// with a size up to 4096): the bytes it holds, zeros after them.
NvmeIdentifyBytes ReadIdentifyListing(const fs::path& path) {
  const std::string text = ReadBoundedFile(path, kMaxSectorFileBytes, "an identify file");
  std::vector<TextLine> lines = SplitTextLines(text);
  // A run under /S goes on with the health log's listing: not this one's.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].text.starts_with(kHealthHeaders[0]) || lines[i].text.starts_with(kHealthHeaders[1])) {
      lines.resize(i);
      break;
    }
  }
  const std::vector<uint8_t> bytes = BytesOfListing(path, lines, 4096, "keep the one of this controller");
  if (bytes.empty()) Fail(path, "no listing line (\"0000:  ...\") in the file");
  NvmeIdentifyBytes id{};
  std::copy(bytes.begin(), bytes.end(), id.begin());
  return id;
}

struct Region {
  const char* name;
  uint64_t base, size;
};

}  // namespace

NvmeConfig ReadNvmeObject(const fs::path& file, const json& j, const std::string& where) {
  CheckKeys(file, j, where,
            {"bar0",
             "command",
             "subsystem_vendor",
             "subsystem",
             "msix",
             "pcie_link",
             "doorbell_stride",
             "cap",
             "csts",
             "active_namespaces",
             "enabled",
             "sq_entries",
             "cq_entries",
             "asq",
             "acq",
             "bios_buffer",
             "commands_done",
             "aer_outstanding",
             "intms",
             "identify",
             "model",
             "serial",
             "firmware",
             "nn",
             "namespaces",
             "health",
             "health_log",
             "version",
             "command_us",
             "faults",
             "fatal",
             "shutdown",
             "nvm_command_set",
             "memory"});
  NvmeConfig c;
  if (j.contains("enabled")) c.enabled = Bool(file, j, where, "enabled");
  if (!c.enabled) {
    // Never started by the BIOS: no admin queue, and bus mastering off.
    c.command = 0x0103;
    c.commands_done = 0;
    for (const char* key :
         {"sq_entries", "cq_entries", "asq", "acq", "bios_buffer", "commands_done", "aer_outstanding"}) {
      if (j.contains(key)) Fail(file, where + " is not enabled and so has no " + Key(key, "it"));
    }
  }
  if (j.contains("bar0")) {
    c.bar0 = Hex(file, j, where, "bar0", ~uint64_t{0});
    if (c.bar0 == 0 || (c.bar0 & 0x3FFF) != 0)
      Fail(file, Key("bar0", where) + " must be a non-zero multiple of 4000h");
  }
  if (j.contains("command")) c.command = static_cast<uint16_t>(Hex(file, j, where, "command", 0xFFFF));
  if (j.contains("subsystem_vendor")) {
    c.subsystem_vendor_id = static_cast<uint16_t>(Hex(file, j, where, "subsystem_vendor", 0xFFFF));
  }
  if (j.contains("subsystem"))
    c.subsystem_id = static_cast<uint16_t>(Hex(file, j, where, "subsystem", 0xFFFF));
  if (j.contains("msix")) c.msix_enabled = Bool(file, j, where, "msix");
  if (j.contains("pcie_link")) {
    const json& l = j.at("pcie_link");
    const std::string lw = Key("pcie_link", where);
    if (l.is_null()) {
      c.pcie_link.reset();
    } else {
      CheckKeys(file, l, lw, {"gts", "width"});
      if (!l.contains("gts") || !l.contains("width")) Fail(file, lw + " needs \"gts\" and \"width\"");
      const double gts = l.at("gts").is_number() ? l.at("gts").get<double>() : 0;
      const double speeds[] = {2.5, 5, 8, 16, 32};
      uint8_t code = 0;
      for (uint8_t i = 0; i < 5; ++i) {
        if (gts == speeds[i]) code = static_cast<uint8_t>(i + 1);
      }
      if (code == 0) Fail(file, Key("gts", lw) + " must be 2.5, 5, 8, 16 or 32");
      const uint64_t width = Unsigned(file, l, lw, "width", 1, 32);
      if (width != 1 && width != 2 && width != 4 && width != 8 && width != 12 && width != 16 && width != 32) {
        Fail(file, Key("width", lw) + " must be 1, 2, 4, 8, 12, 16 or 32");
      }
      c.pcie_link = std::pair<uint8_t, uint8_t>{code, static_cast<uint8_t>(width)};
    }
  }
  if (j.contains("doorbell_stride")) {
    c.doorbell_stride = static_cast<uint8_t>(Unsigned(file, j, where, "doorbell_stride", 0, 3));
  }
  if (j.contains("cap")) {
    if (j.contains("doorbell_stride")) Fail(file, where + " has both \"cap\" and \"doorbell_stride\"");
    c.cap = Hex(file, j, where, "cap", ~uint64_t{0});
  }
  if (j.contains("csts")) c.csts_extra = static_cast<uint32_t>(Hex(file, j, where, "csts", 0xFFFFFFFF));
  if (j.contains("active_namespaces")) {
    const json& list = j.at("active_namespaces");
    const std::string lw = Key("active_namespaces", where);
    if (list.is_boolean() && !list.get<bool>()) {
      c.active_list_refused = true;
    } else {
      if (!list.is_array() || list.size() > 1024) {
        Fail(file, lw + " must be false (the list refused) or an array of at most 1024 namespace IDs");
      }
      c.active_list.emplace();
      for (const json& id : list) {
        if (!id.is_number_unsigned() || id.get<uint64_t>() > 0xFFFFFFFF)
          Fail(file, "a namespace ID in " + lw + " must be a whole number from 0 to 4294967295");
        c.active_list->push_back(static_cast<uint32_t>(id.get<uint64_t>()));
      }
    }
  }
  if (j.contains("sq_entries"))
    c.sq_entries = static_cast<uint16_t>(Unsigned(file, j, where, "sq_entries", 2, 4096));
  if (j.contains("cq_entries"))
    c.cq_entries = static_cast<uint16_t>(Unsigned(file, j, where, "cq_entries", 2, 4096));
  auto page = [&](const char* key, uint32_t& into) {
    if (!j.contains(key)) return;
    const uint64_t v = Hex(file, j, where, key, 0xFFFFF000);
    if (v < 0x100000 || (v & 0xFFF) != 0) {
      Fail(file, Key(key, where) + " must be a multiple of 1000h from 100000h (above the first MiB)");
    }
    into = static_cast<uint32_t>(v);
  };
  page("asq", c.asq);
  page("acq", c.acq);
  page("bios_buffer", c.bios_buffer);
  if (c.enabled) {
    // The queues and the BIOS's buffers (its identify data and its I/O
    // queue pair) may not overlap one another or the registers.
    const Region regions[] = {{"asq", c.asq, 64ull * c.sq_entries},
                              {"acq", c.acq, 16ull * c.cq_entries},
                              {"bios_buffer", c.bios_buffer, 0x3000},
                              {"bar0", c.bar0, 0x4000}};
    for (const Region& a : regions) {
      if (a.base + a.size > (uint64_t{1} << 32) && std::string(a.name) != "bar0")
        Fail(file, Key(a.name, where) + " runs past 4 GiB");
      for (const Region& b : regions) {
        if (&a < &b && a.base < b.base + b.size && b.base < a.base + a.size) {
          Fail(file, where + ": the memory of \"" + a.name + "\" overlaps that of \"" + b.name + "\"");
        }
      }
    }
  }
  if (j.contains("commands_done")) {
    c.commands_done = static_cast<uint32_t>(Unsigned(file, j, where, "commands_done", 0, 1'000'000));
  }
  if (j.contains("aer_outstanding")) c.aer_outstanding = Bool(file, j, where, "aer_outstanding");
  if (j.contains("intms")) c.intms = static_cast<uint32_t>(Hex(file, j, where, "intms", 0xFFFFFFFF));
  if (j.contains("fatal")) c.fatal = Bool(file, j, where, "fatal");
  if (j.contains("shutdown")) {
    c.shutdown = Bool(file, j, where, "shutdown");
    if (c.shutdown && !c.enabled) Fail(file, where + " is not enabled and so cannot be shut down");
  }
  if (j.contains("nvm_command_set")) c.nvm_command_set = Bool(file, j, where, "nvm_command_set");
  if (j.contains("memory")) {
    const json& list = j.at("memory");
    if (!list.is_array()) Fail(file, Key("memory", where) + " must be an array of {\"address\", \"value\"}");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string mw = "entry " + std::to_string(i) + " of " + Key("memory", where);
      CheckKeys(file, list[i], mw, {"address", "value"});
      if (!list[i].contains("address") || !list[i].contains("value"))
        Fail(file, mw + " needs \"address\" and \"value\"");
      const uint64_t address = Hex(file, list[i], mw, "address", 0xFFFFFFFC);
      if (address < 0x100000 || (address & 3) != 0) {
        Fail(file, Key("address", mw) + " must be a multiple of 4 from 100000h (above the first MiB)");
      }
      c.memory_after_start.emplace_back(static_cast<uint32_t>(address),
                                        static_cast<uint32_t>(Hex(file, list[i], mw, "value", 0xFFFFFFFF)));
    }
  }

  // The identify data: a listing, or the default structure with the texts
  // given.
  if (j.contains("identify")) {
    if (!j.at("identify").is_string()) Fail(file, Key("identify", where) + " must be a file name");
    c.identify = ReadIdentifyListing(file.parent_path() / j.at("identify").get<std::string>());
  } else {
    c.identify = DefaultNvmeIdentify("QEMU NVMe Ctrl", "NVME0001", "1.0", 0);
  }
  if (j.contains("model")) SetNvmeText(c.identify, 24, 40, Text(file, j, where, "model", 40));
  if (j.contains("serial")) SetNvmeText(c.identify, 4, 20, Text(file, j, where, "serial", 20));
  if (j.contains("firmware")) SetNvmeText(c.identify, 64, 8, Text(file, j, where, "firmware", 8));
  if (j.contains("namespaces")) {
    const json& list = j.at("namespaces");
    if (!list.is_array() || list.size() > 1024) {
      Fail(file, Key("namespaces", where) + " must be an array of at most 1024 namespaces");
    }
    std::set<uint32_t> ids;
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string nw = "namespace " + std::to_string(i) + " of " + where;
      c.namespaces.push_back(ReadNamespace(file, list[i], nw));
      if (!ids.insert(c.namespaces.back().id).second) Fail(file, nw + " has the \"id\" of an earlier one");
    }
  } else if (!j.contains("identify")) {
    NvmeNamespaceConfig one;
    one.blocks = 2'097'152;  // 1 GiB
    c.namespaces.push_back(one);
  }
  uint32_t highest = 0;
  for (const NvmeNamespaceConfig& ns : c.namespaces) highest = std::max(highest, ns.id);
  if (j.contains("nn")) {
    SetNvmeNn(c.identify, static_cast<uint32_t>(Unsigned(file, j, where, "nn", 0, 0xFFFFFFFE)));
  } else if (!j.contains("identify")) {
    SetNvmeNn(c.identify, highest);
  }
  if (highest > NvmeNn(c.identify)) {
    Fail(file, where + " has namespace " + std::to_string(highest) + " above its NN of " +
                   std::to_string(NvmeNn(c.identify)));
  }
  if (j.contains("health")) c.health = ReadHealth(file, j.at("health"), Key("health", where));
  if (j.contains("health_log")) {
    if (j.contains("health")) Fail(file, where + " has both \"health\" and \"health_log\"");
    const std::vector<uint8_t> bytes =
        LoadStructureFile(FileOf(file, j, where, "health_log"), 512, "a SMART / health log page",
                          {kHealthHeaders[0], kHealthHeaders[1]});
    c.health_log.emplace();
    std::copy(bytes.begin(), bytes.end(), c.health_log->begin());
  }
  if (j.contains("version")) c.version = Version(file, j, where);
  if (j.contains("command_us"))
    c.command_time = Microseconds(Unsigned(file, j, where, "command_us", 1, 10'000'000));
  if (j.contains("faults")) {
    const json& f = j.at("faults");
    const std::string fw = Key("faults", where);
    CheckKeys(file, f, fw,
              {"silent_after", "stray_completion_after", "error_after", "status", "wrong_cid_at", "wrong_sqid_at",
               "csts_change_at"});
    auto at = [&](const char* key, std::optional<uint32_t>& into) {
      if (f.contains(key)) into = static_cast<uint32_t>(Unsigned(file, f, fw, key, 1, 1'000'000));
    };
    at("error_after", c.faults.error_after);
    at("wrong_cid_at", c.faults.wrong_cid_at);
    at("wrong_sqid_at", c.faults.wrong_sqid_at);
    at("csts_change_at", c.faults.csts_change_at);
    if (f.contains("status")) {
      if (!f.contains("error_after")) Fail(file, fw + " has a \"status\" without \"error_after\"");
      c.faults.error_status = static_cast<uint16_t>(Hex(file, f, fw, "status", 0x7FFF));
    }
    if (f.contains("silent_after"))
      c.faults.silent_after = static_cast<uint32_t>(Unsigned(file, f, fw, "silent_after", 0, 1'000'000));
    if (f.contains("stray_completion_after")) {
      c.faults.stray_completion_after =
          static_cast<uint32_t>(Unsigned(file, f, fw, "stray_completion_after", 1, 1'000'000));
    }
  }
  return c;
}
