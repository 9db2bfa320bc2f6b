// The drive's own SMART logs (/S), decoded into plain values and printed:
// the summary error log (address 01h) and the self-test log (06h). The
// decoders are pure, like the SMART data decoder: they read a const sector
// and keep nothing.
//
// Summary error log: byte 0 its version, byte 1 the index (1-5) of the
// newest of five error log data structures of 90 bytes from byte 2, bytes
// 452-453 the count of errors the drive has logged, byte 511 the checksum.
// A structure holds five command structures of 12 bytes (device control,
// features, count, LBA low, mid, high, device, command, a 4-byte time
// stamp), the last one the command that failed, then the error structure
// of 30 bytes (reserved, error, count, LBA low, mid, high, device, status,
// 19 bytes of the vendor's, state, and the power-on hour as a word).
//
// Self-test log: bytes 0-1 its revision, 21 descriptors of 24 bytes from
// byte 2 (the test's number as sent in LBA low, its status byte, the
// power-on hour as a word, a checkpoint, the first failing LBA as a dword,
// 15 bytes of the vendor's), byte 508 the index (1-21) of the newest, byte
// 511 the checksum.
#pragma once
#include <stdint.h>

#include "common/text.h"
#include "hw/ata.h"

// The newest entries shown of each log.
inline constexpr uint8_t kLogEntriesShown = 3;

struct ErrorLogEntry {
  uint16_t hour;    // the power-on hour it happened in
  uint8_t command;  // of the command that failed
  uint8_t features;
  uint8_t status;
  uint8_t error;
  uint32_t lba;     // 28 bits: the device register's head bits on top
};

struct DecodedErrorLog {
  bool checksum_ok;
  uint16_t error_count;  // every error the drive has logged
  uint8_t shown;         // entries below, newest first
  ErrorLogEntry entries[kLogEntriesShown];
};

struct SelfTestEntry {
  uint8_t test;    // 0 offline, 1 short, 2 extended, 3 conveyance, 4 selective; +80h captive
  uint8_t status;  // as byte 363 of the SMART data: the result in the high nibble
  uint16_t hour;
  uint32_t failing_lba;  // FFFFFFFFh or 0: none
};

struct DecodedSelfTestLog {
  bool checksum_ok;
  uint8_t count;  // descriptors that hold a test
  uint8_t shown;
  SelfTestEntry entries[kLogEntriesShown];
};

// Never fail, whatever the sector holds: an index out of range shows no
// entry, an empty structure is skipped.
void DecodeErrorLog(const IdentifyBlock& sector, DecodedErrorLog& log);
void DecodeSelfTestLog(const IdentifyBlock& sector, DecodedSelfTestLog& log);

// The lines of each log: its count, a checksum line when the sector's is
// wrong, then one line per entry shown.
void PrintErrorLog(const DecodedErrorLog& log);
void PrintSelfTestLog(const DecodedSelfTestLog& log);
// The one line of a log that is not there: the drive does not keep it, or
// refused to give it.
void PrintLogNotAvailable(const Message& label);
