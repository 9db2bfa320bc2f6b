#include "sim/nvme/nvme_identify.h"

#include <algorithm>
#include <vector>

namespace {

void Put(uint8_t* at, unsigned __int128 value, unsigned bytes) {
  for (unsigned i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void SetNvmeText(NvmeIdentifyBytes& identify, unsigned offset, unsigned size, const std::string& text) {
  for (unsigned i = 0; i < size; ++i) {
    identify[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
  }
}

void SetNvmeNn(NvmeIdentifyBytes& identify, uint32_t nn) {
  Put(&identify[516], nn, 4);
}

uint32_t NvmeNn(const NvmeIdentifyBytes& identify) {
  return identify[516] | identify[517] << 8 | identify[518] << 16 |
         static_cast<uint32_t>(identify[519]) << 24;
}

NvmeIdentifyBytes DefaultNvmeIdentify(const std::string& model, const std::string& serial,
                                      const std::string& firmware, uint32_t nn) {
  NvmeIdentifyBytes id{};
  Put(&id[0], 0x1B36, 2);  // PCI vendor
  Put(&id[2], 0x1AF4, 2);  // PCI subsystem vendor
  SetNvmeText(id, 4, 20, serial);
  SetNvmeText(id, 24, 40, model);
  SetNvmeText(id, 64, 8, firmware);
  id[72] = 6;                                   // recommended arbitration burst
  id[73] = 0x00, id[74] = 0x54, id[75] = 0x52;  // IEEE OUI 525400h, low byte first
  id[77] = 7;                                   // MDTS: 2^7 minimum pages
  Put(&id[80], 0x00010400, 4);                  // version 1.4.0
  Put(&id[256], 0x000A, 2);                     // OACS: format NVM, namespace management
  id[258] = 3;                                  // ACL
  id[259] = 3;                                  // AERL
  id[260] = 0x03;                               // FRMW: slot 1 read-only, 1 slot
  id[261] = 0x07;                               // LPA
  Put(&id[266], 343, 2);                        // WCTEMP 70 degrees C
  Put(&id[268], 373, 2);                        // CCTEMP 100 degrees C
  id[512] = 0x66;                               // SQES: 64 bytes
  id[513] = 0x44;                               // CQES: 16 bytes
  SetNvmeNn(id, nn);
  Put(&id[520], 0x000D, 2);  // ONCS: compare, dataset management, write zeroes
  id[525] = 0x01;            // VWC present
  return id;
}

NvmeIdentifyBytes IdentifyNamespaceBytes(const NvmeNamespaceConfig& ns) {
  if (ns.identify) return *ns.identify;
  NvmeIdentifyBytes id{};
  Put(&id[0], ns.blocks, 8);                                 // NSZE
  Put(&id[8], ns.blocks, 8);                                 // NCAP
  Put(&id[16], ns.blocks, 8);                                // NUSE
  id[25] = static_cast<uint8_t>(ns.lba_formats.size() - 1);  // NLBAF, 0-based
  id[26] = ns.current_format;                                // FLBAS
  for (size_t i = 0; i < ns.lba_formats.size(); ++i) {
    const NvmeLbaFormat& f = ns.lba_formats[i];
    Put(&id[128 + 4 * i], f.metadata, 2);
    id[128 + 4 * i + 2] = f.data_size_log2;
    id[128 + 4 * i + 3] = f.performance & 3;
  }
  return id;
}

NvmeIdentifyBytes ActiveNamespaceList(const NvmeConfig& config, uint32_t after) {
  NvmeIdentifyBytes list{};
  if (config.active_list) {
    // As the machine gives it: in its order, repeats and all.
    for (size_t i = 0; i < config.active_list->size() && i < 1024; ++i) Put(&list[4 * i], (*config.active_list)[i], 4);
    return list;
  }
  std::vector<uint32_t> ids;
  for (const NvmeNamespaceConfig& ns : config.namespaces) {
    if (ns.id > after) ids.push_back(ns.id);
  }
  std::sort(ids.begin(), ids.end());
  for (size_t i = 0; i < ids.size() && i < 1024; ++i) Put(&list[4 * i], ids[i], 4);
  return list;
}

std::array<uint8_t, 512> HealthLogBytes(const NvmeHealthConfig& h) {
  std::array<uint8_t, 512> log{};
  log[0] = h.critical_warning;
  Put(&log[1], h.temperature_kelvin, 2);
  log[3] = h.available_spare;
  log[4] = h.spare_threshold;
  log[5] = h.percentage_used;
  Put(&log[32], h.data_units_read, 16);
  Put(&log[48], h.data_units_written, 16);
  Put(&log[112], h.power_cycles, 16);
  Put(&log[128], h.power_on_hours, 16);
  Put(&log[144], h.unsafe_shutdowns, 16);
  Put(&log[160], h.media_errors, 16);
  Put(&log[176], h.error_log_entries, 16);
  return log;
}

NvmeConfig ExampleNvme(uint64_t blocks) {
  NvmeConfig c;
  c.identify = DefaultNvmeIdentify("QEMU NVMe Ctrl", "NVME0001", "1.0", 256);
  NvmeNamespaceConfig ns;
  ns.blocks = blocks;
  c.namespaces.push_back(ns);
  // SeaBIOS: Identify, the I/O completion and submission queues, then
  // Identify Namespace for each of the 256 namespace IDs.
  c.commands_done = 259;
  return c;
}
