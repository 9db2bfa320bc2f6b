// Lists what the firmware's ATA and NVMe pass-through protocols reach into
// the table of pass_thru_drives.h, once at start, after every controller is
// connected: each protocol's controller by its PCI I/O (segment, bus,
// device, function, class, BARs), each ATA device by port and port
// multiplier port.
#pragma once

void FindPassThruDrives();
