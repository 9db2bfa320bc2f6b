// The firmware's "interrupts off" is its task priority level: at
// TPL_HIGH_LEVEL no event notification and no driver's timer callback runs
// (its NVMe driver's completion polling, its AHCI driver's), so a borrowed
// port or queue is the program's alone until the level is restored. CLI
// alone would not do: the firmware may lower the level and enable
// interrupts again inside any boot service.
#include "firmware.h"
#include "hw/platform.h"

uint16_t InterruptsDisable() { return static_cast<uint16_t>(Uefi.boot->RaiseTPL(kTplHighLevel)); }

void InterruptsRestore(uint16_t previous) { Uefi.boot->RestoreTPL(previous); }
