// The no-harm guarantee, enforced on the simulated PC.
//
// The program may program PIT channel 0 and latch it, and on either IDE
// channel reset the drives, select one, send IDENTIFY DEVICE or IDENTIFY
// PACKET DEVICE, and read the drive's SMART data: SMART (B0h) with one of
// the three reads in the features register (D0h READ DATA, D1h READ
// THRESHOLDS, DAh RETURN STATUS) and the key 4Fh/C2h in the cylinder
// registers (sector count and number 00h). Every other SMART subcommand
// enables, disables, saves or starts a test, and is a violation. It sends no other command, writes no
// data register and touches no other port. Every port write the program
// makes on the simulated PC passes through CheckProgramWrite, so every test
// and fuzz run that executes program code is checked; a forbidden write
// ends the process at once with a message naming the port and the value.
#pragma once
#include <cstdint>

// May a drive be sent this command with these registers? The rule for a
// command however it travels: through the task-file ports or in a FIS.
bool IsPermittedAtaCommand(uint8_t command, uint8_t features, uint8_t lba_mid, uint8_t lba_high);

// Follows the program's writes to each IDE channel: the features and
// cylinder registers it has written since its last command or reset,
// which a SMART command needs.
class PortGuard {
 public:
  bool Permits(uint16_t port, uint8_t value) const;
  void Record(uint16_t port, uint8_t value);

 private:
  struct Latched {
    int16_t features = -1;  // -1: not written since the last command
    int16_t lba_mid = -1;
    int16_t lba_high = -1;
  };
  Latched latched_[2];
};

// Is this one of the writes the program is allowed to make, on a channel it
// has written nothing else to?
bool IsPermittedProgramWrite(uint16_t port, uint8_t value);

// Aborts the process with a message when the write is not permitted by the
// program's guard; records it when it is.
void CheckProgramWrite(uint16_t port, uint8_t value);
// Forgets what the program wrote before: a new machine is in place.
void ResetProgramGuard();
