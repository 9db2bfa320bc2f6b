// The layouts of the SMART sectors the drive hands over, as the ATA command
// sets define them (ATA/ATAPI-7 and ACS: "Device SMART data structure",
// "Summary error log sector", "Self-test log data structure"); the
// attribute and threshold entries are the layout every drive uses for the
// vendor-specific bytes 2-361. Multi-byte fields are little-endian and read
// through common/little_endian.h at the offsets these layouts name.
#pragma once
#include <stddef.h>
#include <stdint.h>

// SMART READ DATA (D0h).
struct [[gnu::packed]] SmartAttributeSlot {
  uint8_t id;        // 0 for an empty slot
  uint16_t flags;    // bit 0 pre-failure
  uint8_t value;     // normalised, higher is better
  uint8_t worst;
  uint8_t raw[6];    // low byte first
  uint8_t reserved;
};
static_assert(sizeof(SmartAttributeSlot) == 12, "an attribute entry is 12 bytes");

struct [[gnu::packed]] SmartDataSector {
  uint16_t revision;
  SmartAttributeSlot attributes[30];
  uint8_t offline_status;     // 362
  uint8_t self_test_status;   // 363: result in bits 7-4, tenths left in 3-0
  uint16_t offline_seconds;   // 364
  uint8_t vendor1;            // 366
  uint8_t offline_capability; // 367
  uint16_t smart_capability;  // 368
  uint8_t error_logging;      // 370: bit 0, the drive logs errors
  uint8_t rest[140];          // 371: test times, reserved, vendor-specific
  uint8_t checksum;           // 511: the 512 bytes sum to 0
};
static_assert(sizeof(SmartDataSector) == 512, "a SMART data sector is one sector");

// SMART READ THRESHOLDS (D1h).
struct [[gnu::packed]] SmartThresholdSlot {
  uint8_t id;
  uint8_t threshold;
  uint8_t reserved[10];
};
static_assert(sizeof(SmartThresholdSlot) == 12, "a threshold entry is 12 bytes");

// SMART READ LOG (D5h) of log 01h, the summary error log: a ring of five
// error log data structures, each the last five commands before the error
// and the error itself.
struct [[gnu::packed]] SmartCommandData {
  uint8_t device_control, features, count, lba_low, lba_mid, lba_high, device, command;
  uint32_t timestamp_ms;  // since power-on
};
static_assert(sizeof(SmartCommandData) == 12, "a command data structure is 12 bytes");

struct [[gnu::packed]] SmartErrorData {
  uint8_t reserved, error, count, lba_low, lba_mid, lba_high, device, status;
  uint8_t extended[19];
  uint8_t state;
  uint16_t hour;  // the drive's power-on hours when it happened
};
static_assert(sizeof(SmartErrorData) == 30, "an error data structure is 30 bytes");

struct [[gnu::packed]] SmartErrorStructure {
  SmartCommandData commands[5];  // the fifth is the command that failed
  SmartErrorData error;
};
static_assert(sizeof(SmartErrorStructure) == 90, "an error log data structure is 90 bytes");

struct [[gnu::packed]] SmartErrorLog {
  uint8_t version;
  uint8_t index;  // the newest structure, 1 to 5; 0: none
  SmartErrorStructure structures[5];
  uint16_t error_count;  // 452
  uint8_t reserved[57];
  uint8_t checksum;
};
static_assert(sizeof(SmartErrorLog) == 512, "the summary error log is one sector");

// SMART READ LOG (D5h) of log 06h, the self-test log: a ring of 21
// descriptors.
struct [[gnu::packed]] SmartSelfTestDescriptor {
  uint8_t test;         // the LBA low the test was started with: its kind
  uint8_t status;       // as the data sector's self-test status
  uint16_t hour;        // power-on hours
  uint8_t checkpoint;
  uint32_t failing_lba;
  uint8_t vendor[15];
};
static_assert(sizeof(SmartSelfTestDescriptor) == 24, "a self-test descriptor is 24 bytes");
// The bytes of a descriptor the standard defines; the rest is the vendor's.
inline constexpr uint8_t kSelfTestDefinedBytes = offsetof(SmartSelfTestDescriptor, vendor);

struct [[gnu::packed]] SmartSelfTestLog {
  uint16_t revision;
  SmartSelfTestDescriptor descriptors[21];
  uint8_t vendor[2];
  uint8_t index;  // 508: the newest descriptor, 1 to 21; 0: none
  uint8_t reserved[2];
  uint8_t checksum;
};
static_assert(sizeof(SmartSelfTestLog) == 512, "the self-test log is one sector");
