// A firmware that boots fast starts the driver of its boot disk only: the
// other controllers have no driver, an AHCI port is never started and an
// NVMe controller stays disabled, as a BIOS that skipped them would leave
// them. Every driver onto every controller, recursively (the Shell's
// "connect -r"), makes the firmware set up each one as a full boot does,
// and gives every disk its Block I/O handle.
#pragma once

void ConnectEveryController();
