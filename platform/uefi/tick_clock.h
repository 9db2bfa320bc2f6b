// The program's clock under UEFI: PIT channel 0 counted on by the TSC
// (pit_position.h). The TSC's rate is measured once at start against the
// ACPI power management timer (3.579545 MHz, its port from the FADT), or
// against the firmware's Stall where there is none.
#pragma once
#include <stdint.h>

void TickClockCalibrate();
// PIT periods since the first reading; a reading latches channel 0.
uint64_t TickClockPeriods();
