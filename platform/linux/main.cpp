// drvscope-en / drvscope-fr on Linux: the program on a simulated PC.
//
//   drvscope-en [--machine FILE] [--output raw|screen|auto] [--] [OPTION...]
//
// The host's own options are recognised anywhere before a "--"; every other
// argument, and every one after "--", goes into the DOS command tail.
// Without --machine the built-in default machine is used.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/program.h"
#include "platform/linux/command_line.h"
#include "platform/sim/console_sink.h"
#include "platform/sim/host_system.h"
#include "platform/sim/sim_platform.h"
#include "sim/config/machine_config.h"
#include "sim/loader/machine_file.h"
#include "sim/machine/machine.h"

namespace {

// Ctrl-C ends the program at once with code 255, as DOS does when it passes
// the break on; what the console still buffers is lost, as there.
void OnInterrupt(int) { _exit(255); }

// For the tests that send Ctrl-C: with DRVSCOPE_BREAK_READY_FD set to an
// open socket, the program writes one byte on it once the handler is in
// place, then waits for a byte back (or the other end's close) before it
// goes on. A test can so send the interrupt at a moment it knows, however
// busy the machine, instead of after a delay it hopes is long enough.
void ReportBreakHandlerReady() {
  const char* text = std::getenv("DRVSCOPE_BREAK_READY_FD");
  if (text == nullptr) return;
  char* end = nullptr;
  const long fd = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || fd < 0 || fd > 1023) return;
  char byte = 'R';
  if (write(static_cast<int>(fd), &byte, 1) == 1) {
    // Interrupted by the signal, if it comes: the handler ends the program.
    while (read(static_cast<int>(fd), &byte, 1) < 0 && errno == EINTR) {
    }
  }
  close(static_cast<int>(fd));
}

void InstallBreakHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  ReportBreakHandlerReady();
}

std::string BaseName(const char* path) {
  const std::string p = path != nullptr ? path : "drvscope";
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = BaseName(argc > 0 ? argv[0] : nullptr);
  const HostCommandLine line = ParseHostCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!line.problem.empty()) {
    std::fprintf(stderr, "%s: %s (see %s --help)\n", program.c_str(), line.problem.c_str(),
                 program.c_str());
    return 2;
  }
  if (line.help) {
    std::fputs(HostUsage(program).c_str(), stdout);
    return 0;
  }
  MachineConfig config = DefaultMachine();
  if (line.machine_file) {
    // The whole machine is read and checked before the program starts, so a
    // bad file gives one message and no report at all.
    try {
      config = LoadMachineFile(*line.machine_file);
    } catch (const MachineFileError& e) {
      std::fprintf(stderr, "%s: %s\n", program.c_str(), e.what());
      return 2;
    }
  }
  // A reader that has gone away makes write(2) fail with EPIPE, a failed
  // write like any other, instead of killing the program.
  signal(SIGPIPE, SIG_IGN);

  Machine machine(config);
  FdConsole console(STDOUT_FILENO, ChooseOutputView(line.output, STDOUT_FILENO));
  InstalledMachine installed_machine(machine);
  InstalledSystem installed_system(DosCommandTail::FromArgs(line.dos_args), console,
                                   InstallBreakHandler);
  int code = 0;
  try {
    DrvscopeMain();
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  // The simulated PC's check that the program put back what it borrowed.
  const std::vector<std::string> changed = machine.NotAsFound();
  for (const std::string& what : changed) {
    std::fprintf(stderr, "drvscope: the program left the machine changed: %s\n", what.c_str());
  }
  if (!changed.empty()) std::abort();
  return code;
}
