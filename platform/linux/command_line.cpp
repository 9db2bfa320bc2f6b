#include "platform/linux/command_line.h"

#include <unistd.h>

HostCommandLine ParseHostCommandLine(const std::vector<std::string>& args) {
  HostCommandLine line;
  bool output_given = false;
  for (size_t i = 0; i < args.size() && line.problem.empty(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      line.dos_args.insert(line.dos_args.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    }
    // DOS options begin with "/" or, in the English build, "-"; "--" is the host's.
    if (arg.rfind("--", 0) != 0) {
      line.dos_args.push_back(arg);
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (name == "--help") {
      if (equals != std::string::npos) line.problem = "--help takes no value";
      line.help = true;
      continue;
    }
    if (name != "--machine" && name != "--output") {
      line.problem = "unknown option " + name;
      break;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      line.problem = name + " needs a value";
      break;
    }
    if (name == "--machine") {
      if (line.machine_file) line.problem = "--machine is given twice";
      if (value.empty()) line.problem = "--machine needs a file";
      line.machine_file = value;
    } else if (output_given) {
      line.problem = "--output is given twice";
    } else if (value == "raw") {
      line.output = OutputChoice::kRaw;
    } else if (value == "screen") {
      line.output = OutputChoice::kScreen;
    } else if (value == "auto") {
      line.output = OutputChoice::kAuto;
    } else {
      line.problem = "--output: raw, screen or auto, not \"" + value + "\"";
    }
    output_given = output_given || name == "--output";
  }
  return line;
}

std::string HostUsage(const std::string& program) {
  return "usage: " + program + " [--machine FILE] [--output raw|screen|auto] [--] [OPTION...]\n"
         "\n"
         "Runs DRVSCOPE on a simulated PC. OPTION... is the program's DOS command\n"
         "tail (/D0, /L512, /I, ...); the options below are the host's, wherever\n"
         "they stand before a \"--\".\n"
         "\n"
         "  --machine FILE    the simulated PC, a JSON machine file\n"
         "                    (docs/simulated-pc.md); default: one 1024/16/63 drive\n"
         "                    at 5400 rpm as master\n"
         "  --output raw      standard output gets exactly the program's bytes (code\n"
         "                    page 437, CR LF, backspaces)\n"
         "  --output screen   standard output shows them as a DOS screen does, in UTF-8\n"
         "  --output auto     screen on a terminal, raw otherwise (the default)\n"
         "  --help            this text\n"
         "\n"
         "The program's own options: " + program + " /?\n";
}

OutputView ChooseOutputView(OutputChoice choice, int fd) {
  switch (choice) {
    case OutputChoice::kRaw:
      return OutputView::kRaw;
    case OutputChoice::kScreen:
      return OutputView::kScreen;
    case OutputChoice::kAuto:
      break;
  }
  return isatty(fd) ? OutputView::kScreen : OutputView::kRaw;
}
