// Fuzz target: the whole program on a simulated PC whose ATA channels
// answer from a script taken from the fuzz input: status values in runs,
// error register values, data words, and after the runs a status whose
// index bit toggles with a given period (or never). The primary and the
// secondary channel take their answers from the same script, in the order
// the program reads them.
//
// The PIT and the BIOS tick count are the simulated PC's; only the values
// the ATA ports return come from the script. Every access the program makes
// is watched here, and the run fails when:
// - a write is not one the program may make (the no-harm check), a port of
//   a channel the options do not choose is read or written, or IDENTIFY
//   PACKET DEVICE is sent other than after an IDENTIFY DEVICE refused with
//   ERR and the packet signature, under /X, or SMART without /S;
// - a busy wait reads the status more than 1001 times, waits again after
//   a status without BSY, or gives up early while BSY is still set;
// - the error register is read without ERR in the status just read, or a
//   data word without DRQ or outside IDENTIFY and the two SMART reads that
//   take data, more than 256 data words per command, or the cylinder
//   registers other than after ERR or after SMART RETURN STATUS;
// - a speed measurement reads the status more than 65536 times while
//   waiting for one edge of the index bit, reads on after it should have
//   stopped, or stops before it should; the same for the edge-to-edge
//   measurement that may follow a successful one under /X (rising edges,
//   with a stamp only after the first, the second and the 201st);
// - the output has a line end other than CR LF, a listing line is not 74
//   characters, or the program ends with an exit code other than 0;
// - with a failing output, the bytes written are not the start of the
//   output of the same run without the failure (followed, in the French
//   build, by its "Runtime error" line), or the exit code is not the error
//   number.
//
// Input layout:
//   0      options: bits 0-1 drive (none, /D0, /D1, /D2), bit 2 /L, bit 3 /I,
//          bit 4 standard output is a console, bit 5 the cylinder registers
//          hold the packet-device signature
//   1      listing size: /L alone when 0, else /L<2n-1>
//   2-3    index period in status reads after the runs (low 10 bits), 0:
//          index bit fixed; bit 10 /X; bits 11-12 channel (none, /C1, /C2,
//          /C0); bit 13 /S
//   4      status after the runs (its index bit replaced by the toggle)
//   5      error register value once the listed ones are used up
//   6      standard output on a file that fails: 0 never, else after
//          16 * (low 7 bits) bytes, by a full disk (bit 7 clear) or with
//          error 29, write fault (bit 7 set)
//   7      e: count of error register values, then e bytes
//   next   d: count of data words, then 2d bytes (the example drive's words
//          follow them); CR and LF bytes are read as '.'
//   rest   status runs of 3 bytes: value, then count - 1 (16 bits)
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/program.h"
#include "fuzz/fuzz_support.h"
#include "hw/ata.h"
#include "hw/physical_memory.h"
#include "hw/platform.h"
#include "hw/smart.h"
#include "hw/timer.h"
#include "messages/catalogue.h"
#include "platform/sim/console_sink.h"
#include "platform/sim/host_system.h"
#include "platform/sim/port_guard.h"
#include "platform/sim/sim_platform.h"
#include "sim/config/machine_config.h"
#include "sim/machine/machine.h"

namespace {

// Stand-ins for the device control port and for a port of no channel, in
// the numbering of the command block's registers.
constexpr uint16_t kControl = 0x100;
constexpr uint16_t kNotAta = 0x101;

constexpr uint32_t kEdgeBudget = 65536;
constexpr uint32_t kPulses = 200;
// The series of /X: the 200 pulses, then pulses 201 and 202. A reading of
// the timer follows the bit seen set at every pulse from the second on, and
// the end of pulse 200; that at pulse 202 ends the series.
constexpr uint32_t kSeriesPulses = 202;
constexpr uint32_t kWaitReadLimit = kBusyPollLimit + 1;
// Longer inputs could hold enough status runs to take the simulated clock
// past its limit: about 170 runs of up to 65536 reads, 4 us each, beside
// the longest busy waits (about 100 s).
constexpr size_t kMaxInput = 512;
// With both channels four drives wait and the final reset runs twice (16
// stuck waits of at least 8.38 s); fewer status runs keep such an input
// within the clock.
constexpr size_t kMaxInputBothChannels = 256;

class Script {
 public:
  Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Parse() {
    if (size_ < 8) return false;
    options_ = data_[0];
    list_size_ = data_[1];
    const uint16_t word = static_cast<uint16_t>(data_[2] | data_[3] << 8);
    period_ = static_cast<uint16_t>(word & 0x3FF);
    extended_ = (word & 0x400) != 0;
    smart_ = (word & 0x2000) != 0;
    channel_ = static_cast<uint8_t>((word >> 11) & 3);
    after_runs_ = data_[4];
    default_error_ = data_[5];
    output_failure_ = data_[6];
    size_t p = 7;
    const size_t errors = data_[p++];
    if (size_ < p + errors + 1) return false;
    errors_.assign(data_ + p, data_ + p + errors);
    p += errors;
    const size_t words = data_[p++];
    if (size_ < p + 2 * words) return false;
    for (size_t i = 0; i < words; ++i, p += 2) {
      words_.push_back(static_cast<uint16_t>(Printable(data_[p]) | Printable(data_[p + 1]) << 8));
    }
    for (; p + 3 <= size_; p += 3) {
      runs_.push_back({data_[p], 1u + static_cast<uint32_t>(data_[p + 1] | data_[p + 2] << 8)});
    }
    return true;
  }

  std::vector<std::string> Args() const {
    std::vector<std::string> args;
    static const char* const kDisk[] = {nullptr, "/D0", "/D1", "/D2"};
    if (kDisk[options_ & 3] != nullptr) args.push_back(kDisk[options_ & 3]);
    if ((options_ & 4) != 0) {
      args.push_back(list_size_ == 0 ? std::string("/L") : "/L" + std::to_string(2 * list_size_ - 1));
    }
    if ((options_ & 8) != 0) args.push_back("/I");
    if (extended_) args.push_back("/X");
    if (smart_) args.push_back("/S");
    static const char* const kChannel[] = {nullptr, "/C1", "/C2", "/C0"};
    if (kChannel[channel_] != nullptr) args.push_back(kChannel[channel_]);
    return args;
  }
  bool Extended() const { return extended_; }
  bool Smart() const { return smart_; }
  bool UsesPrimary() const { return channel_ != 1; }
  bool UsesSecondary() const { return channel_ == 1 || channel_ == 2; }
  bool BothChannels() const { return channel_ == 2; }
  bool ConsoleIsDevice() const { return (options_ & 16) != 0; }
  std::optional<ConsoleOptions> FailingOutput() const {
    if (output_failure_ == 0) return std::nullopt;
    return ConsoleOptions{.is_device = false,
                          .fail_after = 16u * (output_failure_ & 0x7F),
                          .fail_error = static_cast<uint16_t>((output_failure_ & 0x80) != 0 ? 29 : 0)};
  }
  int DrivesReported() const {
    const int channels = channel_ == 2 ? 2 : 1;
    switch (options_ & 3) {
      case 0: return 2 * channels;
      // /D2: the secondary master under /C1 and /C2 (its printed number),
      // else no such drive.
      case 3: return UsesSecondary() ? 1 : 0;
      default: return channels;
    }
  }

  uint8_t Status() {
    if (run_ < runs_.size()) {
      const uint8_t v = runs_[run_].value;
      if (++used_in_run_ == runs_[run_].count) {
        ++run_;
        used_in_run_ = 0;
      }
      return v;
    }
    const uint8_t base = after_runs_;
    if (period_ == 0) return base;
    const bool index = (toggle_reads_++ / period_) % 2 == 0;
    return static_cast<uint8_t>((base & ~kAtaStatusIdx) | (index ? kAtaStatusIdx : 0));
  }
  // The cylinder registers: the packet-device signature, or a disk's zeros.
  bool PacketSignature() const { return (options_ & 32) != 0; }
  uint8_t Signature(bool high) const {
    if (!PacketSignature()) return 0x00;
    return high ? kAtaPacketSignatureHigh : kAtaPacketSignatureLow;
  }
  uint8_t Error() { return next_error_ < errors_.size() ? errors_[next_error_++] : default_error_; }
  uint16_t Data() {
    if (next_word_ < words_.size()) return words_[next_word_++];
    static const DriveSector example = ExampleIdentifyWords();
    return example[(next_word_++ - words_.size()) % 256];
  }

 private:
  struct Run {
    uint8_t value;
    uint32_t count;
  };
  static uint8_t Printable(uint8_t b) { return (b == '\r' || b == '\n') ? '.' : b; }

  const uint8_t* data_;
  size_t size_;
  uint8_t options_ = 0, list_size_ = 0, after_runs_ = 0, default_error_ = 0, output_failure_ = 0;
  uint16_t period_ = 0;
  bool extended_ = false;
  bool smart_ = false;
  uint8_t channel_ = 0;
  std::vector<uint8_t> errors_;
  std::vector<uint16_t> words_;
  std::vector<Run> runs_;
  size_t run_ = 0, next_error_ = 0, next_word_ = 0;
  uint32_t used_in_run_ = 0;
  uint64_t toggle_reads_ = 0;
};

// The rules the program's accesses must follow, checked as they happen.
class Watcher {
 public:
  Watcher(bool extended, bool smart) : extended_(extended), smart_(smart) {}

  void Stamp() {
    // The one reading of the timer the series takes right after an edge.
    if (measuring_ && stamp_due_ && stamps_ == 0 && last_ == Event::kStatus) {
      stamp_due_ = false;
      series_stamp_ = true;
    }
    ++stamps_;
  }

  // `reg` is the register's offset in its channel's command block, or
  // kControl for the device control port.
  void Write(uint16_t port, uint16_t reg, uint8_t value) {
    CheckProgramWrite(port, value);
    if (reg == kAtaRegCommand && value == kAtaCmdIdentifyPacketDevice) {
      FuzzCheck(extended_, "IDENTIFY PACKET DEVICE without /X");
      FuzzCheck(packet_signature_, "IDENTIFY PACKET DEVICE without the packet signature");
    }
    if (reg == kAtaRegFeatures) features_ = value;
    const bool smart = reg == kAtaRegCommand && value == kAtaCmdSmart;
    if (smart) FuzzCheck(smart_, "SMART without /S");
    if (reg == kAtaRegCommand || reg == kAtaRegDriveHead || reg == kControl) {
      EndSequences();
      last_ = Event::kWrite;
      stamps_ = 0;
      transfer_words_ = 0;
      in_identify_ = (reg == kAtaRegCommand &&
                      (value == kAtaCmdIdentifyDevice || value == kAtaCmdIdentifyPacketDevice)) ||
                     (smart && (features_ == kAtaSmartReadData || features_ == kAtaSmartReadThresholds));
      smart_status_ = smart && features_ == kAtaSmartReturnStatus;
      signature_reads_ = 0;
      packet_signature_ = false;
    }
  }

  void Status(uint8_t v) {
    const bool after_delay = last_ == Event::kStatus && stamps_ >= 2;
    const bool adjacent = last_ == Event::kStatus && stamps_ == 0;
    const bool measurement_start = stamps_ == 1 && (last_ == Event::kStatus || last_ == Event::kError ||
                                                    last_ == Event::kData);
    if (after_delay) {
      FuzzCheck((status_ & kAtaStatusBsy) != 0, "waited again after a status without BSY");
      FuzzCheck(++wait_reads_ <= kWaitReadLimit, "a busy wait read the status more than 1001 times");
    } else {
      EndWait();
      wait_reads_ = 1;
    }
    // A reading of the timer inside the series of /X, where it is due.
    FuzzCheck(!stamp_due_, "no reading of the timer where the series of /X takes one");
    const bool series_stamp = series_stamp_ && stamps_ == 1;
    series_stamp_ = false;
    if (measuring_ && !adjacent && !series_stamp) EndMeasurement();
    if (measurement_start && !series_stamp) {
      FuzzCheck(!measuring_, "two measurements at once");
      // Under /X the same measurement goes on to pulse 202.
      series_ = extended_;
      measuring_ = true;
      pulses_ = 0;
      edge_reads_ = 0;
      waiting_for_set_ = true;
      measurement_over_ = false;
      ++measurements_;
    }
    if (measuring_) Measure(v);
    last_ = Event::kStatus;
    status_ = v;
    stamps_ = 0;
  }

  void Error() {
    FuzzCheck(last_ == Event::kStatus && stamps_ == 0 && (status_ & kAtaStatusErr) != 0,
              "error register read without ERR in the status just read");
    EndSequences();
    last_ = Event::kError;
    stamps_ = 0;
  }

  // The signature means something only after a command refused with ERR;
  // SMART RETURN STATUS leaves its answer there whatever the status.
  // `packet`: the script answered with the packet signature.
  void Signature(bool packet) {
    FuzzCheck((last_ == Event::kStatus || last_ == Event::kError || last_ == Event::kSignature) &&
                  stamps_ == 0 && ((status_ & kAtaStatusErr) != 0 || smart_status_),
              "signature read without ERR in the status read last");
    EndSequences();
    last_ = Event::kSignature;
    stamps_ = 0;
    // Both registers, low then high, must show it.
    packet_signature_ = ++signature_reads_ == 2 && packet;
  }

  void Data() {
    FuzzCheck(last_ == Event::kStatus && stamps_ == 0 && (status_ & kAtaStatusDrq) != 0,
              "data word read without DRQ in the status just read");
    FuzzCheck(in_identify_, "data word read outside IDENTIFY DEVICE and the SMART reads");
    FuzzCheck(++transfer_words_ <= kIdentifyWords, "more than 256 data words for one command");
    EndSequences();
    last_ = Event::kData;
    stamps_ = 0;
  }

  void Finish() { EndSequences(); }
  unsigned Measurements() const { return measurements_; }

 private:
  enum class Event { kNone, kWrite, kStatus, kError, kSignature, kData };

  void EndSequences() {
    EndWait();
    wait_reads_ = 0;
    if (measuring_) EndMeasurement();
  }

  // A wait that gave up while the drive was still busy must have used its
  // whole budget. (A single read cannot be told from other status reads.)
  void EndWait() {
    if (wait_reads_ >= 2 && (status_ & kAtaStatusBsy) != 0) {
      FuzzCheck(wait_reads_ == kWaitReadLimit, "a busy wait gave up early with BSY still set");
    }
  }

  void Measure(uint8_t v) {
    FuzzCheck(!measurement_over_, "status read after the measurement should have ended");
    ++edge_reads_;
    const bool index = (v & kAtaStatusIdx) != 0;
    if (waiting_for_set_ == index) {
      edge_reads_ = 0;
      if (waiting_for_set_) {
        // Pulse pulses_ + 1 seen set; under /X from the second on the
        // timer is read now, and pulse 202's reading ends the series.
        const uint32_t pulse = pulses_ + 1;
        stamp_due_ = series_ && pulse >= 2;
        if (series_ && pulse == kSeriesPulses) measurement_over_ = true;
      } else if (++pulses_ == kPulses) {
        // The count is over: its end is read; under /X the series goes on.
        stamp_due_ = series_;
        measurement_over_ = !series_;
      }
      waiting_for_set_ = !waiting_for_set_;
    } else if (edge_reads_ == kEdgeBudget) {
      measurement_over_ = true;  // the wait for this edge has run out
    }
  }

  void EndMeasurement() {
    FuzzCheck(measurement_over_, series_ ? "the series of /X stopped before pulse 202 or a spent budget"
                                         : "the measurement stopped before 200 pulses or a spent budget");
    FuzzCheck(!stamp_due_, "no reading of the timer at the end of the series of /X");
    measuring_ = false;
  }

  bool extended_;
  bool smart_;
  uint8_t features_ = 0;       // the features register as written last
  bool smart_status_ = false;  // the command written last is SMART RETURN STATUS
  uint32_t signature_reads_ = 0;
  bool packet_signature_ = false;
  Event last_ = Event::kNone;
  uint8_t status_ = 0;
  uint32_t stamps_ = 0;
  uint32_t wait_reads_ = 0;
  uint32_t transfer_words_ = 0;
  bool in_identify_ = false;
  bool measuring_ = false;
  bool series_ = false;       // the measurement of /X, on to pulse 202
  bool stamp_due_ = false;    // the series reads the timer next
  bool series_stamp_ = false; // and has just done so
  bool measurement_over_ = false;
  bool waiting_for_set_ = true;
  uint32_t pulses_ = 0;
  uint32_t edge_reads_ = 0;
  unsigned measurements_ = 0;
};

Machine* machine = nullptr;
Script* script = nullptr;
Watcher* watcher = nullptr;

// The register a port stands for on the channels the options choose:
// its offset in the command block, or kControl; kNotAta for any other port.
// A port of a channel the options leave alone is a failure.
uint16_t AtaRegister(uint16_t port) {
  for (const ChannelKind kind : {kChannelPrimary, kChannelSecondary}) {
    const IdeChannel channel = FixedChannel(kind);
    const bool command_block = port >= channel.command_base && port <= AtaStatusPort(channel);
    if (!command_block && port != channel.control) continue;
    const bool chosen = kind == kChannelPrimary ? script->UsesPrimary() : script->UsesSecondary();
    if (!chosen) FuzzFail("the program used port " + std::to_string(port) + " of a channel not chosen");
    return command_block ? static_cast<uint16_t>(port - channel.command_base) : kControl;
  }
  return kNotAta;
}

}  // namespace

// The program's hardware operations for this target: time, the PIT and the
// BIOS count from the simulated PC, the ATA ports' answers from the script.
uint8_t PortInByte(uint16_t port) {
  const uint8_t value = machine->InByte(port);
  switch (AtaRegister(port)) {
    case kAtaRegStatus: {
      const uint8_t status = script->Status();
      watcher->Status(status);
      return status;
    }
    case kAtaRegError:
      watcher->Error();
      return script->Error();
    case kAtaRegCylinderLow:
    case kAtaRegCylinderHigh: {
      const uint8_t signature = script->Signature(AtaRegister(port) == kAtaRegCylinderHigh);
      watcher->Signature(script->PacketSignature());
      return signature;
    }
    default:
      break;
  }
  if (port != kPitChannel0) FuzzFail("the program read port " + std::to_string(port));
  return value;
}

uint16_t PortInWord(uint16_t port) {
  machine->InWord(port);
  if (AtaRegister(port) != kAtaRegData) FuzzFail("the program read a word from port " + std::to_string(port));
  watcher->Data();
  return script->Data();
}

void PortOutByte(uint16_t port, uint8_t value) {
  watcher->Write(port, AtaRegister(port), value);
  if (port == kPitMode && value == kPitLatchChannel0) watcher->Stamp();
  machine->OutByte(port, value);
}

// The PCI scan belongs to /A alone, which the scripts never give.
uint32_t PortInDword(uint16_t port) {
  FuzzFail("the program read a dword from port " + std::to_string(port));
}
void PortOutDword(uint16_t port, uint32_t) {
  FuzzFail("the program wrote a dword to port " + std::to_string(port));
}
bool BiosPciPresent(PciBiosAnswer&) {
  FuzzFail("the program asked for the PCI BIOS without /A");
}
bool BiosDiskParameters(uint8_t, uint8_t*) {
  FuzzFail("the program asked the BIOS for its disks without /A");
}

uint16_t BiosDataWord(uint16_t offset) { return machine->BiosWord(offset); }

// Physical memory belongs to the AHCI controllers of /A alone.
MemoryAccess MemoryAccessBegin() { FuzzFail("the program asked for physical memory without /A"); }
void MemoryAccessEnd() { FuzzFail("the program ended physical memory access without /A"); }
void MemoryBatchBegin() { FuzzFail("the program entered flat real mode without /A"); }
uint32_t PhysicalReadDword(uint32_t) { FuzzFail("the program read physical memory without /A"); }
void PhysicalWriteDword(uint32_t, uint32_t) { FuzzFail("the program wrote physical memory without /A"); }
uint32_t PhysicalAddressOf(const void*, uint16_t) {
  FuzzFail("the program asked for a physical address without /A");
}
// Console output is a system call; no AHCI port is ever borrowed here.
void SimSystemCall() {}

uint16_t InterruptsDisable() { return machine->DisableInterrupts(); }
void InterruptsRestore(uint16_t previous) { machine->RestoreInterrupts(previous); }

namespace {

struct Run {
  std::string output;
  int exit_code = -1;
};

// One whole run of the program on the script of this input.
Run RunProgramOnScript(const uint8_t* data, size_t size, const ConsoleOptions& console_options) {
  Script s(data, size);
  s.Parse();
  MachineConfig config;
  config.controller = false;  // the script answers on the ATA ports
  // Slow memory reads make a short delay a few polls long, so that inputs
  // that keep the drive busy stay cheap. Port reads of 4 us let an index
  // period of up to 1023 reads stand for a drive of 7300 rpm and slower.
  // Each poll of a short delay costs a stamp read (two BIOS reads), so a
  // delay overshoots its 8.38 ms by up to that much, and so does every one
  // of the 1000 in a stuck wait. With both channels the program makes up to
  // 16 such waits, so the reads are cheaper there.
  config.costs.bios_read = s.BothChannels() ? Microseconds(250) : Milliseconds(2);
  config.costs.port_read = Microseconds(4);
  Machine m(config);
  Watcher w(s.Extended(), s.Smart());
  machine = &m;
  script = &s;
  watcher = &w;

  CaptureConsole console(console_options);
  Run run;
  {
    InstalledSystem system(DosCommandTail::FromArgs(s.Args()), console);
    try {
      DrvscopeMain();
    } catch (const ProgramExit& exit) {
      run.exit_code = exit.code;
    }
  }
  w.Finish();
  machine = nullptr;
  script = nullptr;
  watcher = nullptr;
  run.output = console.Bytes();
  return run;
}

void CheckWholeOutput(const Script& s, const std::string& out) {
  CheckLineEnds(out);
  // Drive headers start a line; a text field may hold the same words.
  size_t headers = 0;
  for (size_t at = 0; (at = out.find(M(MsgPhysicalDisk), at)) != std::string::npos; ++at) {
    if (at == 0 || out[at - 1] == '\n') ++headers;
  }
  FuzzCheck(headers == static_cast<size_t>(s.DrivesReported()), "wrong number of drive reports");
  // Listing lines: four hexadecimal digits and ":  " at the start.
  for (size_t start = 0; start < out.size();) {
    const size_t end = out.find("\r\n", start);
    const std::string line = out.substr(start, end - start);
    if (line.size() >= 7 && line.compare(4, 3, ":  ") == 0 &&
        line.find_first_not_of("0123456789ABCDEF") == 4) {
      if (line.size() != 74) FuzzFail("a listing line of " + std::to_string(line.size()) + " characters");
    }
    start = end + 2;
  }
}

void CheckFailedOutput(const Run& whole, const Run& failed, const ConsoleOptions& failing) {
  if (whole.output.size() <= *failing.fail_after) {
    FuzzCheck(failed.exit_code == whole.exit_code && failed.output == whole.output,
              "output that fits changed the run");
    return;
  }
  const int code = failing.fail_error != 0 ? failing.fail_error : 101;
  if (failed.exit_code != code) {
    FuzzFail("exit code " + std::to_string(failed.exit_code) + " after a failed write, not " +
             std::to_string(code));
  }
  std::string written = failed.output;
  if (kFrenchBuild) {
    const size_t line = written.rfind("Runtime error ");
    FuzzCheck(line != std::string::npos, "no runtime error line after a failed write");
    const std::string tail = written.substr(line);
    char expected[8];
    std::snprintf(expected, sizeof expected, "%03d", code);
    FuzzCheck(tail.size() == 14 + 3 + 4 + 9 + 3 && tail.compare(14, 3, expected) == 0 &&
                  tail.compare(17, 4, " at ") == 0 && tail.compare(tail.size() - 3, 3, ".\r\n") == 0,
              "malformed runtime error line");
    written.resize(line);
  }
  FuzzCheck(written.size() <= *failing.fail_after, "more bytes written than the output took");
  FuzzCheck(whole.output.compare(0, written.size(), written) == 0,
            "the bytes written before the failure are not the start of the output");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CheckBufferRedzones();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return -1;
  Script s(data, size);
  if (!s.Parse()) return -1;
  if (s.BothChannels() && size > kMaxInputBothChannels) return -1;

  const Run whole = RunProgramOnScript(data, size, {.is_device = s.ConsoleIsDevice()});
  // 3 under /S when a drive said its health is failing, else 0.
  const bool failing = s.Smart() && whole.output.find(M(MsgSmartHealth) + M(MsgSmartFailing)) != std::string::npos;
  if (whole.exit_code != (failing ? 3 : 0)) FuzzFail("exit code " + std::to_string(whole.exit_code));
  CheckWholeOutput(s, whole.output);
  if (const auto failing = s.FailingOutput()) {
    CheckFailedOutput(whole, RunProgramOnScript(data, size, *failing), *failing);
  }
  return 0;
}
