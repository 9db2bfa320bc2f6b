// The machine as the program sees it. Every hardware access of the program
// goes through these operations; each back end (real-mode DOS, the
// simulated PC) provides them.
#pragma once
#include <stdint.h>

uint8_t PortInByte(uint16_t port);    // one 8-bit IN
uint16_t PortInWord(uint16_t port);   // one 16-bit IN (not two byte reads)
void PortOutByte(uint16_t port, uint8_t value);  // one 8-bit OUT
// Reads the byte port until its `bit` reads set (set = true) or clear
// (set = false), at most 65536 times: each read one 8-bit IN, with nothing
// but the bit test, the count and the branch between two of them. True
// when a read showed that level, also when it was the last the budget
// allowed. The back ends on real hardware run that loop inline
// (hw/port_poll_loop.h); the simulated PC gives what the loop would: the
// same reads, each counted and timed.
bool PortPollByteLevel(uint16_t port, uint8_t bit, bool set);
// One 32-bit IN / OUT (IN EAX,DX / OUT DX,EAX): the PCI configuration
// registers at 0CF8h and 0CFCh take whole dwords only. Two 16-bit accesses
// are not the same cycle, and a byte written to 0CF9h is the reset control
// register of many chipsets.
uint32_t PortInDword(uint16_t port);
void PortOutDword(uint16_t port, uint32_t value);
uint16_t BiosDataWord(uint16_t offset);  // a word of the BIOS data area, segment 0x0040

// What the PCI BIOS says of itself (INT 1Ah AX=B101h): the configuration
// mechanisms the chipset has (bit 0: mechanism #1) and the number of the
// last PCI bus. False when no PCI BIOS answers.
struct PciBiosAnswer {
  uint8_t mechanisms;
  uint8_t last_bus;
};
bool BiosPciPresent(PciBiosAnswer& answer);

// A BIOS hard disk's parameters as the enhanced disk drive services give
// them: INT 13h AH=41h (BX=55AAh) asks whether the BIOS has the extensions
// for disk `drive` (80h, 81h, ...), and when it answers BX=AA55h with the
// extended access functions (CX bit 0), AH=48h fills `buffer`, whose first
// word is set to its size before the call. False when either call fails;
// the buffer then holds nothing to believe. Only reads: no sector is read
// or written.
inline constexpr uint8_t kEddBufferBytes = 0x42;  // the EDD 3.0 parameter table
bool BiosDiskParameters(uint8_t drive, uint8_t buffer[kEddBufferBytes]);
// A BIOS hard disk without the extensions: INT 13h AH=08h (get drive
// parameters) gives the geometry the BIOS addresses it in; `sectors` is its
// cylinders times heads times sectors per track. False when the call fails.
// Only reads.
bool BiosDiskGeometrySectors(uint8_t drive, uint32_t& sectors);

// A time stamp in periods of the PIT input clock (838.09534452 ns), 48
// bits: tick high word, tick low word, periods within the tick (65536 to
// a tick, 18.2065 ticks a second). On a BIOS: the tick count at 0040:006Ch
// and PIT channel 0 latched (platform/common/bios_tick_stamp.cpp); where
// no BIOS counts ticks (UEFI), the back end's own clock in the same units.
// One reading, uncorrected: hw/timer.h corrects it for a tick the BIOS has
// not counted yet.
struct TickStamp {
  uint16_t tick_high;
  uint16_t tick_low;
  uint16_t within;
};
TickStamp ReadTickStamp();

// Processor interrupt flag, used only to keep the timer interrupt out of a
// stamp read (tick count low word, high word and PIT latch). Returns the
// previous state for InterruptsRestore.
uint16_t InterruptsDisable();
void InterruptsRestore(uint16_t previous);

// Each back end adds what it needs to these declarations in a header of its
// own, found on its build's include path: the real-mode program defines the
// operations inline there (platform/dos), the Linux programs out of line in
// their platform (platform/sim).
#include <platform_ports.h>
