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
// An input whose first byte has bit 7 set is a machine instead: the
// program runs with /A (and /S, /X, /L as the input says) on a simulated PC
// built from the input, and its own hardware answers: the legacy channels,
// PCI IDE functions whose native channels have BARs taken from the input
// (on system ports, on other channels, misaligned, anywhere), and an AHCI
// controller with up to 32 ports in every state the model has. The run
// fails when a write is not one the port or memory guard permits, a byte
// or word is read from a port that is neither PIT channel 0 nor a
// register of a channel the program may use (the guard's own judgement of
// the BARs), a dword from any port but 0CF8h and 0CFCh, the machine is
// left otherwise than found, a line passes column 79 or does not end with
// CR LF, or the exit code is not 0.
//
// Machine layout (missing bytes read as 0):
//   0      bit 7 set; bit 0 /S, bit 1 /X, bit 2 /L, bit 3 standard output is
//          a console, bit 4 virtual-8086 mode, bit 5 A20 off at the start
//   1      standard output on a file that fails, as byte 6 below
//   2      bit 0 primary controller, 1 its master, 2 its slave, 3 the slave
//          is a packet device, 4 a secondary with a master, 5 a tertiary
//          with a master, 6 a quaternary controller without drives, 7 the
//          primary's master turns (15000 rpm; the others give no pulses)
//   3      bits 0-1 PCI IDE functions (0-3), bit 2 an AHCI controller,
//          bits 3-7 its ports less one
//   then   each IDE function: its prog-if (bits 0 and 2: native channels;
//          bit 6: I/O decoding off), then 5 bytes per native channel:
//          command block and control port (16 bits each, low byte first,
//          bit 0 cleared), bit 0 a master, bit 1 a slave
//   then   the AHCI controller: flags (bit 0 CAP.NP from the next byte,
//          bit 1 PI from the next 4 bytes, bit 2 not in AHCI mode, bit 3 bus
//          mastering off), then one byte per port: bit 0 a device, 1 a
//          packet device, 2 stuck busy, 3 a command of the BIOS
//          outstanding, 4 an engine that will not stop, bits 5-6 the
//          signature (as the device's, a port multiplier's, an enclosure
//          bridge's, or one no device sends), 7 IDENTIFY ends with an error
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
#include <algorithm>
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
#include "platform/sim/sim_memory.h"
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

// The run goes to the simulated PC's own hardware (an input with bit 7 of
// its first byte set), not to the script.
bool machine_mode = false;

constexpr uint8_t kMachineInput = 0x80;

// Reads the machine layout above; bytes past the end read as 0.
class MachineInput {
 public:
  MachineInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  std::vector<std::string> Args() const {
    std::vector<std::string> args = {"/A"};
    if ((At(0) & 1) != 0) args.push_back("/S");
    if ((At(0) & 2) != 0) args.push_back("/X");
    if ((At(0) & 4) != 0) args.push_back("/L");
    return args;
  }
  bool ConsoleIsDevice() const { return (At(0) & 8) != 0; }
  std::optional<ConsoleOptions> FailingOutput() const {
    const uint8_t f = At(1);
    if (f == 0) return std::nullopt;
    return ConsoleOptions{.is_device = false,
                          .fail_after = 16u * (f & 0x7F),
                          .fail_error = static_cast<uint16_t>((f & 0x80) != 0 ? 29 : 0)};
  }

  MachineConfig Config() {
    MachineConfig m;
    next_ = 4;
    m.v86 = (At(0) & 0x10) != 0;
    m.a20 = (At(0) & 0x20) == 0;
    const uint8_t legacy = At(2);
    m.controller = (legacy & 1) != 0;
    if ((legacy & 2) != 0) {
      m.master = Drive();
      if ((legacy & 0x80) != 0) m.master->rpm = 15000;
    }
    if ((legacy & 4) != 0) m.slave = Drive((legacy & 8) != 0);
    if ((legacy & 0x10) != 0) m.secondary = ChannelConfig{true, Drive(), std::nullopt};
    if ((legacy & 0x20) != 0) m.tertiary = ChannelConfig{true, Drive(), std::nullopt};
    if ((legacy & 0x40) != 0) m.quaternary = ChannelConfig{true, std::nullopt, std::nullopt};
    const uint8_t layout = At(3);
    std::vector<PciFunctionConfig> functions;
    for (uint8_t i = 0; i < (layout & 3); ++i) {
      PciFunctionConfig f;
      f.device = static_cast<uint8_t>(5 + i);
      f.vendor_id = 0x105A;
      f.device_id = static_cast<uint16_t>(0x4D68 + i);
      f.class_code = 0x01;
      f.subclass = 0x01;
      const uint8_t prog_if = Next();
      f.prog_if = static_cast<uint8_t>(prog_if & 0x85);
      f.io_enabled = (prog_if & 0x40) == 0;
      for (const uint8_t native : {0x01, 0x04}) {
        if ((f.prog_if & native) == 0) continue;
        PciChannelConfig c;
        // Anywhere a BAR can say: bit 0 of an I/O BAR is its flag, so
        // neither port can be odd (BAR0 = command + 1, BAR1 = control - 1).
        c.command = static_cast<uint16_t>(Next16() & ~1u);
        c.control = static_cast<uint16_t>(Next16() & ~1u);
        const uint8_t drives = Next();
        if ((drives & 1) != 0) c.master = Drive();
        if ((drives & 2) != 0) c.slave = Drive();
        f.channels.push_back(c);
      }
      functions.push_back(f);
    }
    if (!functions.empty()) m.pci = functions;
    if ((layout & 4) != 0) m.ahci = Ahci(static_cast<uint8_t>(1 + (layout >> 3)));
    return m;
  }

 private:
  uint8_t At(size_t i) const { return i < size_ ? data_[i] : 0; }
  uint8_t Next() { return At(next_++); }
  uint16_t Next16() {
    const uint8_t low = Next();
    return static_cast<uint16_t>(low | Next() << 8);
  }
  // The example drive, with no index pulses: a speed measurement waits out
  // its budget, which costs little on this machine.
  static DriveConfig Drive(bool packet = false) {
    DriveConfig d = ExampleDrive();
    d.rpm = 0;
    d.packet = packet;
    return d;
  }

  AhciConfig Ahci(uint8_t ports) {
    AhciConfig a;
    const uint8_t flags = Next();
    if ((flags & 1) != 0) a.cap_ports = static_cast<uint8_t>(1 + Next() % 32);
    if ((flags & 2) != 0) {
      uint32_t pi = 0;
      for (int i = 0; i < 4; ++i) pi |= static_cast<uint32_t>(Next()) << (8 * i);
      a.ports_implemented = pi;
    }
    a.ahci_enabled = (flags & 4) == 0;
    if ((flags & 8) != 0) a.command = 0x0003;
    static constexpr uint32_t kSignatures[] = {0, 0x96690101, 0xC33C0101, 0xDEAD0101};
    for (uint8_t n = 0; n < ports; ++n) {
      const uint8_t state = Next();
      if ((state & 1) == 0) {
        a.ports.emplace_back();
        continue;
      }
      AhciPortConfig p{.drive = Drive((state & 2) != 0)};
      p.drive.faults.busy_stuck = (state & 4) != 0;
      p.busy_with_bios = (state & 8) != 0;
      p.will_not_stop = (state & 0x10) != 0;
      if (const uint32_t sig = kSignatures[(state >> 5) & 3]; sig != 0) p.signature = sig;
      if ((state & 0x80) != 0) p.drive.faults.error_during_identify = 0x04;
      a.ports.push_back(p);
    }
    return a;
  }

  const uint8_t* data_;
  size_t size_;
  size_t next_ = 0;
};

// The ports a byte or word may be read from in machine mode.
void CheckMachineRead(uint16_t port) {
  if (port != kPitChannel0 && !IsProgramChannelPort(port)) {
    FuzzFail("the program read port " + std::to_string(port) + ", no register of a channel it may use");
  }
}

}  // namespace

// The program's hardware operations for this target: time, the PIT and the
// BIOS count from the simulated PC, the ATA ports' answers from the script.
uint8_t PortInByte(uint16_t port) {
  if (machine_mode) {
    CheckMachineRead(port);
    return machine->InByte(port);
  }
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

// The real-mode program's loop, each read through PortInByte above.
bool PortPollByteLevel(uint16_t port, uint8_t bit, bool set) {
  for (uint32_t reads = 0; reads < 65536; ++reads) {
    if (((PortInByte(port) & bit) != 0) == set) return true;
  }
  return false;
}

uint16_t PortInWord(uint16_t port) {
  if (machine_mode) {
    CheckMachineRead(port);
    return machine->InWord(port);
  }
  machine->InWord(port);
  if (AtaRegister(port) != kAtaRegData) FuzzFail("the program read a word from port " + std::to_string(port));
  watcher->Data();
  return script->Data();
}

void PortOutByte(uint16_t port, uint8_t value) {
  if (machine_mode) {
    CheckProgramWrite(port, value);
    machine->OutByte(port, value);
    return;
  }
  watcher->Write(port, AtaRegister(port), value);
  if (port == kPitMode && value == kPitLatchChannel0) watcher->Stamp();
  machine->OutByte(port, value);
}

// The PCI scan belongs to /A alone, which only the machines give.
uint32_t PortInDword(uint16_t port) {
  if (!machine_mode || (port != kPortPciAddress && port != kPortPciData)) {
    FuzzFail("the program read a dword from port " + std::to_string(port));
  }
  return machine->InDword(port);
}
void PortOutDword(uint16_t port, uint32_t value) {
  if (!machine_mode) FuzzFail("the program wrote a dword to port " + std::to_string(port));
  CheckProgramDwordWrite(port, value);
  machine->OutDword(port, value);
}
bool BiosPciPresent(PciBiosAnswer& answer) {
  if (!machine_mode) FuzzFail("the program asked for the PCI BIOS without /A");
  return machine->PciBiosPresent(answer.mechanisms, answer.last_bus);
}
bool BiosDiskParameters(uint8_t drive, uint8_t* buffer) {
  if (!machine_mode) FuzzFail("the program asked the BIOS for its disks without /A");
  return machine->BiosDiskParameters(drive, buffer);
}

bool BiosDiskGeometrySectors(uint8_t drive, uint32_t& sectors) {
  if (!machine_mode) FuzzFail("the program asked the BIOS for its disks without /A");
  return machine->BiosDiskGeometrySectors(drive, sectors);
}

uint16_t BiosDataWord(uint16_t offset) { return machine->BiosWord(offset); }

// Physical memory belongs to the AHCI controllers of /A alone: the
// simulated PC's own service, with its memory guard.
MemoryAccess MemoryAccessBegin() {
  if (!machine_mode) FuzzFail("the program asked for physical memory without /A");
  return SimulatedMemoryAccessBegin();
}
void MemoryAccessEnd() {
  if (!machine_mode) FuzzFail("the program ended physical memory access without /A");
  SimulatedMemoryAccessEnd();
}
void MemoryBatchBegin() {
  if (!machine_mode) FuzzFail("the program entered flat real mode without /A");
  SimulatedMemoryBatchBegin();
}
uint32_t PhysicalReadDword(uint32_t address) {
  if (!machine_mode) FuzzFail("the program read physical memory without /A");
  return SimulatedPhysicalReadDword(address);
}
void PhysicalWriteDword(uint32_t address, uint32_t value) {
  if (!machine_mode) FuzzFail("the program wrote physical memory without /A");
  SimulatedPhysicalWriteDword(address, value);
}
uint32_t PhysicalAddressOf(const void* buffer, uint16_t size) {
  if (!machine_mode) FuzzFail("the program asked for a physical address without /A");
  return SimulatedPhysicalAddressOf(buffer, size);
}
// Console output is a system call: no AHCI port may be borrowed across it.
void SimSystemCall() {
  if (machine_mode) SimulatedSystemCall();
}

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

// One whole run of the program, with /A, on the machine of this input.
Run RunProgramOnMachine(const uint8_t* data, size_t size, const ConsoleOptions& console_options) {
  MachineInput input(data, size);
  MachineConfig config = input.Config();
  // As for the scripts: slow memory reads make every short delay and the
  // AHCI bound a few polls long.
  config.costs.bios_read = Milliseconds(2);
  config.costs.port_read = Microseconds(4);
  Machine m(config);
  InstalledMachine installed(m);
  machine = &m;
  machine_mode = true;
  CaptureConsole console(console_options);
  Run run;
  {
    InstalledSystem system(DosCommandTail::FromArgs(input.Args()), console);
    try {
      DrvscopeMain();
    } catch (const ProgramExit& exit) {
      run.exit_code = exit.code;
    }
  }
  for (const std::string& changed : m.NotAsFound()) FuzzFail("the program left the machine changed: " + changed);
  machine_mode = false;
  machine = nullptr;
  run.output = console.Bytes();
  return run;
}

// Every line within 79 columns: the speed line's backspaces take the
// cursor back over its progress text.
void CheckColumns(const std::string& out) {
  for (size_t start = 0; start < out.size();) {
    size_t end = out.find("\r\n", start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    const size_t backspaces = static_cast<size_t>(std::count(line.begin(), line.end(), '\b'));
    if (line.size() - 2 * backspaces > 79) FuzzFail("a line past column 79: " + line);
    start = end + 2;
  }
}

void CheckFailedOutput(const Run& whole, const Run& failed, const ConsoleOptions& failing);

int TestMachine(const uint8_t* data, size_t size) {
  const MachineInput input(data, size);
  const Run whole = RunProgramOnMachine(data, size, {.is_device = input.ConsoleIsDevice()});
  if (whole.exit_code != 0) FuzzFail("exit code " + std::to_string(whole.exit_code));
  CheckLineEnds(whole.output);
  CheckColumns(whole.output);
  if (const auto failing = input.FailingOutput()) {
    CheckFailedOutput(whole, RunProgramOnMachine(data, size, *failing), *failing);
  }
  return 0;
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
  if (size > 0 && (data[0] & kMachineInput) != 0) return TestMachine(data, size);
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
