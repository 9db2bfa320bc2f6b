// drvscope-en / drvscope-fr on Linux: the program on a simulated PC.
//
//   drvscope-en [--machine FILE] [OPTIONS...]
//
// The options after the machine file are handed to the program as its DOS
// command tail. Without --machine the built-in default machine is used.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/program.h"
#include "platform/sim/console_sink.h"
#include "platform/sim/host_system.h"
#include "platform/sim/sim_platform.h"
#include "sim/machine.h"
#include "sim/machine_config.h"
#include "sim/machine_file.h"

namespace {

const char* program_name = "drvscope";

// Ctrl-C ends the program at once with code 255, as DOS does when it passes
// the break on; what the console still buffers is lost, as there.
void OnInterrupt(int) { _exit(255); }

void InstallBreakHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

[[noreturn]] void Usage(const std::string& problem) {
  std::fprintf(stderr, "%s: %s\nusage: %s [--machine FILE] [OPTIONS...]\n", program_name,
               problem.c_str(), program_name);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 0) {
    const std::string path = argv[0];
    const size_t slash = path.rfind('/');
    static std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    program_name = base.c_str();
  }
  int first = 1;
  MachineConfig config = DefaultMachine();
  if (argc > 1 && std::string(argv[1]) == "--machine") {
    if (argc < 3) Usage("--machine needs a file");
    // The whole machine is read and checked before the program starts, so a
    // bad file gives one message and no report at all.
    try {
      config = LoadMachineFile(argv[2]);
    } catch (const MachineFileError& e) {
      std::fprintf(stderr, "%s: %s\n", program_name, e.what());
      return 2;
    }
    first = 3;
  }
  const std::vector<std::string> args(argv + first, argv + argc);

  Machine machine(config);
  FdConsole console(STDOUT_FILENO);
  InstalledMachine installed_machine(machine);
  InstalledSystem installed_system(DosCommandTail::FromArgs(args), console, InstallBreakHandler);
  try {
    DrvscopeMain();
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
}
