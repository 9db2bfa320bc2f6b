#include "sim/machine_file.h"

#include "sim/bios_ticks.h"
#include "sim/bounded_file.h"
#include "sim/json_error.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

[[noreturn]] void Fail(const fs::path& file, const std::string& problem) {
  throw MachineFileError(file.string() + ": " + problem);
}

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

// `within` names the object that holds the drive, for messages: "" for the
// machine itself, "\"secondary\" " for the secondary channel.
std::optional<DriveConfig> ReadDrive(const fs::path& file, const json& root, const char* name,
                                     const std::string& within = "") {
  if (!root.contains(name) || root.at(name).is_null()) return std::nullopt;
  const json& j = root.at(name);
  const std::string where = within + "\"" + name + "\"";
  CheckKeys(file, j, where,
            {"identify", "rpm", "index_width_percent", "index_width_us", "index_phase_percent",
             "reset_busy_us", "identify_busy_us", "packet", "faults"});
  DriveConfig d;
  if (!j.contains("identify") || !j.at("identify").is_string()) {
    Fail(file, where + " needs \"identify\": the path of its identify file");
  }
  d.identify = LoadIdentifyFile(file.parent_path() / j.at("identify").get<std::string>());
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
  if (j.contains("faults")) d.faults = ReadFaults(file, j.at("faults"), where + " faults");
  return d;
}

// The secondary channel: its controller and drives, as the primary's are
// given at the top of the machine. Missing or null: no controller.
std::optional<ChannelConfig> ReadSecondary(const fs::path& file, const json& root) {
  if (!root.contains("secondary") || root.at("secondary").is_null()) return std::nullopt;
  const json& j = root.at("secondary");
  const std::string where = "\"secondary\"";
  CheckKeys(file, j, where, {"controller", "master", "slave"});
  ChannelConfig c;
  if (j.contains("controller")) c.controller = BoolAt(file, j, where, "controller");
  c.master = ReadDrive(file, j, "master", where + " ");
  c.slave = ReadDrive(file, j, "slave", where + " ");
  return c;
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
  if (!duplicate.empty()) Fail(path, "key \"" + duplicate + "\" is given twice in one object");
  return root;
}

}  // namespace

MachineConfig LoadMachineFile(const fs::path& path) {
  const json root =
      ParseRejectingDuplicateKeys(path, ReadBoundedFile(path, kMaxMachineFileBytes, "a machine file"));
  if (!root.is_object()) Fail(path, "the machine must be a JSON object");
  CheckKeys(path, root, "the machine",
            {"controller", "master", "slave", "secondary", "timing", "timer"});
  MachineConfig m;
  if (root.contains("controller")) m.controller = BoolAt(path, root, "the machine", "controller");
  m.master = ReadDrive(path, root, "master");
  m.slave = ReadDrive(path, root, "slave");
  m.secondary = ReadSecondary(path, root);
  if (root.contains("timing")) ReadTiming(path, root.at("timing"), m);
  if (root.contains("timer")) ReadTimer(path, root.at("timer"), m);
  return m;
}
