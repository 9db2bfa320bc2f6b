// PCI configuration space, read through configuration mechanism #1: the
// address of a dword goes to the address register at 0CF8h, the dword
// comes back from the data register at 0CFCh.
//
//   address = 80000000h | bus << 16 | device << 11 | function << 8 | register
//
// The program only reads configuration space. It never writes 0CFCh: a
// write there changes a device's registers (sizing a BAR, for one, writes
// it). Each address/data pair runs with interrupts off, so that no
// handler's own configuration access comes between them, and the address
// register is put back as it was found.
#pragma once
#include <stdint.h>

inline constexpr uint16_t kPortPciAddress = 0x0CF8;
inline constexpr uint16_t kPortPciData = 0x0CFC;
inline constexpr uint32_t kPciEnable = 0x80000000u;

// Registers of a type-0 configuration header, by their offset.
inline constexpr uint8_t kPciRegId = 0x00;       // vendor (15:0), device (31:16)
inline constexpr uint8_t kPciRegCommand = 0x04;  // command (15:0), status (31:16)
inline constexpr uint8_t kPciRegClass = 0x08;    // revision, prog-if, subclass, class
inline constexpr uint8_t kPciRegHeader = 0x0C;   // header type in bits 23:16
inline constexpr uint8_t kPciRegBar0 = 0x10;     // six BARs, 10h to 24h

inline constexpr uint16_t kPciNoVendor = 0xFFFF;       // nothing in the slot
inline constexpr uint8_t kPciMultiFunction = 0x80;     // header type bit 7
inline constexpr uint16_t kPciCommandIo = 0x0001;      // I/O space decoded
inline constexpr uint32_t kPciBarIoMask = 0xFFFFFFFCu;  // an I/O BAR without its flag bits
inline constexpr uint8_t kPciDevices = 32;
inline constexpr uint8_t kPciFunctions = 8;
inline constexpr uint8_t kPciBars = 6;

inline constexpr uint8_t kPciClassMassStorage = 0x01;
inline constexpr uint8_t kPciSubclassIde = 0x01;
inline constexpr uint8_t kPciSubclassSata = 0x06;  // prog-if 01h: AHCI
// Programming interface of an IDE function: a channel in native mode
// takes its ports from the BARs, in compatibility mode it is the legacy one.
inline constexpr uint8_t kPciIdePrimaryNative = 0x01;
inline constexpr uint8_t kPciIdeSecondaryNative = 0x04;

// One function as the scan read it.
struct PciFunction {
  uint8_t bus;
  uint8_t device;    // 0-31
  uint8_t function;  // 0-7
  uint16_t vendor_id;
  uint16_t device_id;
  uint8_t class_code;
  uint8_t subclass;
  uint8_t prog_if;
  uint16_t command;
  uint32_t bars[kPciBars];
};

// The configuration dword at `reg` (rounded down to a multiple of 4).
uint32_t ReadPciConfig(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg);

// The mass-storage functions (class 01h) of the machine, in bus, device,
// function order; the others are not kept. At most kMaxStorageFunctions.
inline constexpr uint8_t kMaxStorageFunctions = 16;
struct StorageFunctions {
  PciFunction functions[kMaxStorageFunctions];
  uint8_t count;
  bool pci_present;  // a PCI BIOS with configuration mechanism #1 answered
};

// Asks the PCI BIOS whether mechanism #1 is there and which bus is the
// last, then reads every bus up to it: 32 devices each, functions 1-7 only
// of a device whose header says it has several.
void ScanStorageFunctions(StorageFunctions& found);
