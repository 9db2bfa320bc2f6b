// The SMART data and thresholds sectors decoded into plain values. Pure,
// like the identify decoder beside it: it reads two const sectors, prints
// nothing and keeps no state.
//
// Both sectors hold 30 entries of 12 bytes from byte 2. A data entry is the
// attribute's ID, two flag bytes, its current and worst values (normalised
// by the drive, higher is better), a 6-byte raw value, low byte first, and a
// reserved byte; a threshold entry is an ID and its threshold. Byte 362 of
// the data is the offline data collection status, byte 363 the self-test
// execution status. Each sector's 512 bytes sum to 0 modulo 256.
#pragma once
#include <stdint.h>

#include "hw/ata.h"

inline constexpr uint8_t kSmartAttributeSlots = 30;

// Where SMART stands according to identify words 82 and 85 (bit 0 each);
// words 0000h and FFFFh are not filled in.
enum class SmartAvailability : uint8_t {
  kNotSupported,  // word 82 bit 0 clear, or word 82 not filled in
  kDisabled,      // supported, but word 85 bit 0 clear or not filled in
  kEnabled,
};

SmartAvailability SmartAvailabilityOf(const IdentifyBlock& identify);

// The answer of RETURN STATUS, left in the cylinder registers.
enum class SmartVerdict : uint8_t {
  kPassed,    // 4Fh/C2h
  kExceeded,  // F4h/2Ch: a threshold is exceeded
  kUnknown,   // anything else
};

SmartVerdict SmartVerdictOf(uint8_t lba_mid, uint8_t lba_high);

// An attribute's standing against its threshold. A threshold of 0 is never
// crossed.
enum class AttributeState : uint8_t {
  kOk,
  kFailingNow,    // current value at or below the threshold
  kFailedBefore,  // only the worst value is
};

// Flag bit 0: a pre-failure attribute, whose value at its threshold says
// the drive is about to fail; clear for a life-span (old-age) attribute.
inline constexpr uint16_t kAttributePreFailure = 0x0001;

struct SmartAttribute {
  uint8_t id;
  uint16_t flags;
  uint8_t value;
  uint8_t worst;
  uint8_t threshold;  // the thresholds sector's entry of the same ID, 0 when none
  uint64_t raw;       // bytes 5-10 of the entry, a 48-bit number
  uint8_t raw_bytes[6];  // the same bytes, low byte first
  AttributeState state;
};

// The high nibble of byte 363.
enum SelfTestResult : uint8_t {
  kSelfTestCompleted = 0,  // or no test run yet
  kSelfTestAborted = 1,    // by the host
  kSelfTestInterrupted = 2,  // by a hard or soft reset
  kSelfTestFatal = 3,      // a fatal or unknown error kept it from completing
  kSelfTestFailedUnknown = 4,  // failed, the element not known
  kSelfTestFailedElectrical = 5,
  kSelfTestFailedServo = 6,  // servo or seek
  kSelfTestFailedRead = 7,
  kSelfTestFailedHandling = 8,  // damage from handling suspected
  kSelfTestInProgress = 15,  // the low nibble: tenths of the test left
};

struct DecodedSmart {
  // The entries with a non-zero ID, in the drive's order.
  uint8_t count;
  SmartAttribute attributes[kSmartAttributeSlots];
  uint8_t offline_status;   // byte 362
  uint8_t self_test;        // byte 363 as read
  uint8_t self_test_result; // its high nibble (SelfTestResult, or a reserved value)
  uint8_t self_test_left;   // in progress: percent of the test left (low nibble x 10)
  bool data_checksum_ok;
  bool thresholds_checksum_ok;
};

// Decodes the two sectors; never fails, whatever they hold.
void DecodeSmart(const IdentifyBlock& data, const IdentifyBlock& thresholds, DecodedSmart& smart);
