// SATA drives behind an AHCI controller (PCI class 01h/06h, prog-if 01h),
// reached through the controller's own command engine.
//
// The BIOS leaves every port it uses running on a command list of its own,
// and DOS keeps reading its disks through the BIOS afterwards. So a port is
// only borrowed: its engine stopped, pointed at the program's command list,
// FIS area and command table, one command issued from slot 0, then every
// register put back and the engine started again as it was. The controller
// itself is never reset or enabled, no port is reset (PxSCTL) or spun up
// (PxCMD.SUD), and a port the BIOS is using is left alone.
//
// Registers are memory-mapped at ABAR (BAR5) and take aligned dword
// accesses only (hw/physical_memory.h).
#pragma once
#include <stdint.h>

#include "hw/ata.h"
#include "hw/pci.h"
#include "hw/physical_memory.h"

inline constexpr uint8_t kPciProgIfAhci = 0x01;  // of class 01h, subclass 06h

inline bool IsAhciFunction(const PciFunction& f) {
  return f.class_code == kPciClassMassStorage && f.subclass == kPciSubclassSata &&
         f.prog_if == kPciProgIfAhci;
}

// Why a controller's ports cannot be read, checked before any write.
enum AhciRefusal : uint8_t {
  kAhciUsable,
  kAhciNoMemoryBar,     // BAR5 is not a memory BAR, or is zero
  kAhciMemoryDisabled,  // command register: memory space or bus mastering off
  kAhciNotInAhciMode,   // GHC.AE clear: the program never sets it
  kAhciVirtual8086,     // under a memory manager (hw/physical_memory.h)
  kAhciA20Stuck,        // A20 off and would not turn on
};

struct AhciHost {
  uint32_t abar;
  uint32_t ports_implemented;  // PI
  uint32_t version;            // VS: 00010000h = 1.0, 00010301h = 1.3.1
};

// Checks the conditions; on kAhciUsable memory access is on (A20 turned
// on if it was off) and AhciClose must follow.
AhciRefusal AhciOpen(const PciFunction& function, AhciHost& host);
void AhciClose();

enum AhciPortKind : uint8_t {
  kAhciPortEmpty,       // no device, or the link is not up and active
  kAhciPortInUse,       // the BIOS has a command outstanding: not touched
  kAhciPortDisk,        // an ATA device
  kAhciPortPacket,      // an ATAPI (packet) device
  kAhciPortMultiplier,  // a port multiplier: listed, not read
  kAhciPortBridge,      // an enclosure management bridge: listed, not read
  kAhciPortUnknown,     // another signature: not read
};

struct AhciPortState {
  AhciPortKind kind;
  uint8_t link_generation;  // PxSSTS.SPD: 1 = 1.5, 2 = 3.0, 3 = 6.0 Gb/s
};

// Reads the port's status and signature; writes nothing.
AhciPortState AhciProbePort(const AhciHost& host, uint8_t port);

// One port of an AHCI controller: the transport of a SATA drive.
struct SataPort {
  uint32_t abar;
  uint8_t number;
};

// The data-in command path over a SATA port: the task file goes out as a
// Register H2D FIS, up to 512 bytes come back into `block` by DMA. The
// port is borrowed and put back on every path; no system call is made
// meanwhile. Outcomes: kIdentified, kErrorDuring (the device ended the
// command with ERR: status and error from PxTFD, LBA mid and high from its
// Device-to-Host FIS), kPortBusy, kNoAnswer, kControllerError.
CommandResult SendDataInCommand(const SataPort& port, const TaskFile& task, IdentifyBlock& block);
// The same for a command without data (SMART RETURN STATUS, which answers
// in LBA mid and high).
CommandResult SendNoDataCommand(const SataPort& port, const TaskFile& task);
// The address the last command's Device-to-Host register FIS carried, read
// from the program's own FIS area after the port was put back, into
// `address` low byte first: bits 0-23 in LBA low, mid and high, then bits
// 24-27 in the device register, or with `ext` bits 24-47 in the FIS's three
// high LBA bytes.
void SataAnswerAddress(bool ext, uint8_t address[6]);
