#include "sim/loader/machine_file.h"

#include "sim/loader/bounded_file.h"
#include "sim/loader/json_error.h"
#include "sim/loader/load_error.h"
#include "sim/loader/nvme_machine_file.h"
#include "sim/timer/bios_ticks.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Checks one object's keys against those it may have, so that a misspelt
// setting is reported instead of silently ignored.
void CheckKeys(const fs::path& file, const json& object, const std::string& where,
               const std::set<std::string>& allowed) {
  if (!object.is_object()) Fail(file, where + " must be an object");
  for (const auto& item : object.items()) {
    if (allowed.count(item.key()) == 0) Fail(file, "unknown key \"" + item.key() + "\" in " + where);
  }
}

uint64_t UnsignedAt(const fs::path& file, const json& object, const std::string& where,
                    const char* key, uint64_t max, uint64_t min = 0) {
  const json& v = object.at(key);
  // The parser keeps every integer without a minus sign as unsigned.
  if (!v.is_number_unsigned() || v.get<uint64_t>() > max || v.get<uint64_t>() < min) {
    Fail(file, std::string("\"") + key + "\" in " + where + " must be a whole number from " +
                   std::to_string(min) + " to " + std::to_string(max));
  }
  return v.get<uint64_t>();
}

bool BoolAt(const fs::path& file, const json& object, const std::string& where, const char* key) {
  const json& v = object.at(key);
  if (!v.is_boolean()) Fail(file, std::string("\"") + key + "\" in " + where + " must be true or false");
  return v.get<bool>();
}

// A percentage of a revolution, in millionths.
uint32_t PercentAt(const fs::path& file, const json& object, const std::string& where,
                   const char* key, double max) {
  const json& v = object.at(key);
  if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > max) {
    std::ostringstream range;
    range << max;
    Fail(file, std::string("\"") + key + "\" in " + where + " must be a number from 0 to " + range.str());
  }
  return static_cast<uint32_t>(std::llround(v.get<double>() * 10'000));
}

// The spindle speed: a whole or decimal number of revolutions per minute,
// such as 7212.37; the spindle keeps it to the millionth.
double RpmAt(const fs::path& file, const json& object, const std::string& where) {
  constexpr double kMaxRpm = 1'000'000;
  const json& v = object.at("rpm");
  if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > kMaxRpm) {
    Fail(file, "\"rpm\" in " + where + " must be a number from 0 to 1000000");
  }
  return v.get<double>();
}

DriveFaults ReadFaults(const fs::path& file, const json& j, const std::string& where) {
  CheckKeys(file, j, where,
            {"busy_stuck", "error_before_identify", "error_during_identify", "drq_never",
             "drq_drop_after", "drq_stuck", "index"});
  DriveFaults f;
  if (j.contains("busy_stuck")) f.busy_stuck = BoolAt(file, j, where, "busy_stuck");
  if (j.contains("error_before_identify")) {
    f.error_before_identify = static_cast<uint8_t>(UnsignedAt(file, j, where, "error_before_identify", 255));
  }
  if (j.contains("error_during_identify")) {
    f.error_during_identify = static_cast<uint8_t>(UnsignedAt(file, j, where, "error_during_identify", 255));
  }
  if (j.contains("drq_never")) f.drq_never = BoolAt(file, j, where, "drq_never");
  if (j.contains("drq_drop_after")) {
    f.drq_drop_after = static_cast<uint16_t>(UnsignedAt(file, j, where, "drq_drop_after", 65535));
  }
  if (j.contains("drq_stuck")) f.drq_stuck = BoolAt(file, j, where, "drq_stuck");
  if (j.contains("index")) {
    const json& v = j.at("index");
    const std::string s = v.is_string() ? v.get<std::string>() : "";
    if (s == "stuck_set") {
      f.index = IndexFault::kStuckSet;
    } else if (s == "stuck_clear") {
      f.index = IndexFault::kStuckClear;
    } else if (s == "none") {
      f.index = IndexFault::kNone;
    } else {
      Fail(file, "\"index\" in " + where + " must be \"none\", \"stuck_set\" or \"stuck_clear\"");
    }
  }
  return f;
}

// A disk's SMART: each sector from a file in the identify file's forms (a
// saved /S /L512 listing gives both); a sector not given holds no attribute.
SmartConfig ReadSmart(const fs::path& file, const json& j, const std::string& where) {
  CheckKeys(file, j, where, {"data", "thresholds", "enabled", "abort", "error_log", "self_test_log"});
  SmartConfig smart;
  auto sector = [&](const char* key, SavedBlock block, DriveSector& into) {
    if (!j.contains(key)) return;
    if (!j.at(key).is_string()) Fail(file, std::string("\"") + key + "\" in " + where + " must be a file name");
    into = LoadSectorFile(file.parent_path() / j.at(key).get<std::string>(), block);
  };
  sector("data", SavedBlock::kSmartData, smart.data);
  sector("thresholds", SavedBlock::kSmartThresholds, smart.thresholds);
  if (j.contains("enabled")) smart.enabled = BoolAt(file, j, where, "enabled");
  if (j.contains("abort")) smart.abort = BoolAt(file, j, where, "abort");
  auto log = [&](const char* key, std::optional<DriveSector>& into) {
    if (!j.contains(key)) return;
    into = DriveSector{};
    sector(key, SavedBlock::kIdentify, *into);
  };
  log("error_log", smart.error_log);
  log("self_test_log", smart.self_test_log);
  return smart;
}

// `within` names the object that holds the drive, for messages: "" for the
// machine itself, "\"secondary\" " for the secondary channel.
DriveConfig ReadDriveObject(const fs::path& file, const json& j, const std::string& where,
                            const std::set<std::string>& also_allowed = {});

std::optional<DriveConfig> ReadDrive(const fs::path& file, const json& root, const char* name,
                                     const std::string& within = "") {
  if (!root.contains(name) || root.at(name).is_null()) return std::nullopt;
  return ReadDriveObject(file, root.at(name), within + "\"" + name + "\"");
}

// A drive object; `also_allowed` are the keys of whatever holds it.
DriveConfig ReadDriveObject(const fs::path& file, const json& j, const std::string& where,
                            const std::set<std::string>& also_allowed) {
  std::set<std::string> keys = {"identify", "rpm", "index_width_percent", "index_width_us",
                                "index_phase_percent", "reset_busy_us", "identify_busy_us",
                                "packet", "smart", "faults", "native_max", "configuration_overlay"};
  keys.insert(also_allowed.begin(), also_allowed.end());
  CheckKeys(file, j, where, keys);
  DriveConfig d;
  if (!j.contains("identify") || !j.at("identify").is_string()) {
    Fail(file, where + " needs \"identify\": the path of its identify file");
  }
  d.identify = LoadSectorFile(file.parent_path() / j.at("identify").get<std::string>());
  d.rpm = j.contains("rpm") ? RpmAt(file, j, where) : 0;
  if (j.contains("index_width_percent") && j.contains("index_width_us")) {
    Fail(file, where + " has both \"index_width_percent\" and \"index_width_us\"");
  }
  if (j.contains("index_width_percent")) {
    d.index_width_ppm = PercentAt(file, j, where, "index_width_percent", 100);
  }
  if (j.contains("index_width_us")) {
    d.index_width_time = Microseconds(UnsignedAt(file, j, where, "index_width_us", 60'000'000));
  }
  if (j.contains("index_phase_percent")) {
    d.index_phase_ppm = PercentAt(file, j, where, "index_phase_percent", 99.9999);
  }
  if (j.contains("reset_busy_us")) {
    d.reset_busy = Microseconds(UnsignedAt(file, j, where, "reset_busy_us", 60'000'000));
  }
  if (j.contains("identify_busy_us")) {
    d.identify_busy = Microseconds(UnsignedAt(file, j, where, "identify_busy_us", 60'000'000));
  }
  if (j.contains("packet")) d.packet = BoolAt(file, j, where, "packet");
  if (j.contains("smart")) {
    if (d.packet) Fail(file, where + " is a packet device, which has no SMART");
    d.smart = ReadSmart(file, j.at("smart"), where + " smart");
  }
  if (j.contains("native_max") || j.contains("configuration_overlay")) {
    if (d.packet) Fail(file, where + " is a packet device, which has no host protected area or overlay");
  }
  if (j.contains("native_max")) d.native_max = UnsignedAt(file, j, where, "native_max", 0xFFFF'FFFF'FFFF);
  if (j.contains("configuration_overlay")) {
    if (!j.at("configuration_overlay").is_string()) {
      Fail(file, "\"configuration_overlay\" in " + where + " must be a file name");
    }
    d.configuration_overlay =
        LoadSectorFile(file.parent_path() / j.at("configuration_overlay").get<std::string>());
  }
  if (j.contains("faults")) d.faults = ReadFaults(file, j.at("faults"), where + " faults");
  return d;
}

// A channel other than the primary ("secondary", "tertiary",
// "quaternary"): its controller and drives, as the primary's are given at
// the top of the machine. Missing or null: no controller.
std::optional<ChannelConfig> ReadChannel(const fs::path& file, const json& root, const char* name) {
  if (!root.contains(name) || root.at(name).is_null()) return std::nullopt;
  const json& j = root.at(name);
  const std::string where = std::string("\"") + name + "\"";
  CheckKeys(file, j, where, {"controller", "master", "slave"});
  ChannelConfig c;
  if (j.contains("controller")) c.controller = BoolAt(file, j, where, "controller");
  c.master = ReadDrive(file, j, "master", where + " ");
  c.slave = ReadDrive(file, j, "slave", where + " ");
  return c;
}

// A number written in hexadecimal in a string ("c000", "0x1f0"), 0 to max.
uint32_t HexAt(const fs::path& file, const json& object, const std::string& where, const char* key,
               uint32_t max) {
  const std::string what = std::string("\"") + key + "\" in " + where;
  if (!object.contains(key)) Fail(file, where + " needs " + std::string("\"") + key + "\"");
  const json& v = object.at(key);
  std::string text = v.is_string() ? v.get<std::string>() : "";
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) text = text.substr(2);
  const bool hex = !text.empty() && text.size() <= 8 &&
                   text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
  if (!hex || std::stoull(text, nullptr, 16) > max) {
    std::ostringstream range;
    range << std::hex << max;
    Fail(file, what + " must be a hexadecimal number in a string, 0 to " + range.str());
  }
  return static_cast<uint32_t>(std::stoull(text, nullptr, 16));
}

// "BB:DD.F": bus and device in two hexadecimal digits, function 0-7.
void ReadPciAddress(const fs::path& file, const json& j, const std::string& where, PciFunctionConfig& f) {
  const json& v = j.contains("address") ? j.at("address") : json();
  const std::string text = v.is_string() ? v.get<std::string>() : "";
  const auto hex = [&](size_t i) { return std::isxdigit(static_cast<unsigned char>(text[i])) != 0; };
  const bool shape = text.size() == 7 && hex(0) && hex(1) && text[2] == ':' && hex(3) && hex(4) &&
                     text[5] == '.' && text[6] >= '0' && text[6] <= '7';
  const unsigned bus = shape ? static_cast<unsigned>(std::stoul(text.substr(0, 2), nullptr, 16)) : 0;
  const unsigned device = shape ? static_cast<unsigned>(std::stoul(text.substr(3, 2), nullptr, 16)) : 0;
  const unsigned function = shape ? static_cast<unsigned>(text[6] - '0') : 0;
  if (!shape || device > 31) {
    Fail(file, where + " needs \"address\" as \"BB:DD.F\" (bus and device in hexadecimal, device 00-1F, "
                       "function 0-7)");
  }
  f.bus = static_cast<uint8_t>(bus);
  f.device = static_cast<uint8_t>(device);
  f.function = static_cast<uint8_t>(function);
}

// A native channel of a PCI IDE function: its ports and drives. The
// command block is at a multiple of 8 (a BAR of 8 ports; 0 for a BAR with
// no base), the device control register 2 into a block of 4.
PciChannelConfig ReadPciChannel(const fs::path& file, const json& j, const std::string& where) {
  CheckKeys(file, j, where, {"command", "control", "master", "slave"});
  PciChannelConfig c;
  c.command = static_cast<uint16_t>(HexAt(file, j, where, "command", 0xFFF8));
  c.control = static_cast<uint16_t>(HexAt(file, j, where, "control", 0xFFFE));
  if (c.command % 8 != 0) Fail(file, "\"command\" in " + where + " must be a multiple of 8");
  if (c.control % 4 != 2) Fail(file, "\"control\" in " + where + " must be 2 more than a multiple of 4");
  c.master = ReadDrive(file, j, "master", where + " ");
  c.slave = ReadDrive(file, j, "slave", where + " ");
  return c;
}

// An AHCI function's ports: one entry per implemented port, null for an
// empty one, else a drive with its optional link rate in Gb/s.
std::vector<std::optional<AhciPortConfig>> ReadAhciPorts(const fs::path& file, const json& j,
                                                         const std::string& where) {
  if (!j.contains("ports") || !j.at("ports").is_array() || j.at("ports").empty() ||
      j.at("ports").size() > 32) {
    Fail(file, where + " needs \"ports\": an array of 1 to 32 ports, each null or a drive");
  }
  std::vector<std::optional<AhciPortConfig>> ports;
  const json& list = j.at("ports");
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string port = "port " + std::to_string(i) + " of " + where;
    if (list[i].is_null()) {
      ports.emplace_back();
      continue;
    }
    AhciPortConfig p;
    p.drive = ReadDriveObject(file, list[i], port, {"link_gbps", "bios_command", "will_not_stop", "signature"});
    // The states a BIOS or a device can leave a port in.
    if (list[i].contains("bios_command")) p.busy_with_bios = BoolAt(file, list[i], port, "bios_command");
    if (list[i].contains("will_not_stop")) p.will_not_stop = BoolAt(file, list[i], port, "will_not_stop");
    if (list[i].contains("signature")) p.signature = HexAt(file, list[i], port, "signature", 0xFFFFFFFF);
    if (list[i].contains("link_gbps")) {
      const json& v = list[i].at("link_gbps");
      const double rate = v.is_number() ? v.get<double>() : 0;
      if (rate == 1.5) {
        p.link_generation = 1;
      } else if (rate == 3) {
        p.link_generation = 2;
      } else if (rate == 6) {
        p.link_generation = 3;
      } else {
        Fail(file, "\"link_gbps\" in " + port + " must be 1.5, 3 or 6");
      }
    }
    ports.push_back(p);
  }
  return ports;
}

PciFunctionConfig ReadPciFunction(const fs::path& file, const json& j, const std::string& where) {
  CheckKeys(file, j, where,
            {"address", "vendor", "device", "class", "channels", "io_enabled", "abar", "ports", "cap_ports",
             "pi", "nvme"});
  PciFunctionConfig f;
  ReadPciAddress(file, j, where, f);
  f.vendor_id = static_cast<uint16_t>(HexAt(file, j, where, "vendor", 0xFFFE));
  f.device_id = static_cast<uint16_t>(HexAt(file, j, where, "device", 0xFFFF));
  const uint32_t class_codes = HexAt(file, j, where, "class", 0xFFFFFF);
  f.class_code = static_cast<uint8_t>(class_codes >> 16);
  f.subclass = static_cast<uint8_t>(class_codes >> 8);
  f.prog_if = static_cast<uint8_t>(class_codes);
  if (j.contains("io_enabled")) f.io_enabled = BoolAt(file, j, where, "io_enabled");
  const bool ide = f.class_code == 0x01 && f.subclass == 0x01;
  const size_t native = ide ? ((f.prog_if & 0x01) != 0) + ((f.prog_if & 0x04) != 0) : 0;
  if (j.contains("channels")) {
    const json& list = j.at("channels");
    if (!ide) Fail(file, where + ": only an IDE function (class 0101xx) has \"channels\"");
    if (!list.is_array()) Fail(file, "\"channels\" in " + where + " must be an array");
    for (size_t i = 0; i < list.size(); ++i) {
      f.channels.push_back(ReadPciChannel(file, list[i], "channel " + std::to_string(i) + " of " + where));
    }
  }
  if (f.channels.size() != native) {
    Fail(file, where + " has " + std::to_string(f.channels.size()) + " \"channels\" where its class says " +
                   std::to_string(native) + " in native mode (prog-if bits 0 and 2)");
  }
  const bool ahci = f.class_code == 0x01 && f.subclass == 0x06 && f.prog_if == 0x01;
  if (!ahci && (j.contains("abar") || j.contains("ports") || j.contains("cap_ports") || j.contains("pi"))) {
    Fail(file, where + ": only an AHCI function (class 010601) has \"abar\", \"ports\", \"cap_ports\" and \"pi\"");
  }
  const bool nvme = f.class_code == 0x01 && f.subclass == 0x08 && f.prog_if == 0x02;
  if (!nvme && j.contains("nvme")) Fail(file, where + ": only an NVMe function (class 010802) has \"nvme\"");
  if (ahci) {
    // The BIOS leaves an AHCI controller with memory space and bus
    // mastering on.
    f.other_command_bits = 0x0006;
    f.bar5 = HexAt(file, j, where, "abar", 0xFFFFFFFF);
    if (f.bar5 == 0 || (f.bar5 & 0xFFF) != 0) {
      Fail(file, "\"abar\" in " + where + " must be a non-zero multiple of 1000h");
    }
  }
  return f;
}

// The AHCI function of the list, taken out of it: the machine has its own
// model of one AHCI controller.
std::optional<AhciConfig> TakeAhciFunction(const fs::path& file, const json& root,
                                           std::optional<std::vector<PciFunctionConfig>>& pci) {
  if (!pci) return std::nullopt;
  std::optional<AhciConfig> found;
  for (size_t i = 0; i < pci->size(); ++i) {
    const PciFunctionConfig& f = (*pci)[i];
    if (f.bar5 == 0) continue;
    if (found) Fail(file, "\"pci\" has more than one AHCI function (class 010601)");
    AhciConfig a = AhciOf(f);
    const json& entry = root.at("pci")[i];
    const std::string where = "\"pci\" function " + std::to_string(i);
    a.ports = ReadAhciPorts(file, entry, where);
    // Registers that claim otherwise than the ports.
    if (entry.contains("cap_ports")) a.cap_ports = static_cast<uint8_t>(UnsignedAt(file, entry, where, "cap_ports", 32, 1));
    if (entry.contains("pi")) a.ports_implemented = HexAt(file, entry, where, "pi", 0xFFFFFFFF);
    found = a;
  }
  if (found) {
    std::erase_if(*pci, [](const PciFunctionConfig& f) { return f.bar5 != 0; });
  }
  return found;
}

// The NVMe functions of the list that have an "nvme" object, taken out of
// it: each is a controller the machine models. One without the object
// stays a bare function in configuration space.
std::vector<NvmeConfig> TakeNvmeFunctions(const fs::path& file, const json& root,
                                          std::optional<std::vector<PciFunctionConfig>>& pci) {
  std::vector<NvmeConfig> found;
  if (!pci) return found;
  const json& list = root.at("pci");
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i].contains("nvme")) continue;
    const std::string where = "\"nvme\" of \"pci\" function " + std::to_string(i);
    NvmeConfig c = ReadNvmeObject(file, list[i].at("nvme"), where);
    PciFunctionConfig f;
    ReadPciAddress(file, list[i], where, f);
    c.bus = f.bus;
    c.device = f.device;
    c.function = f.function;
    c.vendor_id = static_cast<uint16_t>(HexAt(file, list[i], where, "vendor", 0xFFFE));
    c.device_id = static_cast<uint16_t>(HexAt(file, list[i], where, "device", 0xFFFF));
    std::erase_if(*pci, [&](const PciFunctionConfig& o) {
      return o.bus == c.bus && o.device == c.device && o.function == c.function;
    });
    found.push_back(c);
  }
  return found;
}

// No two controllers' registers or memory in one place: the AHCI
// controller's 4 KiB at ABAR, each NVMe controller's 16 KiB at BAR0 and,
// for one the BIOS started, its admin queues and the BIOS's buffers.
void CheckRegisterWindows(const fs::path& file, const MachineConfig& m) {
  struct Window {
    uint64_t base, size;
    std::string name;
    const char* what = "registers";
  };
  std::vector<Window> windows;
  char text[16];
  if (m.ahci) {
    std::snprintf(text, sizeof text, "%02X:%02X.%u", m.ahci->bus, m.ahci->device, m.ahci->function);
    windows.push_back(Window{m.ahci->abar, 0x1000, text});
  }
  for (const NvmeConfig& n : m.nvme) {
    std::snprintf(text, sizeof text, "%02X:%02X.%u", n.bus, n.device, n.function);
    windows.push_back(Window{n.bar0, 0x4000, text});
    if (!n.enabled) continue;
    windows.push_back(Window{n.asq, 64ull * n.sq_entries, text, "admin queues"});
    windows.push_back(Window{n.acq, 16ull * n.cq_entries, text, "admin queues"});
    windows.push_back(Window{n.bios_buffer, 0x3000, text, "admin queues"});
  }
  for (size_t i = 0; i < windows.size(); ++i) {
    for (size_t k = i + 1; k < windows.size(); ++k) {
      const Window& a = windows[i];
      const Window& b = windows[k];
      if (a.name != b.name && a.base < b.base + b.size && b.base < a.base + a.size) {
        Fail(file, std::string("the ") + a.what + " of the function at " + a.name + " and the " + b.what +
                       " of the function at " + b.name + " overlap");
      }
    }
  }
}

// The PCI functions: an array, each at an address of its own, and no
// function 1-7 of a device without its function 0.
std::optional<std::vector<PciFunctionConfig>> ReadPci(const fs::path& file, const json& root) {
  if (!root.contains("pci") || root.at("pci").is_null()) return std::nullopt;
  const json& list = root.at("pci");
  if (!list.is_array()) Fail(file, "\"pci\" must be an array of functions");
  std::vector<PciFunctionConfig> functions;
  for (size_t i = 0; i < list.size(); ++i) {
    functions.push_back(ReadPciFunction(file, list[i], "\"pci\" function " + std::to_string(i)));
  }
  for (const PciFunctionConfig& f : functions) {
    int same = 0;
    bool function0 = false;
    for (const PciFunctionConfig& o : functions) {
      same += o.bus == f.bus && o.device == f.device && o.function == f.function;
      function0 = function0 || (o.bus == f.bus && o.device == f.device && o.function == 0);
    }
    char address[16];
    std::snprintf(address, sizeof address, "%02X:%02X.%u", f.bus, f.device, f.function);
    if (same > 1) Fail(file, std::string("\"pci\" has two functions at ") + address);
    if (!function0) Fail(file, std::string("\"pci\" has ") + address + " but no function 0 on that device");
  }
  return functions;
}

void ReadTiming(const fs::path& file, const json& j, MachineConfig& m) {
  const std::string where = "\"timing\"";
  CheckKeys(file, j, where, {"port_read_ns", "port_write_ns", "bios_read_ns", "interrupt_latency_ns"});
  constexpr uint64_t kMaxNs = 1'000'000'000;  // a second per access is already absurd
  // Port accesses must take time: the program's waits are polls, and a poll
  // that costs nothing would never see the clock move.
  if (j.contains("port_read_ns")) {
    m.costs.port_read = Nanoseconds(UnsignedAt(file, j, where, "port_read_ns", kMaxNs, 1));
  }
  if (j.contains("port_write_ns")) {
    m.costs.port_write = Nanoseconds(UnsignedAt(file, j, where, "port_write_ns", kMaxNs, 1));
  }
  if (j.contains("bios_read_ns")) {
    m.costs.bios_read = Nanoseconds(UnsignedAt(file, j, where, "bios_read_ns", kMaxNs));
  }
  if (j.contains("interrupt_latency_ns")) {
    m.interrupt_latency = Nanoseconds(UnsignedAt(file, j, where, "interrupt_latency_ns", kMaxNs));
  }
}

void ReadTimer(const fs::path& file, const json& j, MachineConfig& m) {
  const std::string where = "\"timer\"";
  CheckKeys(file, j, where, {"pit_elapsed_periods", "start_ticks", "tick_jump"});
  if (j.contains("pit_elapsed_periods")) {
    m.pit_elapsed_periods = static_cast<uint32_t>(UnsignedAt(file, j, where, "pit_elapsed_periods", 65535));
  }
  if (j.contains("start_ticks")) {
    m.start_ticks = static_cast<uint32_t>(UnsignedAt(file, j, where, "start_ticks", kTicksPerDay - 1));
  }
  if (j.contains("tick_jump")) {
    const json& t = j.at("tick_jump");
    const std::string jw = "\"tick_jump\"";
    CheckKeys(file, t, jw, {"at_us", "to"});
    if (!t.contains("at_us") || !t.contains("to")) Fail(file, jw + " needs \"at_us\" and \"to\"");
    m.tick_jump = TickJump{Microseconds(UnsignedAt(file, t, jw, "at_us", 180'000'000)),
                           static_cast<uint32_t>(UnsignedAt(file, t, jw, "to", 0xFFFFFFFFull))};
  }
}

// The JSON parser keeps the last of two equal keys; a key given twice is
// more likely a mistake than a wish, so the parse stops at it.
json ParseRejectingDuplicateKeys(const fs::path& path, const std::string& text) {
  std::vector<std::set<std::string>> open_objects;
  std::string duplicate;
  const json::parser_callback_t check = [&](int, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::object_start) open_objects.emplace_back();
    if (event == json::parse_event_t::object_end && !open_objects.empty()) open_objects.pop_back();
    if (event == json::parse_event_t::key && !open_objects.empty() &&
        !open_objects.back().insert(parsed.get<std::string>()).second && duplicate.empty()) {
      duplicate = parsed.get<std::string>();
    }
    return true;
  };
  json root;
  try {
    root = json::parse(text, check);
  } catch (const json::parse_error& e) {
    Fail(path, JsonSyntaxError(text, e.byte, e.what()));
  }
  // The parser takes a NUL for the end of the input: whatever follows one
  // would pass unread. No JSON text holds a NUL (inside a string it must
  // be written \u0000), so one after the value is refused as trailing text
  // is.
  if (const size_t nul = text.find('\0'); nul != std::string::npos) {
    Fail(path, JsonSyntaxError(text, nul + 1, "; expected end of input"));
  }
  if (!duplicate.empty()) Fail(path, "key \"" + duplicate + "\" is given twice in one object");
  return root;
}

// "bios_disks": the BIOS's hard disks 80h, 81h, ... in order, each with its
// "sectors", optionally "sector_bytes", "extensions": false, and a "path"
// (null or absent: none) of "host" "PCI" with "address" and optionally
// "channel", or "ISA" with "base"; "interface" and "device".
std::vector<BiosDiskConfig> ReadBiosDisks(const fs::path& file, const json& list) {
  if (!list.is_array()) Fail(file, "\"bios_disks\" must be an array");
  std::vector<BiosDiskConfig> disks;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string where = "BIOS disk " + std::to_string(i);
    const json& j = list[i];
    CheckKeys(file, j, where, {"sectors", "sector_bytes", "path", "extensions"});
    BiosDiskConfig d;
    if (!j.contains("sectors")) Fail(file, where + " needs \"sectors\"");
    d.sectors = UnsignedAt(file, j, where, "sectors", 0xFFFF'FFFF'FFFFull);
    if (j.contains("sector_bytes")) d.sector_bytes = static_cast<uint16_t>(UnsignedAt(file, j, where, "sector_bytes", 0xFFFF));
    if (j.contains("extensions")) d.extensions = BoolAt(file, j, where, "extensions");
    if (j.contains("path") && !j.at("path").is_null()) {
      const json& p = j.at("path");
      const std::string pw = "the path of " + where;
      CheckKeys(file, p, pw, {"host", "address", "channel", "base", "interface", "device"});
      BiosDiskPath path;
      const std::string host = p.contains("host") && p.at("host").is_string() ? p.at("host").get<std::string>() : "";
      if (host != "PCI" && host != "ISA") Fail(file, "\"host\" in " + pw + " must be \"PCI\" or \"ISA\"");
      path.pci = host == "PCI";
      if (path.pci) {
        PciFunctionConfig f;
        ReadPciAddress(file, p, pw, f);
        path.bus = f.bus;
        path.device = f.device;
        path.function = f.function;
        if (p.contains("channel")) path.channel = static_cast<uint8_t>(UnsignedAt(file, p, pw, "channel", 0xFF));
      } else {
        path.isa_base = static_cast<uint16_t>(HexAt(file, p, pw, "base", 0xFFFF));
      }
      const std::string iface = p.contains("interface") && p.at("interface").is_string()
                                    ? p.at("interface").get<std::string>() : "";
      if (iface.empty() || iface.size() > 8) Fail(file, "\"interface\" in " + pw + " must be a text of 1 to 8 characters");
      path.interface = iface;
      if (p.contains("device")) path.device_path = static_cast<uint32_t>(UnsignedAt(file, p, pw, "device", 0xFFFF'FFFFu));
      d.path = path;
    }
    disks.push_back(d);
  }
  return disks;
}

}  // namespace

MachineConfig LoadMachineFile(const fs::path& path) {
  const json root =
      ParseRejectingDuplicateKeys(path, ReadBoundedFile(path, kMaxMachineFileBytes, "a machine file"));
  if (!root.is_object()) Fail(path, "the machine must be a JSON object");
  CheckKeys(path, root, "the machine",
            {"controller", "master", "slave", "secondary", "tertiary", "quaternary", "pci", "timing",
             "timer", "v86", "a20", "bios_disks"});
  MachineConfig m;
  if (root.contains("controller")) m.controller = BoolAt(path, root, "the machine", "controller");
  m.master = ReadDrive(path, root, "master");
  m.slave = ReadDrive(path, root, "slave");
  m.secondary = ReadChannel(path, root, "secondary");
  m.tertiary = ReadChannel(path, root, "tertiary");
  m.quaternary = ReadChannel(path, root, "quaternary");
  m.pci = ReadPci(path, root);
  m.ahci = TakeAhciFunction(path, root, m.pci);
  m.nvme = TakeNvmeFunctions(path, root, m.pci);
  CheckRegisterWindows(path, m);
  if (root.contains("v86")) m.v86 = BoolAt(path, root, "the machine", "v86");
  if (root.contains("a20")) m.a20 = BoolAt(path, root, "the machine", "a20");
  if (root.contains("bios_disks")) m.bios_disks = ReadBiosDisks(path, root.at("bios_disks"));
  if (root.contains("timing")) ReadTiming(path, root.at("timing"), m);
  if (root.contains("timer")) ReadTimer(path, root.at("timer"), m);
  return m;
}
