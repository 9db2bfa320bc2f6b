// The index pulse: bit 1 (IDX) of the ATA status register is set once per
// revolution while the index mark passes the head.
#pragma once
#include <stdint.h>

// Reads the status register at status_port until its index bit reads set
// (set = true) or clear (set = false), at most 65536 times: the 16-bit
// budget runs from 0 round to 0. True when a read showed that level, also
// when it was the last one the budget allowed.
bool WaitIndexLevel(uint16_t status_port, bool set);
