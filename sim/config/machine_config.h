// What a simulated PC is made of: its timing, its timer state at power-on,
// its PCI functions and the drives on its ATA channels, with the faults
// they show.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/config/nvme_config.h"
#include "sim/time/sim_clock.h"
#include "sim/time/sim_time.h"

// One 512-byte sector a drive answers with, as 256 words: its identify
// data, or a SMART data or thresholds sector.
using DriveSector = std::array<uint16_t, 256>;

enum class IndexFault : uint8_t {
  kNone,
  kStuckSet,    // the index bit reads 1 all the time
  kStuckClear,  // the index bit reads 0 all the time
};

// Ways a drive misbehaves. Several may be set; where they compete, the
// earlier one in this list wins (a drive stuck busy never answers at all).
struct DriveFaults {
  bool busy_stuck = false;  // BSY never clears after a reset
  // ERR set after every reset, the error register holding this value.
  std::optional<uint8_t> error_before_identify;
  // IDENTIFY DEVICE ends with ERR and this error register value, no data.
  std::optional<uint8_t> error_during_identify;
  bool drq_never = false;  // IDENTIFY DEVICE ends without ERR and without data
  // DRQ drops after this many words have been read.
  std::optional<uint16_t> drq_drop_after;
  // DRQ stays set after the 256th word (further reads give 0x0000).
  bool drq_stuck = false;
  IndexFault index = IndexFault::kNone;
};

// A sector of SMART data holding no attribute, with its revision (0010h)
// and a correct checksum: what a drive answers before it has kept anything.
DriveSector EmptySmartSector();

// The SMART feature set of a disk. Its two sectors are kept as the data
// port delivers them: word k holds bytes 2k (low) and 2k+1 (high).
struct SmartConfig {
  // READ DATA: 30 attribute entries of 12 bytes from byte 2, the offline
  // and self-test status at bytes 362 and 363, the checksum in byte 511.
  DriveSector data = EmptySmartSector();
  // READ THRESHOLDS: an ID and its threshold every 12 bytes from byte 2.
  DriveSector thresholds = EmptySmartSector();
  bool enabled = true;  // shown in identify word 85 bit 0
  bool abort = false;   // every SMART command refused with ABRT
  // READ LOG (D5h) of the summary error log (address 01h) and of the
  // self-test log (06h); none: the drive refuses that log with ABRT.
  std::optional<DriveSector> error_log;
  std::optional<DriveSector> self_test_log;
};

struct DriveConfig {
  DriveSector identify{};
  // Spindle: revolutions per minute, 0 for a drive that gives no pulses. A
  // fraction is kept to the millionth of an rpm (see RpmMillionths).
  double rpm = 5400;
  // Width of the index pulse: a fixed time if set, else this share of a
  // revolution in millionths (10000 = 1 %).
  uint32_t index_width_ppm = 10'000;
  std::optional<SimTime> index_width_time;
  // Where the spindle stands at time 0, in millionths of a revolution past
  // the start of the index pulse.
  uint32_t index_phase_ppm = 300'000;
  // The spindle stops at this time (a drive spinning down): from then on
  // the index bit stays clear.
  std::optional<SimTime> spindle_stops_at;
  // BSY after SRST is released, and while IDENTIFY DEVICE is prepared.
  SimTime reset_busy = Milliseconds(5);
  SimTime identify_busy = Milliseconds(1);
  // A device of the PACKET feature set (a CD/DVD drive): it refuses
  // IDENTIFY DEVICE with ABRT and shows its signature, answers IDENTIFY
  // PACKET DEVICE with `identify`, and gives no index pulses. The identify
  // faults then apply to IDENTIFY PACKET DEVICE.
  bool packet = false;
  // A disk with SMART: identify words 82 and 85 bit 0 say so, whatever the
  // identify data held. Without it, words 82 and 85 decide, and a disk that
  // claims SMART on answers with empty sectors.
  std::optional<SmartConfig> smart;
  // The highest address the drive has (a host protected area hides what
  // lies above the maximum identify words 60-61 and 100-103 give): READ
  // NATIVE MAX ADDRESS (F8h) answers it, cut to 28 bits, and its EXT form
  // (27h) whole. None: the drive refuses both with ABRT.
  std::optional<uint64_t> native_max;
  // The sector DEVICE CONFIGURATION IDENTIFY (B1h, feature C2h) delivers;
  // none: the drive refuses it with ABRT.
  std::optional<DriveSector> configuration_overlay;
  DriveFaults faults;
};

// A channel's controller and its two drives.
struct ChannelConfig {
  bool controller = true;  // false: nothing answers on the channel's ports
  std::optional<DriveConfig> master;
  std::optional<DriveConfig> slave;
};

// A channel of a PCI IDE function in native mode, at the ports its BARs
// hold: the command block at `command` (a multiple of 8; 0 for a BAR that
// holds no base), the device control register at `control`, 2 bytes into
// the control block of BAR1 / BAR3.
struct PciChannelConfig {
  uint16_t command = 0;
  uint16_t control = 0;
  std::optional<DriveConfig> master;
  std::optional<DriveConfig> slave;
};

// One function in PCI configuration space.
struct PciFunctionConfig {
  uint8_t bus = 0;
  uint8_t device = 0;    // 0-31
  uint8_t function = 0;  // 0-7
  uint16_t vendor_id = 0;
  uint16_t device_id = 0;
  uint8_t class_code = 0;
  uint8_t subclass = 0;
  uint8_t prog_if = 0;
  bool io_enabled = true;  // command register bit 0: the function decodes its I/O BARs
  // The other bits of the command register: memory space (bit 1) and bus
  // mastering (bit 2) of a controller with memory-mapped registers.
  uint16_t other_command_bits = 0;
  uint32_t bar5 = 0;  // a memory BAR: an AHCI controller's registers
  // The whole header as a device model builds it (an NVMe controller's,
  // with its capability list), taken as it is instead of the fields above.
  std::optional<std::array<uint32_t, 64>> header = std::nullopt;
  // An IDE function's native channels, in order (the primary's first when
  // both are native); none for a channel in compatibility mode, which is
  // the legacy one, nor for a function of another class.
  std::vector<PciChannelConfig> channels;
};

// An AHCI controller (class 01h/06h/01h) on the PCI bus and its ports.
struct AhciPortConfig {
  DriveConfig drive;  // a disk, or a packet device (`packet`)
  // PxSSTS.SPD, the negotiated link rate: 1 = 1.5, 2 = 3.0, 3 = 6.0 Gb/s.
  uint8_t link_generation = 1;
  // The command engine keeps running (CR set) after ST is cleared.
  bool will_not_stop = false;
  // The BIOS has a command outstanding on the port (PxCI = 1) when the
  // program starts, and it never ends.
  bool busy_with_bios = false;
  // PxSIG as the device left it, in place of the signature of a disk or a
  // packet device: a port multiplier's, an enclosure bridge's, or one no
  // device sends.
  std::optional<uint32_t> signature = std::nullopt;
};

struct AhciConfig {
  uint8_t bus = 0;
  uint8_t device = 0x1F;
  uint8_t function = 2;
  uint16_t vendor_id = 0x8086;
  uint16_t device_id = 0x2922;
  uint16_t command = 0x0007;     // PCI command: I/O, memory space, bus master
  uint32_t abar = 0xFEBFF000;    // BAR5
  bool ahci_enabled = true;      // GHC.AE
  // One entry per implemented port (PI = the low bits), an empty one for a
  // port with no device.
  std::vector<std::optional<AhciPortConfig>> ports;
  // What the registers claim, when it is not what `ports` has: the number
  // of ports CAP.NP gives (1 to 32), and PI itself (a port outside the
  // ports above reads 0 in every register).
  std::optional<uint8_t> cap_ports = std::nullopt;
  std::optional<uint32_t> ports_implemented = std::nullopt;
};

// The controller as a function in PCI configuration space (class 01h/06h,
// prog-if 01h, ABAR in BAR5), and back, its ports aside: a machine file
// lists it among the PCI functions, the machine models it apart.
inline PciFunctionConfig PciFunctionOf(const AhciConfig& a) {
  PciFunctionConfig f;
  f.bus = a.bus;
  f.device = a.device;
  f.function = a.function;
  f.vendor_id = a.vendor_id;
  f.device_id = a.device_id;
  f.class_code = 0x01;
  f.subclass = 0x06;
  f.prog_if = 0x01;
  f.io_enabled = (a.command & 1) != 0;
  f.other_command_bits = static_cast<uint16_t>(a.command & ~1u);
  f.bar5 = a.abar;
  return f;
}

inline AhciConfig AhciOf(const PciFunctionConfig& f) {
  AhciConfig a;
  a.bus = f.bus;
  a.device = f.device;
  a.function = f.function;
  a.vendor_id = f.vendor_id;
  a.device_id = f.device_id;
  a.command = static_cast<uint16_t>((f.io_enabled ? 1u : 0u) | (f.other_command_bits & ~1u));
  a.abar = f.bar5;
  return a;
}

// A hard disk the BIOS knows (80h, 81h, ... in order), as INT 13h AH=48h
// describes it. The BIOS data area's count at 0040:0075 is their number.
struct BiosDiskPath {
  bool pci = true;  // host bus "PCI" (else "ISA")
  uint8_t bus = 0, device = 0, function = 0;
  uint8_t channel = 0xFF;  // the IDE function's channel, FFh: not given
  uint16_t isa_base = 0;   // with an ISA host bus
  std::string interface = "ATA";  // up to 8 characters
  // Device path, its first dword: ATA 0 master / 1 slave, SATA the port,
  // NVMe the namespace ID.
  uint32_t device_path = 0;
};
struct BiosDiskConfig {
  uint64_t sectors = 0;
  uint16_t sector_bytes = 512;
  std::optional<BiosDiskPath> path;  // none: the table ends before the device path
  // false: AH=41h says the BIOS has no extensions for it; AH=08h still
  // gives its size in the BIOS's geometry (Machine::BiosDiskGeometrySectors).
  bool extensions = true;
};

struct TickJump {
  SimTime at;   // when the count is rewritten
  uint32_t to;  // the value it is given
};

struct MachineConfig {
  // The primary channel (0x1F0-0x1F7, 0x3F6).
  bool controller = true;  // false: nothing answers on the primary's ports
  // Every IDE channel resets as QEMU's do: SRST leaves the DEV bit as the
  // host last wrote it (the ATA standard clears it), and until the reset
  // is over the task-file writes are lost (QEMU drops them while the
  // selected drive is busy, an absent one included). false: the standard.
  bool reset_keeps_select = false;
  // A byte read whose device promised its value (a status register until
  // its next index edge or the end of BSY) is answered from the value held
  // from the read before, and a poll over such reads takes them in one
  // step; each read is still counted and timed. false: every read goes
  // through its device, for tests that compare the two (no machine-file key).
  bool held_reads = true;
  std::optional<DriveConfig> master;
  std::optional<DriveConfig> slave;
  // The secondary channel (0x170-0x177, 0x376); none: its ports float.
  std::optional<ChannelConfig> secondary;
  // ISA channels at 0x1E8-0x1EF/0x3EE and 0x168-0x16F/0x36E; none: float.
  std::optional<ChannelConfig> tertiary;
  std::optional<ChannelConfig> quaternary;
  // PCI configuration space and a PCI BIOS (INT 1Ah B101h) that reports
  // mechanism #1; a host bridge stands at 00:00.0 unless a function of
  // this list is there. None: neither exists, 0CF8h-0CFFh float.
  std::optional<std::vector<PciFunctionConfig>> pci;
  AccessCosts costs;
  // From PIT reload to the BIOS tick handler.
  SimTime interrupt_latency = Microseconds(10);
  // Channel 0 runs with count 65536 at power-on, this many periods into its
  // cycle at time 0.
  uint32_t pit_elapsed_periods = 12'345;
  uint32_t start_ticks = 0x000F'4240;  // about 15:15 by the BIOS clock
  std::optional<TickJump> tick_jump;
  // An AHCI controller, a function in PCI configuration space beside
  // those of `pci` (which it brings when there are none); its registers
  // at `abar`.
  std::optional<AhciConfig> ahci;
  // NVMe controllers, each a function in PCI configuration space beside
  // those of `pci`, its registers in BAR0.
  std::vector<NvmeConfig> nvme;
  // The processor runs DOS in virtual-8086 mode (under a memory manager).
  bool v86 = false;
  // The A20 gate at the start (false: address bit 20 reads as 0).
  bool a20 = true;
  // The BIOS's hard disks; none: the count at 0040:0075 is 0.
  std::vector<BiosDiskConfig> bios_disks;
};

// The example drive: the master of the default machine.
DriveSector ExampleIdentifyWords();
DriveConfig ExampleDrive();
// Master = the example drive turning at 5400 rpm, no slave.
MachineConfig DefaultMachine();
