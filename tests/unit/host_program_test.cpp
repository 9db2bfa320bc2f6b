// The Linux programs as a user meets them: their command lines, the files
// they refuse, the identify files they take, and standard output that fails.
// Each case runs the built drvscope-en or drvscope-fr.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "sim/ide/identify_block.h"
#include "sim/loader/machine_file.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;     // exit status, -1 if ended by a signal or killed
  int signal = 0;      // the signal that ended it
  std::string out, err;
  double seconds = 0;  // wall time
  long max_rss_kib = 0;
  // The test's own resident set when it forked: the child's peak counts
  // those pages too until it executes the program (ASan's quarantine makes
  // them many late in a share of cases).
  long inherited_rss_kib = 0;
};

// VmRSS of this process, in KiB.
long ResidentKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// Where the program's standard output goes.
enum class Stdout { kFile, kDevFull, kClosedPipe };

// Runs `binary args...` with SIGPIPE at its default (as a shell starts a
// program) and waits for it to end. A program that never ends (one that
// reads /dev/zero without a limit) is stopped by a budget of CPU time, not
// of wall time: a busy machine slows a run down but does not make it use
// more of the processor, so a correct refusal never reads as a failure.
constexpr rlim_t kCpuSecondsPerRun = 60;

Outcome RunProgramBinary(const fs::path& binary, const std::vector<std::string>& args, const fs::path& dir,
            Stdout where = Stdout::kFile) {
  const fs::path out = dir / "stdout", err = dir / "stderr";
  int pipe_fds[2] = {-1, -1};
  if (where == Stdout::kClosedPipe && pipe(pipe_fds) != 0) return {};
  const long inherited = ResidentKib();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    const struct rlimit cpu = {kCpuSecondsPerRun, kCpuSecondsPerRun};
    setrlimit(RLIMIT_CPU, &cpu);
    int o = -1;
    if (where == Stdout::kFile) o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (where == Stdout::kDevFull) o = open("/dev/full", O_WRONLY);
    if (where == Stdout::kClosedPipe) {
      close(pipe_fds[0]);  // the reader has gone before the first write
      o = pipe_fds[1];
    }
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  if (where == Stdout::kClosedPipe) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
  }
  Outcome o;
  int raw = 0;
  struct rusage usage {};
  while (wait4(pid, &raw, 0, &usage) < 0 && errno == EINTR) {
  }
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  o.max_rss_kib = usage.ru_maxrss;
  o.inherited_rss_kib = inherited;
  if (WIFEXITED(raw)) o.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) o.signal = WTERMSIG(raw);
  o.out = where == Stdout::kFile ? ReadWholeFile(out) : "";
  o.err = ReadWholeFile(err);
  return o;
}

class HostProgram : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    for (const char* lang : {"en", "fr"}) ASSERT_TRUE(fs::exists(LinuxProgram(lang))) << LinuxProgram(lang);
  }
};

// ---------------------------------------------------------------- refused

struct Refused {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the test's scratch directory
  const char* blamed;             // part of the one line on standard error
};

class HostProgramRefuses : public HostProgram, public ::testing::WithParamInterface<Refused> {
 protected:
  void SetUp() override {
    HostProgram::SetUp();
    Write("zero.json", R"({"master": {"identify": "/dev/zero"}})");
    Write("dir.json", R"({"master": {"identify": "."}})");
    Write("fifo.json", R"({"master": {"identify": "fifo"}})");
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    Write("big.hex", std::string(kMaxSectorFileBytes + 1, '0'));
    Write("big-identify.json", R"({"master": {"identify": "big.hex"}})");
    Write("big.json", "{" + std::string(kMaxMachineFileBytes, ' ') + "}");
    Write("twice.json", R"({"master": {"identify": "example.hex", "rpm": 5400, "rpm": 7200}})");
    Write("twice-top.json", R"({"slave": null, "controller": true, "slave": null})");
    Write("not.json", "master: example.hex\n");
  }
};

TEST_P(HostProgramRefuses, OneLineAndStatus2AtOnce) {
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args) {
    args.push_back(a.rfind("@/", 0) == 0 ? (dir_ / a.substr(2)).string() : a);
  }
  for (const char* lang : {"en", "fr"}) {
    SCOPED_TRACE(lang);
    const Outcome o = RunProgramBinary(LinuxProgram(lang), args, dir_);
    EXPECT_EQ(o.status, 2) << "signal " << o.signal;
    EXPECT_TRUE(o.out.empty()) << o.out;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_NE(o.err.find(GetParam().blamed), std::string::npos) << o.err;
    // A refused file costs at most its limit (1 MiB) in memory; the bound
    // leaves room for the sanitizers' own, while a file read without a
    // limit (/dev/zero) passes it well within the CPU time the run may take.
    EXPECT_LT(o.max_rss_kib - o.inherited_rss_kib, 256 * 1024);
    std::printf("[ figures  ] %-28s %s %6.3f s, %6ld KiB peak\n", GetParam().name, lang, o.seconds,
                o.max_rss_kib);
  }
}

INSTANTIATE_TEST_SUITE_P(
    BadFilesAndCommandLines, HostProgramRefuses,
    ::testing::Values(
        Refused{"MachineIsADirectory", {"--machine", "@/"}, "is a directory"},
        Refused{"MachineIsADevice", {"--machine", "/dev/zero"}, "/dev/zero: is a device"},
        Refused{"MachineIsAFifo", {"--machine", "@/fifo"}, "fifo: is a FIFO"},
        Refused{"MachineOverOneMiB", {"--machine", "@/big.json"}, "big.json: is larger than 1 MiB"},
        Refused{"IdentifyIsADevice", {"--machine", "@/zero.json"}, "/dev/zero: is a device"},
        Refused{"IdentifyIsADirectory", {"--machine", "@/dir.json"}, "is a directory"},
        Refused{"IdentifyIsAFifo", {"--machine", "@/fifo.json"}, "fifo: is a FIFO"},
        Refused{"IdentifyOver64KiB", {"--machine", "@/big-identify.json"}, "big.hex: is larger than 64 KiB"},
        Refused{"KeyGivenTwiceInADrive", {"--machine", "@/twice.json"}, "\"rpm\" is given twice"},
        Refused{"KeyGivenTwiceAtTheTop", {"/D1", "--machine", "@/twice-top.json"}, "\"slave\" is given twice"},
        Refused{"MachineMissing", {"/D0", "--machine", "@/nowhere.json"}, "nowhere.json: cannot open"},
        Refused{"UnknownOption", {"/D1", "--lang", "fr"}, "unknown option --lang"},
        Refused{"UnknownOptionWithValue", {"--frobnicate=1"}, "unknown option --frobnicate"},
        Refused{"MachineWithoutFile", {"/L", "--machine"}, "--machine needs a value"},
        Refused{"MachineEmpty", {"--machine="}, "--machine needs a file"},
        Refused{"MachineTwice", {"--machine", "a.json", "--machine", "b.json"}, "--machine is given twice"},
        Refused{"MachineNotJson", {"--machine", "@/not.json"},
                "not.json: not valid JSON at line 1, column 1: \"m\" where a value is due"},
        Refused{"OutputUnknown", {"--output", "tty"}, "--output: raw, screen or auto"},
        Refused{"OutputTwice", {"--output", "raw", "/D0", "--output=screen"}, "--output is given twice"},
        Refused{"HelpWithAValue", {"--help=all"}, "--help takes no value"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------- command line

TEST_F(HostProgram, OwnOptionsAnywhereBeforeTheDoubleDash) {
  const std::string machine = (MachinesDir() / "two-drives.json").string();
  const Outcome after = RunProgramBinary(LinuxProgram("en"), {"/D1", "--machine", machine, "--output", "raw"}, dir_);
  const Outcome before = RunProgramBinary(LinuxProgram("en"), {"--output=raw", "--machine=" + machine, "/D1"}, dir_);
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.out, before.out);
  EXPECT_NE(after.out.find("EXAMPLE DRIVE 2100B"), std::string::npos) << "the machine file was used";
  EXPECT_EQ(after.out.find("Physical disk 0"), std::string::npos);
  // A path holding /H is the machine file's, not a help request.
  fs::create_directories(dir_ / "Home");
  fs::copy(MachinesDir() / "two-drives.json", dir_ / "Home" / "m.json");
  fs::copy(MachinesDir() / "example.hex", dir_ / "Home" / "example.hex");
  fs::copy(MachinesDir() / "second.hex", dir_ / "Home" / "second.hex");
  const Outcome home = RunProgramBinary(LinuxProgram("en"), {"/D1", "--machine", (dir_ / "Home" / "m.json").string()}, dir_);
  EXPECT_EQ(home.out, after.out);
}

TEST_F(HostProgram, AfterTheDoubleDashEverythingIsTheDosTail) {
  // "--machine" after "--" reaches the program, which ignores stray text.
  const Outcome o = RunProgramBinary(LinuxProgram("en"), {"--", "/D1", "--machine", "x.json"}, dir_);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("Physical disk 1 : not found"), std::string::npos) << o.out;
}

TEST_F(HostProgram, HelpIsTheHostsAndPointsToTheDosHelp) {
  for (const char* lang : {"en", "fr"}) {
    const Outcome o = RunProgramBinary(LinuxProgram(lang), {"/D1", "--help"}, dir_);
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(o.err.empty()) << o.err;
    EXPECT_EQ(o.out.rfind(std::string("usage: drvscope-") + lang + " [--machine FILE]", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("--output raw"), std::string::npos);
    EXPECT_NE(o.out.find(std::string("drvscope-") + lang + " /?"), std::string::npos);
    // Read on an 80-column terminal: no line may wrap there.
    std::istringstream help(o.out);
    for (std::string line; std::getline(help, line);) EXPECT_LE(line.size(), 79u) << line;
    // /? is still the program's own help.
    const Outcome dos = RunProgramBinary(LinuxProgram(lang), {"/?"}, dir_);
    EXPECT_EQ(dos.status, 0);
    EXPECT_NE(dos.out.find("DRVSCOPE [/D"), std::string::npos) << dos.out;
  }
}

// --------------------------------------------------------- output fails

// The failed-write rules: the English build runs on silently, the French
// one prints its runtime-error line (lost here) and ends; both exit with
// the error number (never 0 nor 255).
TEST_F(HostProgram, FullDeviceAndClosedPipeAreFailedWrites) {
  const std::string machine = (MachinesDir() / "two-drives.json").string();
  const struct {
    const char* name;
    Stdout where;
    int error;
  } cases[] = {{"/dev/full", Stdout::kDevFull, ENOSPC}, {"closed pipe", Stdout::kClosedPipe, EPIPE}};
  for (const auto& c : cases) {
    for (const char* lang : {"en", "fr"}) {
      SCOPED_TRACE(std::string(c.name) + " " + lang);
      const Outcome o = RunProgramBinary(LinuxProgram(lang), {"--machine", machine}, dir_, c.where);
      EXPECT_EQ(o.signal, 0) << "ended by a signal";
      EXPECT_EQ(o.status, c.error);
      EXPECT_TRUE(o.err.empty()) << o.err;
    }
  }
}

// ------------------------------------------------------- identify files

// The example drive's block as the machine file of the test names it.
DriveSector ExampleBlock() { return LoadSectorFile(MachinesDir() / "example.hex"); }

// Every line with its trailing blanks cut off, as an editor or a copy from
// the screen saves it.
std::string TrimmedLines(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const bool cr = !line.empty() && line.back() == '\r';
    if (cr) line.pop_back();
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + (cr ? "\r\n" : "\n");
  }
  return out;
}

TEST_F(HostProgram, ListingOfEitherLanguageLoadsBackAsTheSameBlock) {
  // The second block's bytes 64-79 are all blanks: trimmed, that line loses
  // its whole characters column and the blank after its last pair.
  Write("blank-line.json", R"({"master": {"identify": ")" +
                               (MachinesDir() / "model-blank-tail.hex").string() + R"(", "rpm": 5400}})");
  const struct {
    const char* name;
    std::string (*saved)(const std::string& listing);
  } forms[] = {
      {"as DOS saved it (CR LF)", [](const std::string& l) { return l; }},
      {"with Linux line ends",
       [](const std::string& l) {
         std::string lf = l;
         lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
         return lf;
       }},
      {"with trailing blanks trimmed", [](const std::string& l) { return TrimmedLines(l); }},
      {"ending with DOS's end-of-file byte", [](const std::string& l) { return l + "\x1A"; }},
      {"beginning with a UTF-8 byte-order mark", [](const std::string& l) { return "\xEF\xBB\xBF" + l; }},
  };
  const std::string machines[] = {(MachinesDir() / "default.json").string(),
                                  (dir_ / "blank-line.json").string()};
  for (const std::string& machine : machines) {
    const DriveSector block = LoadMachineFile(machine).master->identify;
    for (const char* lang : {"en", "fr"}) {
      SCOPED_TRACE(machine + " " + lang);
      const Outcome listing = RunProgramBinary(LinuxProgram(lang), {"--machine", machine, "/D0", "/L512"}, dir_);
      ASSERT_EQ(listing.status, 0) << listing.err;
      ASSERT_NE(listing.out.find("\r\n01F0:  "), std::string::npos);
      for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        EXPECT_EQ(LoadSectorFile(Write("saved.txt", form.saved(listing.out))), block);
      }
      // And the program run on it says what it said of the block.
      Write("crlf.txt", listing.out);
      Write("replay.json", R"({"master": {"identify": "crlf.txt", "rpm": 5400}})");
      const Outcome replay = RunProgramBinary(LinuxProgram(lang), {"--machine", (dir_ / "replay.json").string(), "/D0"}, dir_);
      const Outcome original = RunProgramBinary(LinuxProgram(lang), {"--machine", machine, "/D0"}, dir_);
      EXPECT_EQ(replay.status, 0) << replay.err;
      EXPECT_EQ(replay.out, original.out);
    }
  }
}

TEST_F(HostProgram, ListingsThatAreNotOneWholeBlockAreRefused) {
  const std::string two_drives = (MachinesDir() / "two-drives.json").string();
  const std::string qemu = (MachinesDir() / "qemu-harddisk.json").string();
  // The QEMU hard disk's line of offset 0, as the program writes it.
  const std::string line0 = "0000:  40 00 FF 3F 00 00 10 00 00 7E 00 02 3F 00 00 00    @..?.....~..?...";
  const std::string zeros = ":  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00    ................\r\n";
  const struct {
    const char* name;
    std::string machine;
    std::vector<std::string> args;
    std::string damaged, as;  // the first `damaged` of the listing is replaced by `as`
    const char* problem;
  } cases[] = {
      {"both drives", two_drives, {"/L512"}, "", "", "listings of two drives"},
      {"128 bytes", two_drives, {"/D0", "/L"}, "", "", "listing of 128 bytes; the whole block needs /L512"},
      // Line 6: the banner's two lines, an empty line, the heading and another.
      {"a pair inserted", qemu, {"/D0", "/L512"}, line0,
       "0000:  40 41 00 FF 3F 00 00 10 00 00 7E 00 02 3F 00 00 00    @..?.....~..?...",
       "line 6, column 56: \"0\" where the three-blank gap is due"},
      {"a 17th pair over the gap", qemu, {"/D0", "/L512"}, "00 00    @", "00 00 41 @",
       "line 6, column 56: \"4\" where the three-blank gap is due"},
      {"characters that are not the bytes", qemu, {"/D0", "/L512"}, "    @..?", "    A..?",
       "line 6, column 59: \"A\" where \"@\" (byte 40h) is due"},
      {"a bad byte", qemu, {"/D0", "/L512"}, "0000:  40 00", "0000:  4G 00",
       "line 6, column 8: \"4G\" where two uppercase hexadecimal digits are due"},
      {"lowercase hexadecimal", qemu, {"/D0", "/L512"}, "0000:  40 00 FF 3F", "0000:  40 00 FF 3f",
       "line 6, column 17: \"3f\" where two uppercase hexadecimal digits are due"},
      {"a tab for the blanks", qemu, {"/D0", "/L512"}, "0010:  ", "0010:\t",
       "line 7, column 6: a tab where a blank is due"},
      {"text after the characters", qemu, {"/D0", "/L512"}, "~..?...\r\n", "~..?... x\r\n",
       "line 6, column 75: a blank after the characters column"},
      {"a line cut short", qemu, {"/D0", "/L512"}, "~..?...\r\n", "~..?\r\n",
       "line 6, column 72: the end of the line where \".\" (byte 00h) is due"},
      {"a line of offset 0200", qemu, {"/D0", "/L512"}, "\r\n01F0:  ", "\r\n0200:  ",
       "line 37: offset 0200 where 01F0 is due"},
      {"a 33rd line", qemu, {"/D0", "/L512"}, "01F0" + zeros, "01F0" + zeros + "0200" + zeros,
       "line 38: offset 0200 after the last line of the block (01F0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"--machine", c.machine};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string listing = RunProgramBinary(LinuxProgram("en"), args, dir_).out;
    if (!c.damaged.empty()) {
      const size_t at = listing.find(c.damaged);
      ASSERT_NE(at, std::string::npos) << "not in the listing: " << c.damaged;
      listing.replace(at, c.damaged.size(), c.as);
    }
    try {
      LoadSectorFile(Write("listing.txt", listing));
      ADD_FAILURE() << "accepted";
    } catch (const MachineFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
    }
  }
}

// `hdparm --Istdout /dev/sda` prints an empty line, the device and a colon,
// then the 256 words, eight to a line.
TEST_F(HostProgram, HdparmCaptureWithItsHeaderLoads) {
  const std::string words = ReadWholeFile(MachinesDir() / "example.hex");
  const struct {
    const char* name;
    std::string text;
  } captures[] = {
      {"as hdparm writes it", "\n/dev/sda:\n" + words},
      {"with DOS line ends", "\r\n/dev/hdb:\r\n\r\n" + words},
      {"ending with DOS's end-of-file byte", "\n/dev/sda:\n" + words + "\x1A"},
      {"beginning with a UTF-8 byte-order mark", "\xEF\xBB\xBF\n/dev/sda:\n" + words},
  };
  for (const auto& c : captures) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadSectorFile(Write("capture.txt", c.text)), ExampleBlock());
  }
  // A header after the words is no header.
  EXPECT_THROW(LoadSectorFile(Write("late.txt", words + "/dev/sda:\n")), MachineFileError);
}

}  // namespace
