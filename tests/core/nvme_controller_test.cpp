// The report of an NVMe controller the program does not read: its line
// with the version it read, the line under it saying why, and no disk
// number taken. The controller answers reads only (core/nvme_registers.h).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "driver/drive_choice.h"
#include "capture.h"
#include "core/nvme_registers.h"
#include "driver/nvme_drives.h"
#include "report/drive_list.h"
#include "driver/options.h"
#include "messages/catalogue.h"
#include "platform/sim/sim_platform.h"
#include "sim/machine/machine.h"
#include "sim/config/machine_config.h"

namespace {

using namespace nvme_fixture;

std::string M(const Message& m) { return std::string(m.bytes, m.length); }

TEST(NvmeController, RefusedWithItsReasonUnderTheLineAndNoDiskNumber) {
  struct Case {
    const char* what;
    std::function<void(Registers&, PciFunction&)> change;
    const Message* version_line_end;  // the kind and version, or the kind alone
    const Message* reason;
  };
  static constexpr Message kVersion = MakeMessage(" 1.4");
  static constexpr Message kNothing = MakeMessage("");
  const Case cases[] = {
      {"left off by the BIOS",
       [](Registers& r, PciFunction& f) {
         r.values[0x14] = r.values[0x1C] = r.values[0x24] = r.values[0x28] = r.values[0x30] = 0;
         f.command = 0x0103;
       },
       &kVersion, &MsgNvmeNotStarted},
      {"fatal status", [](Registers& r, PciFunction&) { r.values[0x1C] = 3; }, &kVersion, &MsgNvmeFatal},
      {"bus mastering off", [](Registers&, PciFunction& f) { f.command = 0x0103; }, &kVersion, &MsgNvmeBusMasterOff},
      {"memory space off: no register read", [](Registers&, PciFunction& f) { f.command = 0x0105; }, &kNothing,
       &MsgNvmeMemoryOff},
      {"the queue unclear",
       [](Registers& r, PciFunction&) { r.values[0x24] = 0x00FF0001; },  // an SQ of 2 entries: slot 2 beyond
       &kVersion, &MsgNvmeQueueUnclear},
  };
  for (const Case& c : cases) {
    Machine machine(DefaultMachine());
    InstalledMachine installed(machine);
    Registers registers;
    machine.memory().MapDevice(kBar, 0x2000, &registers);
    BiosQueue(machine.memory().ram());
    PciFunction f = Function();
    c.change(registers, f);
    ResetOptions();
    uint8_t next_disk = 8;
    const std::string out = CaptureOutput([&] {
      Choice.Begin(kNoDiskNumber, false);  // every drive shown, whatever a run before chose
      ReportNvmeController(f, next_disk);
    });
    EXPECT_EQ(out, M(MsgControllerPci) + "00:02.0 1B36h:0010h" + M(MsgNvmeKind) + M(*c.version_line_end) +
                       M(MsgNotRead) + "\r\n" + M(*c.reason) + "\r\n")
        << c.what;
    EXPECT_EQ(next_disk, 8) << c.what;
    for (const std::string& line : SplitLines(out)) EXPECT_LE(line.size(), 79u) << line;
  }
}

}  // namespace
