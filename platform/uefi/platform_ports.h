// The machine operations of the UEFI program. The firmware runs it in long
// mode at privilege level 0, so the port instructions are DOS's
// (platform/common/x86_port_io.h), inline. The rest of hw/platform.h is
// out of line in this folder.
#pragma once
#include <stdint.h>

// Long mode: all of physical memory, a 64-bit BAR above 4 GiB included.
using PhysicalAddress = uint64_t;

#include "platform/common/x86_port_io.h"
#include "hw/port_poll_loop.h"
