// The SMART lines of a drive's report, printed from the decoded record:
// the attributes line (their count and the last self-test), a checksum line
// when a sector's checksum is wrong, and the attribute table.
#pragma once
#include "report/smart_fields.h"

void PrintSmartAttributes(const DecodedSmart& smart);
// The name an ID is shown with: the catalogue's, or MsgUnknownAttribute.
Message AttributeNameOf(uint8_t id);
