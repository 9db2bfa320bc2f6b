// The program's hardware operations (hw/platform.h) on a simulated PC.
//
// One machine is "current" at a time; every PortInByte, PortOutByte, ...
// goes to it. Tests that call core routines directly install a machine for
// a scope:
//
//   Machine machine(DefaultMachine());
//   InstalledMachine installed(machine);
//   ResetController(FixedChannel(kChannelPrimary));   // runs on `machine`
#pragma once
#include "sim/machine/machine.h"

// The machine in use, nullptr when none is installed.
Machine* CurrentMachine();

// A system service was called: the real-mode program's flat segment limit
// may be gone, and no AHCI port may be borrowed then (aborts if one is).
void SimSystemCall();

class InstalledMachine {
 public:
  explicit InstalledMachine(Machine& machine);
  ~InstalledMachine();
  InstalledMachine(const InstalledMachine&) = delete;
  InstalledMachine& operator=(const InstalledMachine&) = delete;

 private:
  Machine* previous_;
};
