// The drive's SMART, read and nothing else. SMART (B0h) takes its
// subcommand in the features register and the key 4Fh/C2h in the cylinder
// registers; of its subcommands only three leave the drive as it was, and
// they are the only ones sent:
// - D0h READ DATA: 512 bytes, the attributes and the self-test status;
// - D1h READ THRESHOLDS: 512 bytes, each attribute's threshold;
// - DAh RETURN STATUS: no data, the drive's verdict left in the cylinder
//   registers (4Fh/C2h passed, F4h/2Ch a threshold exceeded);
// - D5h READ LOG: one 512-byte sector of the log whose address is in the
//   sector number, here the summary error log (01h) and the self-test log
//   (06h).
// The program never enables SMART, never saves the attributes and never
// starts a test (D2h, D3h, D4h, D6h, D8h, D9h): whether SMART is on is the
// drive's own setting, shown in identify word 85.
#pragma once
#include <stdint.h>

#include "hw/drive_link.h"

inline constexpr uint8_t kAtaCmdSmart = 0xB0;
inline constexpr uint8_t kAtaSmartReadData = 0xD0;
inline constexpr uint8_t kAtaSmartReadThresholds = 0xD1;
inline constexpr uint8_t kAtaSmartReturnStatus = 0xDA;
inline constexpr uint8_t kAtaSmartReadLog = 0xD5;
inline constexpr uint8_t kAtaLogSummaryError = 0x01;
inline constexpr uint8_t kAtaLogSelfTest = 0x06;
inline constexpr uint8_t kAtaSmartKeyMid = 0x4F;
inline constexpr uint8_t kAtaSmartKeyHigh = 0xC2;

// One of the three reads on the drive of the link (on a channel, the drive
// selected last: its identify command was the last one sent): READ DATA
// and READ THRESHOLDS fill `sector`; RETURN STATUS leaves it as it is.
CommandResult ReadSmart(const DriveLink& link, uint8_t subcommand, IdentifyBlock& sector);
// READ LOG of one sector of the log at `address` into `sector`.
CommandResult ReadSmartLog(const DriveLink& link, uint8_t address, IdentifyBlock& sector);
