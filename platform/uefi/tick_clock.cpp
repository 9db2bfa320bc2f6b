/*
 * Measures the TSC's rate once, then turns latched readings of PIT channel 0 into a running count.
 * TickClockCalibrate has to come first: AdvancePit divides by tsc_hz, which is zero until then.
 * The readings share one position, each measured from the last.
 */
#include "tick_clock.h"

#include "firmware.h"
#include "pit_position.h"
#include "platform_ports.h"

namespace {

PitPosition position;
uint64_t tsc_hz;

uint64_t ReadTsc() {
  uint32_t low, high;
  asm volatile("rdtsc" : "=a"(low), "=d"(high));
  return static_cast<uint64_t>(high) << 32 | low;
}

uint32_t Dword(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}
uint64_t Qword(const uint8_t* at) { return Dword(at) | static_cast<uint64_t>(Dword(at + 4)) << 32; }

// The FADT ("FACP") through the ACPI 2.0 RSDP's XSDT, or nullptr.
const uint8_t* FindFadt() {
  const EFI_SYSTEM_TABLE* st = Uefi.system;
  for (UINTN i = 0; i < st->NumberOfTableEntries; ++i) {
    if (!SameGuid(st->ConfigurationTable[i].VendorGuid, kAcpi20TableGuid)) continue;
    const uint8_t* rsdp = static_cast<const uint8_t*>(st->ConfigurationTable[i].VendorTable);
    if (rsdp == nullptr || rsdp[15] < 2) continue;  // revision 2: the XSDT's address at 24
    const uint8_t* xsdt = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(Qword(rsdp + 24)));
    if (xsdt == nullptr) continue;
    const uint32_t length = Dword(xsdt + 4);
    // Entries are 8-byte addresses after the 36-byte header; a partial one at the end is left out.
    for (uint32_t at = 36; at + 8 <= length; at += 8) {
      const uint8_t* table = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(Qword(xsdt + at)));
      if (table != nullptr && table[0] == 'F' && table[1] == 'A' && table[2] == 'C' && table[3] == 'P') return table;
    }
  }
  return nullptr;
}

}  // namespace

void TickClockCalibrate() {
  const uint8_t* fadt = FindFadt();
  uint16_t pm_port = 0;
  uint32_t mask = 0xFFFFFF;
  // The furthest field read is the dword at 112, which ends at 116.
  if (fadt != nullptr && Dword(fadt + 4) >= 116) {
    pm_port = static_cast<uint16_t>(Dword(fadt + 76));            // PM_TMR_BLK
    if ((Dword(fadt + 112) & 0x100) != 0) mask = 0xFFFFFFFF;      // TMR_VAL_EXT: 32 bits
  }
  if (pm_port != 0) {
    constexpr uint32_t kPmHz = 3579545, kSpan = kPmHz / 20;  // 50 ms
    const uint32_t first = PortInDword(pm_port) & mask;
    const uint64_t start = ReadTsc();
    uint32_t moved;
    // The masked difference survives a wrap: from FFFFF0h to 000010h is 20h with a 24-bit timer.
    while ((moved = ((PortInDword(pm_port) & mask) - first) & mask) < kSpan) {
    }
    // Divides by the counts really passed, as the last poll may overshoot kSpan.
    tsc_hz = (ReadTsc() - start) * kPmHz / moved;
  } else {
    const uint64_t start = ReadTsc();
    Uefi.boot->Stall(50000);
    tsc_hz = (ReadTsc() - start) * 20;
  }
  if (tsc_hz == 0) tsc_hz = 1;
}

uint64_t TickClockPeriods() {
  PortOutByte(0x43, 0x00);  // latch channel 0
  const uint8_t low = PortInByte(0x40);
  const uint8_t high = PortInByte(0x40);
  // The channel counts down, so the negated count is the progress: FFFFh gives 1, and 0 stays 0.
  const uint16_t within = static_cast<uint16_t>(0u - static_cast<uint16_t>(high << 8 | low));
  return AdvancePit(position, within, ReadTsc(), tsc_hz);
}
