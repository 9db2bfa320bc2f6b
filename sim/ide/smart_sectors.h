// SMART as the simulated drive keeps it: what its identify data shows of
// it, and the two sectors its reads deliver, built from attribute lists.
//
// Each sector is 512 bytes, its 30 entries of 12 bytes from byte 2. A data
// entry: ID, flags (2 bytes), current value, worst value, raw value (6
// bytes, low byte first), one reserved byte. A threshold entry: ID,
// threshold, ten reserved bytes. Byte 511 makes the sum 0 modulo 256.
#pragma once
#include <cstdint>
#include <span>

#include "sim/config/machine_config.h"

struct SmartAttributeEntry {
  uint8_t id;
  uint8_t value;
  uint8_t worst;
  uint8_t threshold;
  uint64_t raw;         // the low 48 bits are kept
  uint16_t flags = 0x0003;  // pre-failure, updated online
};

// The entries in the given order, the offline status at byte 362, the
// self-test status at 363, and the checksum.
DriveSector BuildSmartData(std::span<const SmartAttributeEntry> attributes, uint8_t offline_status = 0x02,
                           uint8_t self_test = 0x00);
// The IDs and thresholds, in the given order, and the checksum.
DriveSector BuildSmartThresholds(std::span<const SmartAttributeEntry> attributes);

// Sets word 82 bit 0 (SMART supported) and word 85 bit 0 to `enabled`; when
// word 255 carries the integrity signature, its checksum is made right again.
void ShowSmartInIdentify(bool enabled, DriveSector& identify);

// Do words 82 and 85 say SMART supported and enabled? 0000h and FFFFh mean
// the word is not filled in.
bool IdentifySaysSmartEnabled(const DriveSector& identify);

// Puts the checksum in byte 511 (the high byte of word 255): the 512 bytes
// then sum to 0 modulo 256.
void SetSectorChecksum(DriveSector& sector);
