// The layouts of the NVMe structures the program reads, as the NVM Express
// Base Specification defines them ("Identify Controller Data Structure",
// "Identify Namespace Data Structure, NVM Command Set", "SMART / Health
// Information (Log Identifier 02h)"), as far as the program reads them; the
// rest stands as reserved bytes. Multi-byte fields are little-endian and
// read through common/little_endian.h at the offsets these layouts name.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Identify, CNS 01h.
struct [[gnu::packed]] NvmeIdentifyController {
  uint16_t vid;        // PCI vendor ID
  uint16_t ssvid;      // PCI subsystem vendor ID
  uint8_t sn[20];      // serial number, ASCII, blank-padded
  uint8_t mn[40];      // model number
  uint8_t fr[8];       // firmware revision
  uint8_t rab;
  uint8_t ieee[3];     // IEEE OUI, low byte first
  uint8_t cmic;
  uint8_t mdts;        // maximum data transfer size, a power of two of CAP.MPSMIN
  uint16_t cntlid;     // controller ID
  uint32_t ver;        // version
  uint8_t reserved84[172];
  uint16_t oacs;       // 256: optional admin commands
  uint8_t reserved258[8];
  uint16_t wctemp;     // 266: warning composite temperature threshold, kelvin
  uint16_t cctemp;     // 268: critical composite temperature threshold, kelvin
  uint8_t reserved270[10];
  uint8_t tnvmcap[16]; // 280: total NVM capacity, bytes
  uint8_t unvmcap[16]; // 296: unallocated NVM capacity, bytes
  uint8_t reserved312[16];
  uint32_t sanicap;    // 328: sanitize capabilities
  uint8_t reserved332[180];
  uint8_t sqes, cqes;  // 512
  uint16_t maxcmd;
  uint32_t nn;         // 516: number of namespaces
  uint16_t oncs;       // 520: optional NVM commands
  uint16_t fuses;
  uint8_t fna;
  uint8_t vwc;         // 525: volatile write cache
  uint8_t rest[3570];
};
static_assert(sizeof(NvmeIdentifyController) == 4096, "Identify Controller is 4096 bytes");

// Identify, CNS 00h.
struct [[gnu::packed]] NvmeIdentifyNamespace {
  uint64_t nsze, ncap, nuse;  // size, capacity, utilisation, in logical blocks
  uint8_t nsfeat;
  uint8_t nlbaf;              // 25: LBA formats, 0's based
  uint8_t flbas;              // 26: bits 3:0 the format in use
  uint8_t mc, dpc, dps;
  uint8_t reserved30[98];
  uint32_t lbaf[64];          // 128: MS 15:0, LBADS 23:16, RP 25:24
  uint8_t rest[3712];
};
static_assert(sizeof(NvmeIdentifyNamespace) == 4096, "Identify Namespace is 4096 bytes");

// Get Log Page, log 02h: 128-bit counters, low byte first.
struct [[gnu::packed]] NvmeHealthLog {
  uint8_t critical_warning;  // a bit set: the controller warns
  uint16_t temperature;      // kelvin
  uint8_t available_spare, spare_threshold, percentage_used;
  uint8_t reserved6[26];
  uint8_t data_units_read[16];  // 32: thousands of 512-byte units
  uint8_t data_units_written[16];
  uint8_t host_reads[16];
  uint8_t host_writes[16];
  uint8_t busy_minutes[16];
  uint8_t power_cycles[16];
  uint8_t power_on_hours[16];   // 128
  uint8_t unsafe_shutdowns[16];
  uint8_t media_errors[16];
  uint8_t error_log_entries[16];
  uint32_t warning_temp_minutes;   // 192
  uint32_t critical_temp_minutes;  // 196
  uint16_t temp_sensors[8];        // 200: kelvin, 0 where no sensor
  uint32_t thermal_counts[2];      // 216: thermal management temperature 1 and 2 transitions
  uint32_t thermal_seconds[2];     // 224: and their total times
  uint8_t rest[280];
};
static_assert(sizeof(NvmeHealthLog) == 512, "the health log is 512 bytes");

// The offsets the decoders take from these layouts, checked against the
// structures' tables.
static_assert(offsetof(NvmeIdentifyController, ieee) == 73 && offsetof(NvmeIdentifyController, mdts) == 77);
static_assert(offsetof(NvmeIdentifyController, cntlid) == 78 && offsetof(NvmeIdentifyController, oacs) == 256);
static_assert(offsetof(NvmeIdentifyController, wctemp) == 266 && offsetof(NvmeIdentifyController, cctemp) == 268);
static_assert(offsetof(NvmeIdentifyController, tnvmcap) == 280 && offsetof(NvmeIdentifyController, unvmcap) == 296);
static_assert(offsetof(NvmeIdentifyController, sanicap) == 328 && offsetof(NvmeIdentifyController, nn) == 516);
static_assert(offsetof(NvmeIdentifyController, oncs) == 520 && offsetof(NvmeIdentifyController, vwc) == 525);
static_assert(offsetof(NvmeHealthLog, data_units_read) == 32 && offsetof(NvmeHealthLog, power_on_hours) == 128);
static_assert(offsetof(NvmeHealthLog, warning_temp_minutes) == 192 && offsetof(NvmeHealthLog, temp_sensors) == 200);
static_assert(offsetof(NvmeHealthLog, thermal_counts) == 216 && offsetof(NvmeHealthLog, thermal_seconds) == 224);
