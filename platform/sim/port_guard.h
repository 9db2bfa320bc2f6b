// The no-harm guarantee, enforced on the simulated PC.
//
// The program may program PIT channel 0 and latch it; on the IDE channels
// it knows (the four ISA positions, and the native channels of the
// installed machine's PCI IDE functions that decode I/O) reset the drives,
// select one, send IDENTIFY DEVICE or IDENTIFY PACKET DEVICE, and read the
// drive's SMART: SMART (B0h) with one of the three reads in the features
// register (D0h READ DATA, D1h READ THRESHOLDS, DAh RETURN STATUS), the key
// 4Fh/C2h in the cylinder registers and 00h in the sector count and
// number, or READ LOG (D5h) of one sector (count 01h) of the summary error
// log (01h in the sector number) or the self-test log (06h), all written
// since the channel's last command or reset. Every other SMART subcommand
// enables, disables, saves or starts a test, and is a violation. It may
// read the drive's native maximum address (READ NATIVE MAX ADDRESS F8h, its
// EXT form 27h, with the LBA bit in the drive/head register, and the high
// bytes of the answer with HOB set in device control) and its configuration
// overlay (B1h with IDENTIFY, C2h, in the features register); never SET MAX
// (F9h, 37h) nor the overlay's RESTORE, FREEZE LOCK or SET. On the tertiary and quaternary positions, where other ISA
// cards may sit, it may write the register test's 55h to the sector count
// and AAh to LBA low; and it may write whole dwords to the PCI address
// register 0CF8h. It sends no other command, writes no data register,
// never writes the PCI data register 0CFCh, never writes a byte into
// 0CF8h-0CFFh and touches no other port. On the primary and secondary
// channels the device control values are those the program has always
// written (SRST set, then cleared, nIEN clear); on every other channel nIEN
// stays set in them.
//
// Every port write the program makes on the simulated PC passes through
// CheckProgramWrite or CheckProgramDwordWrite, so every test and fuzz run
// that executes program code is checked; a forbidden write ends the
// process at once with a message naming the port and the value.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// The registers a command is sent with.
struct AtaCommandRegisters {
  uint8_t command;
  uint8_t features;
  uint8_t sector_count;
  uint8_t lba_low;
  uint8_t lba_mid;
  uint8_t lba_high;
};

// May a drive be sent this command with these registers? The rule for a
// command however it travels: through the task-file ports or in a FIS.
bool IsPermittedAtaCommand(const AtaCommandRegisters& r);
// The same with the sector count and LBA low at 00h.
inline bool IsPermittedAtaCommand(uint8_t command, uint8_t features, uint8_t lba_mid, uint8_t lba_high) {
  return IsPermittedAtaCommand(AtaCommandRegisters{command, features, 0, 0, lba_mid, lba_high});
}

// Follows the program's writes to each IDE channel: the features and
// cylinder registers it has written since the channel's last command or
// reset, which a SMART command needs.
class PortGuard {
 public:
  bool Permits(uint16_t port, uint8_t value) const;
  void Record(uint16_t port, uint8_t value);

 private:
  struct Latched {
    int16_t features = -1;  // -1: not written since the last command
    int16_t sector_count = -1;
    int16_t lba_low = -1;
    int16_t lba_mid = -1;
    int16_t lba_high = -1;
  };
  struct Channel {
    uint16_t command_base;
    uint16_t control;
    bool legacy;         // primary or secondary: nIEN clear, no register test
    bool register_test;  // tertiary or quaternary
  };
  // The channels the program may write to, taken from the installed
  // machine once: the timer is latched millions of times in a long wait,
  // and each write is checked.
  const std::vector<Channel>& Channels() const;
  const Channel* ChannelOf(uint16_t port) const;

  std::map<uint16_t, Latched> latched_;  // by the channel's command block base
  mutable std::optional<std::vector<Channel>> channels_;
};

// Is this one of the byte writes the program is allowed to make, on a
// channel it has written nothing else to?
bool IsPermittedProgramWrite(uint16_t port, uint8_t value);
// And this dword write?
bool IsPermittedProgramDwordWrite(uint16_t port, uint32_t value);

// Abort the process with a message when the write is not permitted by the
// program's guard; a permitted byte write is recorded.
void CheckProgramWrite(uint16_t port, uint8_t value);
void CheckProgramDwordWrite(uint16_t port, uint32_t value);
// Forgets what the program wrote before: a new machine is in place.
void ResetProgramGuard();
