// The SMART lines of a drive's report, printed from the decoded record:
// the attributes line (their count and the last self-test), a checksum line
// when a sector's checksum is wrong, and the attribute table.
#pragma once
#include "report/smart_fields.h"

// `none_run`: the self-test log was read and holds no test, so a status
// of 0 means no self-test was ever run, not one that completed.
void PrintSmartAttributes(const DecodedSmart& smart, bool none_run = false);
// A self-test status byte in words: the result of its high nibble, or how
// much of the test is left.
void PrintSelfTestResult(uint8_t status);
// The name an ID is shown with: the catalogue's, or MsgUnknownAttribute.
Message AttributeNameOf(uint8_t id);
