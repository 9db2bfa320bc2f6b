// The one buffer every pass-through call moves its data through: 4096
// bytes on a 4096-byte boundary, which meets any IoAlign a protocol asks
// for (OVMF asks 8; the core's own buffers are aligned for their words
// only).
#pragma once
#include <stdint.h>

extern uint8_t PassThruBuffer[4096];
