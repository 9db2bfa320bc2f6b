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
#include "sim/machine.h"

// The machine in use, nullptr when none is installed.
Machine* CurrentMachine();

class InstalledMachine {
 public:
  explicit InstalledMachine(Machine& machine);
  ~InstalledMachine();
  InstalledMachine(const InstalledMachine&) = delete;
  InstalledMachine& operator=(const InstalledMachine&) = delete;

 private:
  Machine* previous_;
};
