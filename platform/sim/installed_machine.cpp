// The machine the program's hardware operations go to, installed for a
// scope (sim_platform.h). Apart from the operations themselves, so that
// the port guard can ask for it in a program that brings its own.
#include "platform/sim/sim_platform.h"

#include "platform/sim/port_guard.h"

namespace {
Machine* current_machine = nullptr;
}  // namespace

Machine* CurrentMachine() { return current_machine; }

InstalledMachine::InstalledMachine(Machine& machine) : previous_(current_machine) {
  current_machine = &machine;
  ResetProgramGuard();
}

InstalledMachine::~InstalledMachine() { current_machine = previous_; }
