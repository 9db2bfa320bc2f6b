// What a simulated NVMe controller is made of: its place on the PCI bus,
// the state the BIOS left it in, its identify data and its health log.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/time/sim_time.h"

using NvmeIdentifyBytes = std::array<uint8_t, 4096>;

// One LBA format of a namespace: the block's data size as a power of two,
// its metadata bytes, and its relative performance (0 best - 3 degraded).
struct NvmeLbaFormat {
  uint8_t data_size_log2 = 9;
  uint16_t metadata = 0;
  uint8_t performance = 0;
};

struct NvmeNamespaceConfig {
  uint32_t id = 1;                                          // 1 to NN
  uint64_t blocks = 0;                                      // NSZE = NCAP = NUSE
  std::vector<NvmeLbaFormat> lba_formats{NvmeLbaFormat{}};  // 1 to 16
  uint8_t current_format = 0;                               // FLBAS bits 3:0
  // A whole Identify Namespace structure replayed from a file: it stands
  // for the fields above (blocks is then its NSZE).
  std::optional<NvmeIdentifyBytes> identify = std::nullopt;
};

// The SMART / health information log. Counters are 128-bit in the log.
struct NvmeHealthConfig {
  uint8_t critical_warning = 0;
  uint16_t temperature_kelvin = 300;
  uint8_t available_spare = 100;
  uint8_t spare_threshold = 10;
  uint8_t percentage_used = 0;
  unsigned __int128 data_units_read = 0;
  unsigned __int128 data_units_written = 0;
  unsigned __int128 power_cycles = 0;
  unsigned __int128 power_on_hours = 0;
  unsigned __int128 unsafe_shutdowns = 0;
  unsigned __int128 media_errors = 0;
  unsigned __int128 error_log_entries = 0;
};

// Ways the controller misbehaves towards the program's commands (the
// BIOS's commands at the start are never affected).
struct NvmeFaults {
  // The controller fetches commands but completes none after this many of
  // the program's.
  std::optional<uint32_t> silent_after;
  // After this many of the program's commands, it posts one completion
  // that names a command ID nobody sent.
  std::optional<uint32_t> stray_completion_after;
  // The program's command of this number (1 the first) completes with
  // `error_status` (the status field, dword 3 bits 31:17).
  std::optional<uint32_t> error_after;
  uint16_t error_status = 0x0002;  // Invalid Field in Command
  // The program's command of this number completes with another command
  // ID than its own, or naming another SQ than 0.
  std::optional<uint32_t> wrong_cid_at;
  std::optional<uint32_t> wrong_sqid_at;
  // When the program's command of this number completes, CSTS.NSSRO (bit
  // 4) is set, as a subsystem reset by someone else leaves it: the
  // controller the program gives back is not the one it borrowed.
  std::optional<uint32_t> csts_change_at;
};

struct NvmeConfig {
  uint8_t bus = 0;
  uint8_t device = 2;
  uint8_t function = 0;
  uint16_t vendor_id = 0x1B36;
  uint16_t device_id = 0x0010;
  uint16_t subsystem_vendor_id = 0x1AF4;
  uint16_t subsystem_id = 0x1100;
  uint16_t command = 0x0107;   // PCI command: I/O, memory space, bus master, SERR
  uint64_t bar0 = 0xFEBFC000;  // a 64-bit memory BAR of 16 KiB
  bool msix_enabled = false;
  // The PCI Express capability's Link Status: speed code (1 = 2.5, 2 = 5,
  // 3 = 8, 4 = 16, 5 = 32 GT/s) and width; none: no such capability.
  std::optional<std::pair<uint8_t, uint8_t>> pcie_link = std::pair<uint8_t, uint8_t>{1, 1};
  uint8_t doorbell_stride = 0;  // CAP.DSTRD: doorbells 4 << DSTRD bytes apart
  // The whole CAP register, in place of QEMU's with `doorbell_stride`.
  std::optional<uint64_t> cap;
  uint32_t csts_extra = 0;  // CSTS bits set beside RDY as the BIOS left it

  // As the BIOS left it: enabled with its admin queues, or never enabled
  // (CC.EN 0, AQA/ASQ/ACQ 0).
  bool enabled = true;
  uint16_t sq_entries = 64;
  uint16_t cq_entries = 256;
  uint32_t asq = 0x00FDD000;
  uint32_t acq = 0x00FDE000;
  uint32_t bios_buffer = 0x00FDF000;  // where the BIOS's identify data went
  uint32_t commands_done = 3;         // the BIOS's admin commands before the program
  bool aer_outstanding = false;       // and then an Asynchronous Event Request
  uint32_t intms = 0;                 // the interrupt mask the BIOS left
  // States a program must refuse to touch: a fatal controller error
  // (CSTS.CFS), a shutdown done (CC.SHN 01b, CSTS.SHST 10b), a controller
  // of the admin command set only (CAP.CSS bit 0 clear, CC.CSS 111b).
  bool fatal = false;
  bool shutdown = false;
  bool nvm_command_set = true;
  // Dwords written into memory after the BIOS's commands, before the
  // program runs (the queues damaged by something else): address, value.
  std::vector<std::pair<uint32_t, uint32_t>> memory_after_start;

  NvmeIdentifyBytes identify{};  // the Identify Controller structure
  std::vector<NvmeNamespaceConfig> namespaces;
  // The active namespace list (Identify CNS 02h) as the controller returns
  // it, in place of the namespaces' IDs; none: built from `namespaces`.
  std::optional<std::vector<uint32_t>> active_list;
  bool active_list_refused = false;  // CNS 02h ends with Invalid Field
  NvmeHealthConfig health;
  // The whole health log page replayed from a file, in place of `health`.
  std::optional<std::array<uint8_t, 512>> health_log;
  uint32_t version = 0x00010400;  // the VS register: 1.4.0
  SimTime command_time = Microseconds(10);  // from fetch to completion
  NvmeFaults faults;
};

// The Identify Controller structure of a controller with this model,
// serial number, firmware revision and NN: QEMU's PCI IDs, the other
// fields this model's own choice.
NvmeIdentifyBytes DefaultNvmeIdentify(const std::string& model, const std::string& serial,
                                      const std::string& firmware, uint32_t nn);
// Puts text into an identify field, padded with blanks.
void SetNvmeText(NvmeIdentifyBytes& identify, unsigned offset, unsigned size, const std::string& text);
void SetNvmeNn(NvmeIdentifyBytes& identify, uint32_t nn);
uint32_t NvmeNn(const NvmeIdentifyBytes& identify);

// A controller with QEMU's IDs and model name, as SeaBIOS leaves it, with
// one namespace of this many 512-byte blocks.
NvmeConfig ExampleNvme(uint64_t blocks = 2'097'152);
