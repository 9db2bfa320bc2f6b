// The "nvme" object of a machine file: the sample machines, an Identify
// Controller listing read back, and every bad value refused with a message.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/listing_char.h"
#include "platform/sim/runner.h"
#include "scratch_dir.h"
#include "sim/loader/machine_file.h"
#include "sim/machine/machine.h"
#include "sim/nvme/nvme_identify.h"

namespace {

namespace fs = std::filesystem;

class SimNvmeMachineFile : public ScratchDirTest {
 protected:
  // A machine of one NVMe function at 00:02.0 with this "nvme" object.
  fs::path Machine(const std::string& nvme, const std::string& cls = "010802") {
    return Write("m.json",
                 R"({"pci": [{"address": "00:02.0", "vendor": "1b36", "device": "0010", "class": ")" + cls +
                     R"(", "nvme": )" + nvme + "}]}");
  }
  std::string ErrorOf(const std::string& nvme, const std::string& cls = "010802") {
    try {
      LoadMachineFile(Machine(nvme, cls));
    } catch (const MachineFileError& e) {
      return e.what();
    }
    return "";
  }
};

// The program's listing of `size` bytes, as a saved run holds it: a
// heading, then lines "0000:  HH HH ...   chars".
std::string Listing(const NvmeIdentifyBytes& bytes, size_t size) {
  std::string out = "DRVSCOPE\r\nNVMe namespace 1 (PCI 00:02.0 1B36h:0010h)\r\n\r\n";
  for (size_t line = 0; line < size / 16; ++line) {
    char text[32];
    std::snprintf(text, sizeof text, "%04zX:  ", 16 * line);
    out += text;
    for (size_t i = 0; i < 16; ++i) {
      std::snprintf(text, sizeof text, "%02X ", bytes[16 * line + i]);
      out += text;
    }
    out += "   ";
    for (size_t i = 0; i < 16; ++i) out += static_cast<char>(ListingChar(bytes[16 * line + i]));
    out += "\r\n";
  }
  return out;
}

TEST_F(SimNvmeMachineFile, SampleMachineWithAnIdeDiskAndAnNvmeDrive) {
  const MachineConfig m = LoadMachineFile(MachinesDir() / "nvme.json");
  ASSERT_EQ(m.nvme.size(), 1u);
  const NvmeConfig& n = m.nvme[0];
  EXPECT_EQ(n.bar0, 0xFEBFC000u);
  EXPECT_EQ(n.device, 2);
  EXPECT_EQ(n.vendor_id, 0x1B36);
  EXPECT_EQ(std::string(n.identify.begin() + 4, n.identify.begin() + 24), "NVME0001            ");
  EXPECT_EQ(NvmeNn(n.identify), 256u);
  ASSERT_EQ(n.namespaces.size(), 1u);
  EXPECT_EQ(n.namespaces[0].blocks, 2097152u);
  ASSERT_EQ(n.namespaces[0].lba_formats.size(), 2u);
  EXPECT_EQ(n.namespaces[0].lba_formats[1].data_size_log2, 12);
  EXPECT_EQ(n.namespaces[0].lba_formats[1].performance, 1);
  EXPECT_EQ(n.commands_done, 259u);
  EXPECT_EQ(n.health.power_on_hours, 3456u);
  EXPECT_TRUE(m.pci->empty());  // the function is the controller's, not a bare one
  ::Machine machine(m);
  const SimNvmeController::QueueState s = machine.nvme()[0]->State(machine.Now());
  EXPECT_EQ(s.sq_tail, 3);
  EXPECT_EQ(s.cq_head, 3);
}

TEST_F(SimNvmeMachineFile, SampleQ35WithAhciAndTwoNvmeDrives) {
  const MachineConfig m = LoadMachineFile(MachinesDir() / "q35-ahci-nvme.json");
  ASSERT_EQ(m.nvme.size(), 2u);
  ASSERT_TRUE(m.ahci.has_value());
  EXPECT_EQ(m.nvme[0].pcie_link, (std::pair<uint8_t, uint8_t>{3, 4}));
  EXPECT_EQ(m.nvme[0].asq, 0x7FFDD000u);
  EXPECT_FALSE(m.nvme[1].enabled);
  EXPECT_EQ(m.nvme[1].command, 0x0103);
  ::Machine machine(m);
  EXPECT_EQ(machine.pci()->ConfigDword(0, 4, 0, 0x04) & 0xFFFF, 0x0103u);
  EXPECT_EQ(machine.ReadPhysical(0xFEBF4000 + 0x14), 0u);  // CC of the one left off
  EXPECT_EQ(machine.ReadPhysical(0xFEBF8000 + 0x14), 0x00460001u);
}

// The program as it is today on both samples: whatever it reads of the
// NVMe functions, the guard lets it through and all ends as found.
TEST_F(SimNvmeMachineFile, TheProgramLeavesBothSamplesAsFound) {
  for (const char* name : {"nvme.json", "q35-ahci-nvme.json"}) {
    const RunResult r = RunProgram(LoadMachineFile(MachinesDir() / name), {"/A"});
    EXPECT_EQ(r.exit_code, 0) << name;
    EXPECT_TRUE(r.not_as_found.empty()) << name;
    EXPECT_EQ(r.pci_config_writes, 0u);
    EXPECT_EQ(r.nvme_interrupts, 0u);
    EXPECT_FALSE(r.nvme_commands.empty());  // one list per controller
  }
}

// A controller that fails the program mid-borrow: the program may still
// report it (its DOS calls are not refused), and the machine is honestly
// left changed.
TEST_F(SimNvmeMachineFile, TheProgramReportsAControllerThatFailedIt) {
  for (const char* faults : {R"({"silent_after": 1})", R"({"stray_completion_after": 1})"}) {
    const RunResult r =
        RunProgram(LoadMachineFile(Machine(std::string(R"({"faults": )") + faults + "}")), {"/A"});
    EXPECT_EQ(r.exit_code, 0) << faults;
    const std::string changed = testing::PrintToString(r.not_as_found);
    EXPECT_NE(changed.find("NVMe 00:02.0: SQ 0 tail doorbell"), std::string::npos) << faults << changed;
  }
}

TEST_F(SimNvmeMachineFile, IdentifyListingIsReadBack) {
  NvmeIdentifyBytes id = DefaultNvmeIdentify("SAMSUNG MZVLB512HAJQ-000L7", "S3TNNX0K123456", "4L2QEXA7", 1);
  id[4095] = 0xA5;  // the last byte of the structure, to show all of it is read
  Write("ctrl.txt", Listing(id, 4096));
  const MachineConfig m = LoadMachineFile(Machine(R"({"identify": "ctrl.txt"})"));
  EXPECT_EQ(m.nvme[0].identify, id);
  EXPECT_TRUE(m.nvme[0].namespaces.empty());  // only those the file names

  // A shorter listing gives its bytes and zeros after them; keys overrule it.
  Write("short.txt", Listing(id, 512));
  const MachineConfig s = LoadMachineFile(Machine(
      R"({"identify": "short.txt", "serial": "OTHER", "nn": 1, "namespaces": [{"id": 1, "blocks": 8}]})"));
  EXPECT_EQ(std::string(s.nvme[0].identify.begin() + 24, s.nvme[0].identify.begin() + 50),
            "SAMSUNG MZVLB512HAJQ-000L7");
  EXPECT_EQ(std::string(s.nvme[0].identify.begin() + 4, s.nvme[0].identify.begin() + 9), "OTHER");
  EXPECT_EQ(s.nvme[0].identify[4095], 0);
  EXPECT_EQ(NvmeNn(s.nvme[0].identify), 1u);

  std::string damaged = Listing(id, 4096);
  damaged.replace(damaged.find("0010:  ") + 7, 2, "G0");
  Write("bad.txt", damaged);
  EXPECT_NE(ErrorOf(R"({"identify": "bad.txt"})").find("bad.txt: line 5, column 8"), std::string::npos)
      << ErrorOf(R"({"identify": "bad.txt"})");
  Write("two.txt", Listing(id, 512) + Listing(id, 512));
  EXPECT_NE(ErrorOf(R"({"identify": "two.txt"})").find("two drives; keep the one of this controller"),
            std::string::npos);
  Write("long.txt",
        Listing(id, 4096) + "1000:  " + Listing(id, 16).substr(Listing(id, 16).find("0000:  ") + 7));
  EXPECT_NE(ErrorOf(R"({"identify": "long.txt"})").find("after the last line of the block (0FF0)"),
            std::string::npos);
}

// The program's own /L4096 listing of a controller, loaded back, is the
// same structure: the same summary and extended block come out again.
TEST_F(SimNvmeMachineFile, TheProgramsListingLoadsBack) {
  const std::string namespaces =
      R"("namespaces": [{"id": 2, "blocks": 123456,
                         "lba_formats": [{"data_size": 512}, {"data_size": 4096, "metadata": 8}], "format": 1}])";
  const auto machine = [&](const std::string& name, const std::string& nvme) {
    return Write(name,
                 R"({"controller": false, "pci": [{"address": "00:02.0", "vendor": "1b36", "device": "0010",
                         "class": "010802", "nvme": {)" +
                     nvme + ", " + namespaces + "}}]}");
  };
  const MachineConfig original =
      LoadMachineFile(machine("a.json", R"("serial": "SN-XYZ", "model": "Model M", "nn": 4)"));
  const RunResult listed = RunProgram(original, {"/A", "/L4096"});
  ASSERT_EQ(listed.exit_code, 0);
  Write("listing.txt", listed.output);
  const MachineConfig loaded = LoadMachineFile(machine("b.json", R"("identify": "listing.txt")"));
  EXPECT_EQ(loaded.nvme[0].identify, original.nvme[0].identify);
  const RunResult before = RunProgram(original, {"/A", "/X"});
  const RunResult after = RunProgram(loaded, {"/A", "/X"});
  EXPECT_NE(before.output.find("Model M"), std::string::npos);
  EXPECT_EQ(after.output, before.output);
}

// A whole run under /S /L4096 saved once gives both structures: the
// controller's listing before the health log's header, the log after it.
TEST_F(SimNvmeMachineFile, ARunUnderSmartListingReplaysTheHealthLog) {
  const std::string health = R"("health": {"critical_warning": 4, "temperature_kelvin": 318,
                                 "power_on_hours": 41810, "data_units_written": 123456789})";
  const std::string rest = R"("nn": 1, "namespaces": [{"id": 1, "blocks": 1000}])";
  const MachineConfig original = LoadMachineFile(Machine("{" + health + ", " + rest + "}"));
  const RunResult listed = RunProgram(original, {"/A", "/D8", "/S", "/L4096"});
  ASSERT_EQ(listed.exit_code, 3);  // the critical warning
  Write("run.txt", listed.output);
  const MachineConfig loaded =
      LoadMachineFile(Machine(R"({"identify": "run.txt", "health_log": "run.txt", )" + rest + "}"));
  EXPECT_EQ(loaded.nvme[0].identify, original.nvme[0].identify);
  ASSERT_TRUE(loaded.nvme[0].health_log.has_value());
  EXPECT_EQ(*loaded.nvme[0].health_log, HealthLogBytes(original.nvme[0].health));
  EXPECT_EQ(RunProgram(loaded, {"/A", "/X", "/S"}).output, RunProgram(original, {"/A", "/X", "/S"}).output);

  // The French run's header line (code page 437) leads to the log as well.
  NvmeIdentifyBytes log{};
  log[1] = 0x3E, log[2] = 0x01;
  Write("fr.txt", Listing(original.nvme[0].identify, 4096) + "Journal SMART / sant\x82 : \r\n\r\n" +
                      Listing(log, 512).substr(Listing(log, 512).find("0000:")));
  const MachineConfig french =
      LoadMachineFile(Machine(R"({"identify": "fr.txt", "health_log": "fr.txt", )" + rest + "}"));
  EXPECT_EQ(french.nvme[0].identify, original.nvme[0].identify);
  EXPECT_TRUE(std::equal(french.nvme[0].health_log->begin(), french.nvme[0].health_log->end(), log.begin()));
}

TEST_F(SimNvmeMachineFile, HealthCountersBeyond64Bits) {
  const MachineConfig m = LoadMachineFile(Machine(
      R"({"health": {"data_units_written": "340282366920938463463374607431768211455", "power_cycles": 7}})"));
  EXPECT_TRUE(m.nvme[0].health.data_units_written == ~static_cast<unsigned __int128>(0));
  EXPECT_TRUE(m.nvme[0].health.power_cycles == 7);
}

// A real drive replayed: its Identify Namespace structures and its whole
// health log from files, binary or the program's listing, and the version
// register; the controller answers with those bytes.
TEST_F(SimNvmeMachineFile, ReplaysStructuresFromFiles) {
  NvmeIdentifyBytes ns{};
  ns[0] = 0x30, ns[1] = 0x60, ns[2] = 0x38, ns[3] = 0x3A;  // NSZE 3A386030h blocks of 4 KiB
  ns[25] = 1, ns[26] = 1;                                   // two formats, the second in use
  ns[128 + 2] = 9, ns[132 + 2] = 12;
  ns[4095] = 0x5A;
  Write("ns1.bin", std::string(ns.begin(), ns.end()));
  NvmeIdentifyBytes log{};
  log[0] = 0x20, log[1] = 0x3D, log[2] = 0x01, log[3] = 100, log[4] = 10;
  log[511] = 0x77;
  Write("log.txt", Listing(log, 512));
  const MachineConfig m = LoadMachineFile(Machine(R"({"version": "1.2.1", "health_log": "log.txt", "nn": 2,
      "namespaces": [{"id": 2, "identify": "ns1.bin"}]})"));
  const NvmeConfig& n = m.nvme[0];
  EXPECT_EQ(n.version, 0x00010201u);
  ASSERT_TRUE(n.health_log.has_value());
  EXPECT_TRUE(std::equal(n.health_log->begin(), n.health_log->end(), log.begin()));
  ASSERT_EQ(n.namespaces.size(), 1u);
  EXPECT_EQ(n.namespaces[0].blocks, 0x3A386030u);
  EXPECT_EQ(IdentifyNamespaceBytes(n.namespaces[0]), ns);

  // What the program reads of it: the version, the size in the format in
  // use, the health log's temperature.
  const RunResult run = RunProgram(m, {"/A", "/X", "/S"});
  EXPECT_NE(run.output.find("NVMe version        : 1.2.1"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("4000862896128 bytes"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Temperature         : 44 "), std::string::npos) << run.output;

  // The same namespace as the program's listing of it loads the same bytes.
  Write("ns1.txt", Listing(ns, 4096));
  const MachineConfig listed = LoadMachineFile(Machine(R"({"nn": 2, "namespaces": [{"id": 2, "identify": "ns1.txt"}]})"));
  EXPECT_EQ(IdentifyNamespaceBytes(listed.nvme[0].namespaces[0]), ns);
}

struct Bad {
  const char* name;
  const char* nvme;
  const char* message;
};

class SimNvmeMachineFileBad : public SimNvmeMachineFile, public testing::WithParamInterface<Bad> {};

TEST_P(SimNvmeMachineFileBad, IsRefused) {
  const std::string error = ErrorOf(GetParam().nvme);
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Values, SimNvmeMachineFileBad,
    testing::Values(
        Bad{"unknown_key", R"({"msi": true})", "unknown key \"msi\" in \"nvme\" of \"pci\" function 0"},
        Bad{"sq_of_one", R"({"sq_entries": 1})",
            "\"sq_entries\" in \"nvme\" of \"pci\" function 0 must be a whole number from 2 to 4096"},
        Bad{"cq_too_large", R"({"cq_entries": 4097})", "from 2 to 4096"},
        Bad{"asq_unaligned", R"({"asq": "fdd800"})",
            "\"asq\" in \"nvme\" of \"pci\" function 0 must be a multiple of 1000h"},
        Bad{"acq_low", R"({"acq": "9f000"})", "above the first MiB"},
        Bad{"queues_overlap", R"({"asq": "fdd000", "acq": "fdd000"})",
            "the memory of \"asq\" overlaps that of \"acq\""},
        Bad{"sq_into_bios_buffer", R"({"sq_entries": 128})",
            "the memory of \"asq\" overlaps that of \"acq\""},
        Bad{"bar0_unaligned", R"({"bar0": "febfc100"})", "non-zero multiple of 4000h"},
        Bad{"bar0_not_hex", R"({"bar0": 4273995776})", "hexadecimal number in a string"},
        Bad{"link_speed", R"({"pcie_link": {"gts": 3, "width": 4}})", "must be 2.5, 5, 8, 16 or 32"},
        Bad{"link_width", R"({"pcie_link": {"gts": 8, "width": 3}})", "must be 1, 2, 4, 8, 12, 16 or 32"},
        Bad{"stride", R"({"doorbell_stride": 4})", "from 0 to 3"},
        Bad{"off_with_commands", R"({"enabled": false, "commands_done": 3})", "is not enabled and so has no"},
        Bad{"namespace_zero", R"({"namespaces": [{"id": 0, "blocks": 1}]})", "\"id\" in namespace 0"},
        Bad{"namespace_twice", R"({"namespaces": [{"id": 1, "blocks": 1}, {"id": 1, "blocks": 2}]})",
            "has the \"id\" of an earlier one"},
        Bad{"namespace_above_nn", R"({"nn": 2, "namespaces": [{"id": 3, "blocks": 1}]})",
            "above its NN of 2"},
        Bad{"block_size", R"({"namespaces": [{"id": 1, "blocks": 1, "lba_formats": [{"data_size": 520}]}]})",
            "must be a power of two"},
        Bad{"format_index", R"({"namespaces": [{"id": 1, "blocks": 1, "format": 1}]})",
            "\"format\" in namespace 0"},
        Bad{"counter_past_128_bits",
            R"({"health": {"media_errors": "340282366920938463463374607431768211456"}})", "below 2^128"},
        Bad{"counter_negative", R"({"health": {"media_errors": -1}})", "below 2^128"},
        Bad{"serial_too_long", R"({"serial": "123456789012345678901"})", "at most 20 printable ASCII"},
        Bad{"model_control_code", R"({"model": "A\u0007B"})", "at most 40 printable ASCII"},
        Bad{"missing_listing", R"({"identify": "none.txt"})", "none.txt"},
        Bad{"unknown_fault", R"({"faults": {"hang": true}})", "unknown key \"hang\""},
        Bad{"shut_down_but_never_started", R"({"enabled": false, "shutdown": true})", "cannot be shut down"},
        Bad{"memory_unaligned", R"({"memory": [{"address": "200002", "value": "0"}]})", "a multiple of 4"},
        Bad{"memory_low", R"({"memory": [{"address": "b8000", "value": "0"}]})", "above the first MiB"},
        Bad{"memory_without_value", R"({"memory": [{"address": "200000"}]})",
            "needs \"address\" and \"value\""},
        Bad{"cap_and_stride", R"({"cap": "0040182000000000", "doorbell_stride": 1})",
            "has both \"cap\" and \"doorbell_stride\""},
        Bad{"cap_too_long", R"({"cap": "10040182000000000"})", "hexadecimal number in a string"},
        Bad{"csts_not_hex", R"({"csts": 2})", "hexadecimal number in a string"},
        Bad{"active_namespaces_true", R"({"active_namespaces": true})", "must be false (the list refused)"},
        Bad{"active_namespace_negative", R"({"active_namespaces": [1, -2]})", "from 0 to 4294967295"},
        Bad{"status_without_error_after", R"({"faults": {"status": "0002"}})", "without \"error_after\""},
        Bad{"status_past_15_bits", R"({"faults": {"error_after": 1, "status": "8000"}})", "0 to 7fff"},
        Bad{"wrong_cid_at_zero", R"({"faults": {"wrong_cid_at": 0}})", "from 1 to 1000000"},
        Bad{"version_one_number", R"({"version": "1"})", "must be a version in a string"},
        Bad{"version_minor_too_large", R"({"version": "1.256"})", "must be a version in a string"},
        Bad{"version_four_numbers", R"({"version": "1.2.3.4"})", "must be a version in a string"},
        Bad{"version_number", R"({"version": 1.4})", "must be a version in a string"},
        Bad{"health_twice", R"({"health": {}, "health_log": "log.bin"})", "both \"health\" and \"health_log\""},
        Bad{"health_log_missing", R"({"health_log": "none.bin"})", "none.bin"},
        Bad{"namespace_identify_and_blocks", R"({"namespaces": [{"id": 1, "blocks": 8, "identify": "ns.bin"}]})",
            "has an \"identify\" file, which holds \"blocks\""},
        Bad{"namespace_identify_not_a_name", R"({"namespaces": [{"id": 1, "identify": 5}]})",
            "\"identify\" in namespace 0 of \"nvme\" of \"pci\" function 0 must be a file name"}),
    [](const testing::TestParamInfo<Bad>& info) { return std::string(info.param.name); });

TEST_F(SimNvmeMachineFile, EveryKeyIsRead) {
  const MachineConfig m = LoadMachineFile(Machine(R"({
    "bar0": "100000000", "command": "0106", "subsystem_vendor": "8086", "subsystem": "390b",
    "msix": true, "pcie_link": null, "doorbell_stride": 1,
    "sq_entries": 2, "cq_entries": 4, "asq": "200000", "acq": "201000", "bios_buffer": "300000",
    "commands_done": 7, "aer_outstanding": true, "intms": "1",
    "model": "M", "serial": "S", "firmware": "F", "nn": 4,
    "namespaces": [{"id": 4, "blocks": 99, "lba_formats": [{"data_size": 512}, {"data_size": 4096, "metadata": 8}],
                    "format": 1}],
    "health": {"critical_warning": 2, "temperature_kelvin": 310, "available_spare": 50, "spare_threshold": 5,
               "percentage_used": 7, "data_units_read": 1, "data_units_written": 2, "power_cycles": 3,
               "power_on_hours": 4, "unsafe_shutdowns": 5, "media_errors": 6, "error_log_entries": 8},
    "command_us": 25, "faults": {"silent_after": 9, "stray_completion_after": 3},
    "fatal": true, "shutdown": true, "nvm_command_set": false,
    "memory": [{"address": "200040", "value": "12345678"}]})"));
  const NvmeConfig& n = m.nvme[0];
  EXPECT_EQ(n.bar0, 0x100000000u);
  EXPECT_EQ(n.command, 0x0106);
  EXPECT_EQ(n.subsystem_vendor_id, 0x8086);
  EXPECT_EQ(n.subsystem_id, 0x390B);
  EXPECT_TRUE(n.msix_enabled);
  EXPECT_FALSE(n.pcie_link.has_value());
  EXPECT_EQ(n.doorbell_stride, 1);
  EXPECT_EQ(n.sq_entries, 2);
  EXPECT_EQ(n.cq_entries, 4);
  EXPECT_EQ(n.asq, 0x200000u);
  EXPECT_EQ(n.acq, 0x201000u);
  EXPECT_EQ(n.bios_buffer, 0x300000u);
  EXPECT_EQ(n.commands_done, 7u);
  EXPECT_TRUE(n.aer_outstanding);
  EXPECT_EQ(n.intms, 1u);
  EXPECT_EQ(n.identify[24], 'M');
  EXPECT_EQ(n.identify[25], ' ');
  EXPECT_EQ(n.identify[4], 'S');
  EXPECT_EQ(n.identify[64], 'F');
  EXPECT_EQ(NvmeNn(n.identify), 4u);
  ASSERT_EQ(n.namespaces.size(), 1u);
  EXPECT_EQ(n.namespaces[0].id, 4u);
  EXPECT_EQ(n.namespaces[0].current_format, 1);
  EXPECT_EQ(n.namespaces[0].lba_formats[1].metadata, 8);
  EXPECT_EQ(n.health.critical_warning, 2);
  EXPECT_EQ(n.health.temperature_kelvin, 310);
  EXPECT_EQ(n.health.available_spare, 50);
  EXPECT_EQ(n.health.spare_threshold, 5);
  EXPECT_EQ(n.health.percentage_used, 7);
  const unsigned __int128 counters[] = {n.health.data_units_read,  n.health.data_units_written,
                                        n.health.power_cycles,     n.health.power_on_hours,
                                        n.health.unsafe_shutdowns, n.health.media_errors,
                                        n.health.error_log_entries};
  const unsigned expected[] = {1, 2, 3, 4, 5, 6, 8};
  for (size_t i = 0; i < 7; ++i) EXPECT_TRUE(counters[i] == expected[i]) << i;
  EXPECT_EQ(n.command_time, Microseconds(25));
  EXPECT_EQ(n.faults.silent_after, 9u);
  EXPECT_EQ(n.faults.stray_completion_after, 3u);
  EXPECT_TRUE(n.fatal);
  EXPECT_TRUE(n.shutdown);
  EXPECT_FALSE(n.nvm_command_set);
  EXPECT_EQ(n.memory_after_start, (std::vector<std::pair<uint32_t, uint32_t>>{{0x200040, 0x12345678}}));
  // A BAR0 above 4 GiB is in the header, and decodes nothing below.
  ::Machine machine(m);
  EXPECT_EQ(machine.pci()->ConfigDword(0, 2, 0, 0x14), 1u);
  EXPECT_EQ(machine.ReadPhysical(0x00000000), 0u);
}

// The keys that build states no sound controller is in: the whole CAP,
// extra CSTS bits, the active namespace list as given (or refused), and
// one completion's faults.
TEST_F(SimNvmeMachineFile, HostileStatesAreRead) {
  const MachineConfig m = LoadMachineFile(Machine(R"({
    "cap": "0040182A0F0107FF", "csts": "10", "active_namespaces": [3, 1, 1, 0],
    "nn": 3, "namespaces": [{"id": 1, "blocks": 8}, {"id": 3, "blocks": 8}],
    "faults": {"error_after": 4, "status": "10b", "wrong_cid_at": 5, "wrong_sqid_at": 6, "csts_change_at": 7}})"));
  const NvmeConfig& n = m.nvme[0];
  EXPECT_EQ(n.cap, 0x0040182A0F0107FFull);
  EXPECT_EQ(n.csts_extra, 0x10u);
  EXPECT_EQ(n.active_list, (std::vector<uint32_t>{3, 1, 1, 0}));
  EXPECT_FALSE(n.active_list_refused);
  EXPECT_EQ(n.faults.error_after, 4u);
  EXPECT_EQ(n.faults.error_status, 0x10B);
  EXPECT_EQ(n.faults.wrong_cid_at, 5u);
  EXPECT_EQ(n.faults.wrong_sqid_at, 6u);
  EXPECT_EQ(n.faults.csts_change_at, 7u);
  ::Machine machine(m);
  EXPECT_EQ(machine.ReadPhysical(0xFEBFC000 + 4), 0x0040182Au);  // CAP's upper dword: DSTRD 10
  EXPECT_EQ(machine.ReadPhysical(0xFEBFC000 + 0x1C), 0x11u);     // CSTS: RDY and the extra bit
  EXPECT_TRUE(LoadMachineFile(Machine(R"({"active_namespaces": false})")).nvme[0].active_list_refused);
}

TEST_F(SimNvmeMachineFile, RegistersOfTwoControllersMayNotOverlap) {
  const fs::path m = Write("m.json", R"({"pci": [
    {"address": "00:02.0", "vendor": "1b36", "device": "0010", "class": "010802", "nvme": {"bar0": "febfc000"}},
    {"address": "00:03.0", "vendor": "1b36", "device": "0010", "class": "010802",
     "nvme": {"bar0": "febfc000", "asq": "a00000", "acq": "a01000", "bios_buffer": "a02000"}}]})");
  const fs::path queues = Write("q.json", R"({"pci": [
    {"address": "00:02.0", "vendor": "1b36", "device": "0010", "class": "010802", "nvme": {"bar0": "febfc000"}},
    {"address": "00:03.0", "vendor": "1b36", "device": "0010", "class": "010802", "nvme": {"bar0": "febf8000"}}]})");
  const struct {
    fs::path file;
    const char* message;
  } cases[] = {
      {m, "the registers of the function at 00:02.0 and the registers of the function at 00:03.0 overlap"},
      {queues,
       "the admin queues of the function at 00:02.0 and the admin queues of the function at "
       "00:03.0 overlap"}};
  for (const auto& c : cases) {
    try {
      LoadMachineFile(c.file);
      ADD_FAILURE() << c.file << " loaded";
    } catch (const MachineFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(SimNvmeMachineFile, OnlyAnNvmeFunctionHasTheObject) {
  EXPECT_NE(ErrorOf("{}", "010601").find("only an NVMe function (class 010802) has \"nvme\""),
            std::string::npos);
}

}  // namespace
