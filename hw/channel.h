// An IDE channel of the PC as the program knows it: where its registers
// are, what put them there, and how it may be probed. A drive is a unit
// (0 master, 1 slave) on a channel.
//
// Where channels are found:
// - the legacy pair every PC-compatible decodes: the primary at
//   1F0h-1F7h/3F6h and the secondary at 170h-177h/376h, on the
//   motherboard's ISA logic or on a PCI IDE function in compatibility mode;
// - the ISA positions sound cards and multi-I/O cards use: the tertiary at
//   1E8h-1EFh/3EEh and the quaternary at 168h-16Fh/36Eh;
// - wherever the BARs of a PCI IDE function in native mode put them.
#pragma once
#include <stdint.h>

enum ChannelKind : uint8_t {
  kChannelPrimary,
  kChannelSecondary,
  kChannelTertiary,
  kChannelQuaternary,
  kChannelPciNative,
};

// Flags of a channel.
// The program may talk to it. A native channel whose function decodes no
// I/O space, or whose BAR holds no base, is listed without this flag.
inline constexpr uint8_t kChannelUsable = 0x01;
// Read status and alternate status before any write: both FFh means no
// controller, and the channel is left alone at once.
inline constexpr uint8_t kChannelProbeFirst = 0x02;
// A status of FFh after the reset means nothing drives the bus: the waits
// for the drives are skipped.
inline constexpr uint8_t kChannelFloatCheck = 0x04;
// Other ISA cards may decode these ports: the sector count and LBA low
// registers must read back what was written before anything else is.
inline constexpr uint8_t kChannelRegisterTest = 0x08;
// Every device-control write sets nIEN: no interrupt handler serves the
// channel's IRQ (or the PCI line it shares), so the drives must not raise it.
inline constexpr uint8_t kChannelNoInterrupts = 0x10;
// A PCI function serves the channel; `pci` says which.
inline constexpr uint8_t kChannelPci = 0x20;
// With kChannelFloatCheck: a floating bus still gets its drive selected and
// its registers read, without the waits, so that its drives get the lines a
// bus reading FFh always gave (error 255 before identification), at once.
inline constexpr uint8_t kChannelFloatReadAnyway = 0x40;

// Why a native channel's BARs are not obeyed: they put its registers where
// a write would reach something else, or lay them out as no IDE function
// decodes them. Such a channel is listed, and never read nor written.
enum ChannelRefusal : uint8_t {
  kRefusedNone,
  kRefusedCommandAlignment,  // the command block is not on a multiple of 8
  kRefusedControlAlignment,  // the control port is not 2 into a block of 4
  kRefusedControlInCommand,  // the control port lies in its own command block
  kRefusedSystemBoard,       // below 100h: DMA, interrupt and keyboard controllers, PIT, port 92h
  kRefusedPciConfiguration,  // 0CF8h-0CFFh: the configuration mechanism (and 0CF9h, reset)
  kRefusedFloppy,            // 3F0h-3F5h: the floppy disk controller
  kRefusedLegacyIde,         // the registers of one of the four fixed positions
  kRefusedListed,            // the registers of a native channel listed before
};
inline constexpr uint8_t kChannelRefusals = kRefusedListed;  // the reasons, kRefusedNone aside

// The PCI function behind a channel.
struct PciLocation {
  uint8_t bus;
  uint8_t device;
  uint8_t function;
  uint16_t vendor_id;
  uint16_t device_id;
  uint8_t channel;  // a native channel: 0 the function's primary, 1 its secondary
};

struct IdeChannel {
  uint16_t command_base;  // data register; the other task-file registers follow it
  uint16_t control;       // device control (write) / alternate status (read)
  ChannelKind kind;
  uint8_t flags;
  uint8_t first_disk;  // the number the master is reported under; the slave's follows
  PciLocation pci;     // with kChannelPci
  ChannelRefusal refusal;  // why it is not usable, when its BARs are the reason
};

inline constexpr uint8_t kUnitsPerChannel = 2;

// One drive position.
struct Drive {
  const IdeChannel* channel;
  uint8_t unit;  // 0 master, 1 slave
};

// The channel at one of the four fixed positions (primary to quaternary),
// usable, numbered from disk 2 * position, with no other flag.
IdeChannel FixedChannel(ChannelKind kind);
