#!/usr/bin/env python3
"""The emulator runners' command lines and their own failures, without an
emulator: bad command lines give exit 2 and one line at once; a failing
emulator (a stand-in on PATH) has its own last word shown; the output view.

Usage: runner_cli_test.py   (exit 0 when every case passes)
"""
import os
import stat
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOLS = os.path.join(TOP, "tools")
failures = []


def run(tool, args, env=None):
    start = time.monotonic()
    res = subprocess.run([sys.executable, os.path.join(TOOLS, tool)] + args, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, env=env)
    return res, time.monotonic() - start


def check(name, condition, detail):
    print("%-4s %s" % ("ok" if condition else "FAIL", name))
    if not condition:
        failures.append("%s: %s" % (name, detail))


def bad_command_lines(work):
    folder = os.path.join(work, "folder")
    os.mkdir(folder)
    big = os.path.join(work, "big.com")
    with open(big, "wb") as f:
        f.write(b"\x90" * (0x10000 - 0x100 + 1))
    empty = os.path.join(work, "empty.com")
    open(empty, "wb").close()
    both = [
        ("unknown_option", ["--frobnicate"], "unknown option --frobnicate"),
        ("unknown_option_after_program_options", ["/D1", "--slaev", "1/1/1"], "unknown option --slaev"),
        ("geometry_not_chs", ["--master", "12/34"], "expected C/H/S"),
        ("too_many_heads", ["--slave", "1/17/1"], "1-16 heads"),
        ("secondary_drive_checked", ["--secondary-slave", "1/17/1"], "--secondary-slave 1/17/1"),
        ("secondary_without_value", ["--secondary-master"], "--secondary-master needs a value"),
        ("cdrom_misspelt", ["--secondary-master", "cd-rom"], "expected C/H/S, N sectors, cdrom or none"),
        ("tertiary_drive_checked", ["--tertiary-slave", "1/17/1"], "--tertiary-slave 1/17/1"),
        ("quaternary_without_value", ["--quaternary-master"], "--quaternary-master needs a value"),
        ("machine_unknown", ["--machine", "isapc"], "pc or q35"),
        ("disk_of_no_sectors", ["--master", "0"], "a disk of 1 to 281474976710655 sectors"),
        ("disk_beyond_48_bits", ["--slave", str(1 << 48)], "a disk of 1 to 281474976710655 sectors"),
        ("rotation_rate_not_a_number", ["--rotation-rate", "fast"], "not a number"),
        ("rotation_rate_too_large", ["--rotation-rate", "65536"], "0 to 65535"),
        ("lang", ["--lang", "de"], "en or fr"),
        ("lang_without_value", ["/D1", "--lang"], "--lang needs a value"),
        ("stdout_mode", ["--stdout", "printer"], "console or file"),
        ("output_view", ["--output", "tty"], "raw, screen or auto"),
        ("disk_full_not_a_number", ["--disk-full", "x"], "not a number"),
        ("timeout_zero", ["--timeout", "0"], "above 0"),
        ("timeout_negative", ["--timeout=-3"], "above 0"),
        ("timeout_not_finite", ["--timeout", "inf"], "above 0"),
        ("com_is_a_folder", ["--com", folder], "not a file"),
        ("com_missing", ["--com", os.path.join(work, "none.com")], "not found"),
        ("com_too_large", ["--com", big], "65281 bytes, a .COM program holds 1 to 65280"),
        ("com_empty", ["--com", empty], "0 bytes"),
    ]
    cases = [(tool, c) for tool in ("qemu-run", "bochs-run") for c in both]
    cases += [("bochs-run", ("bochs_sectors_per_track", ["--master", "1024/16/255"],
                             "Bochs takes 1-65535 cylinders, 1-16 heads, 1-63 sectors per track")),
              ("bochs-run", ("bochs_rotation_rate", ["--rotation-rate", "7200"],
                             "no rotation rate to set")),
              ("qemu-run", ("qemu_sectors_per_track", ["--master", "1024/16/256"],
                            "QEMU takes 1-65535 cylinders, 1-16 heads, 1-255 sectors per track")),
              # AHCI ports: QEMU only, one drive per port.
              ("bochs-run", ("bochs_ahci_port", ["--ahci-port", "0", "cdrom"],
                             "Bochs has no AHCI controller")),
              ("qemu-run", ("ahci_port_out_of_range", ["--ahci-port", "6", "cdrom"],
                            "port 0 to 5")),
              ("qemu-run", ("ahci_port_without_drive", ["--ahci-port", "0"],
                            "needs a port number and a drive")),
              ("qemu-run", ("ahci_port_twice", ["--ahci-port", "1", "cdrom", "--ahci-port", "1",
                                                "10/16/63"], "--ahci-port 1 given twice")),
              ("qemu-run", ("ahci_drive_checked", ["--ahci-port", "2", "1/17/1"], "1-16 heads")),
              # NVMe drives: QEMU only, a size.
              ("bochs-run", ("bochs_nvme", ["--nvme", "1000"], "Bochs has no NVMe controller")),
              ("bochs-run", ("bochs_strict_boot", ["--strict-boot"], "--strict-boot: QEMU only")),
              ("qemu-run", ("nvme_cdrom", ["--nvme", "cdrom"], "--nvme: a size")),
              ("qemu-run", ("nvme_without_size", ["--nvme"], "--nvme needs a value")),
              ("qemu-run", ("nvme_size_checked", ["--nvme", "1/17/1"], "1-16 heads")),
              ("qemu-run", ("q35_has_no_primary_channel", ["--machine", "q35", "--slave", "cdrom"],
                            "--slave: the q35 machine has no legacy IDE channel")),
              ("bochs-run", ("bochs_has_one_machine", ["--machine", "q35"], "Bochs has one machine"))]
    # The UEFI runner: its own options, the drive options it shares.
    cases += [("uefi-run", c) for c in [
        ("unknown_option", ["--frobnicate"], "unknown option --frobnicate"),
        ("machine_unknown", ["--machine", "isapc"], "pc or q35"),
        ("geometry_not_chs", ["--master", "12/34"], "expected C/H/S"),
        ("ahci_port_out_of_range", ["--ahci-port", "6", "cdrom"], "a port of 0 to 5"),
        ("nvme_cdrom", ["--nvme", "cdrom"], "an NVMe drive is a disk"),
        ("q35_has_no_ide", ["--machine", "q35", "--slave", "cdrom"], "q35 has no IDE channel"),
        ("root_port_is_q35s", ["--root-port"], "PCIe root ports are q35's"),
        ("mem_too_small", ["--mem", "64"], "128 to 65536 MiB"),
        ("boot_manager_takes_no_options", ["--boot-manager", "/A"], "with no arguments"),
        ("report_needs_boot_manager", ["--save-report", "x.txt"], "only a --boot-manager start"),
        ("redirect_is_the_shells", ["--boot-manager", "--redirect", "ascii"], "not with --boot-manager"),
        ("redirect_kind", ["--redirect", "utf8"], "unicode or ascii"),
        ("key_unknown", ["--boot-manager", "--keys", "enter,f10"], "is no key"),
        ("timeout_zero", ["--timeout", "0"], "above 0"),
    ]]
    for tool, (name, args, message) in cases:
        res, seconds = run(tool, args)
        err = res.stderr.decode(errors="replace")
        check("%s.%s (%.2f s)" % (tool, name, seconds),
              res.returncode == 2 and res.stdout == b"" and message in err
              and err.endswith(" (see %s --help)\n" % tool) and err.count("--help") == 1
              and len(err.strip().splitlines()) == 1,
              "status %d, stderr %r" % (res.returncode, err))


def own_options_anywhere(work):
    # --lang after a program option still picks the build: the message
    # names the French program of the (empty) build tree.
    res, _ = run("qemu-run", ["--slave", "100/16/63", "/D1", "--lang", "fr", "--build-dir", work])
    err = res.stderr.decode(errors="replace")
    check("qemu-run.own_options_after_program_options",
          res.returncode == 125 and os.path.join(work, "dos", "fr", "DRVSCOPE.COM") in err, err)
    check("qemu-run.missing_build_names_the_command", "cmake -S %s -B %s" % (TOP, work) in err, err)
    res, _ = run("bochs-run", ["/D1", "--help"])
    check("bochs-run.help", res.returncode == 0 and res.stdout.startswith(b"usage: bochs-run"),
          res.stdout[:200])
    # The usage is read on an 80-column terminal: no line may wrap there.
    for tool in ("qemu-run", "bochs-run", "uefi-run"):
        res, _ = run(tool, ["--help"])
        long_lines = [line for line in res.stdout.splitlines() if len(line) > 79]
        check("%s.help_fits_80_columns" % tool, res.returncode == 0 and not long_lines, long_lines)


FAKE_QEMU = r'''#!/usr/bin/env python3
# Stands in for QEMU: writes the program's output and the loader's messages
# to the files the runner names, or fails as QEMU does on a bad device.
import os, sys
args = sys.argv[1:]
if os.environ.get("FAKE_ARGS"):
    open(os.environ["FAKE_ARGS"], "w").write("\n".join(args))
if os.environ.get("FAKE_FAIL"):
    sys.stderr.write("qemu-system-i386: -device ide-hd,drive=d0: some reason of QEMU's own\n")
    sys.exit(1)
paths = [a.split("path=")[1] for a in args if "path=" in a]
open(paths[0], "wb").write(b"termin\x82e \x1b[2J\x07\r\n")
open(paths[1], "w").write("BOOT\nSTART\nEXIT 0\n")
'''

FAKE_BOCHS = r'''#!/usr/bin/env python3
import sys
sys.stderr.write("=" * 72 + "\nBochs is exiting with the following message:\n"
                 "[SIM   ] a reason of Bochs's own\n" + "=" * 72 + "\n")
sys.exit(1)
'''


def fake_emulators(work):
    fake = os.path.join(work, "fake")
    os.mkdir(fake)
    for name, text in (("qemu-system-i386", FAKE_QEMU), ("bochs", FAKE_BOCHS)):
        path = os.path.join(fake, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, stat.S_IRWXU)
    com = os.path.join(work, "tiny.com")
    with open(com, "wb") as f:
        f.write(b"\xcd\x20")                    # int 20h
    env = dict(os.environ, PATH=fake + os.pathsep + os.environ.get("PATH", ""))

    res, _ = run("qemu-run", ["--com", com, "--output", "raw"], env)
    check("qemu-run.raw_output_is_the_programs_bytes",
          res.returncode == 0 and res.stdout == b"termin\x82e \x1b[2J\x07\r\n", res.stdout)
    res, _ = run("qemu-run", ["--com", com], env)
    check("qemu-run.pipe_gets_raw_output_by_default", res.stdout == b"termin\x82e \x1b[2J\x07\r\n",
          res.stdout)
    res, _ = run("qemu-run", ["--output", "screen", "--com", com], env)
    check("qemu-run.screen_output_is_utf8_glyphs",
          res.stdout == "terminée ←[2J\a\r\n".encode("utf-8"), res.stdout)

    # A disk given by its sectors: QEMU picks the geometry; the rotation
    # rate goes to every hard disk, not to the CD drive.
    args_file = os.path.join(work, "qemu-args.txt")
    res, _ = run("qemu-run", ["--com", com, "--master", "6442450944", "--slave", "100/16/63",
                              "--secondary-master", "cdrom", "--rotation-rate", "7200"],
                 dict(env, FAKE_ARGS=args_file))
    devices = [a for a in open(args_file).read().split("\n") if a.startswith("ide-")]
    check("qemu-run.sectors_and_rotation_rate_reach_the_devices",
          res.returncode == 0 and devices == [
              "ide-hd,drive=d00,bus=ide.0,unit=0,rotation_rate=7200",
              "ide-hd,drive=d01,bus=ide.0,unit=1,cyls=100,heads=16,secs=63,rotation_rate=7200",
              "ide-cd,drive=d10,bus=ide.1,unit=0"], devices)
    # AHCI ports: on q35 its own buses ide.0-5; on pc an ahci device added.
    res, _ = run("qemu-run", ["--com", com, "--machine", "q35", "--ahci-port", "2", "cdrom",
                              "--ahci-port", "0", "100/16/63"], dict(env, FAKE_ARGS=args_file))
    qemu_args = open(args_file).read().split("\n")
    devices = [a for a in qemu_args if a.startswith("ide-") or a.startswith("ahci")]
    check("qemu-run.ahci_ports_on_q35",
          res.returncode == 0 and "q35" in qemu_args and devices == [
              "ide-hd,drive=a0,bus=ide.0,cyls=100,heads=16,secs=63",
              "ide-cd,drive=a2,bus=ide.2"], devices)
    res, _ = run("qemu-run", ["--com", com, "--ahci-port", "5", "100/16/63"],
                 dict(env, FAKE_ARGS=args_file))
    devices = [a for a in open(args_file).read().split("\n")
               if a.startswith("ide-") or a.startswith("ahci")]
    check("qemu-run.ahci_ports_on_pc",
          res.returncode == 0 and devices == [
              "ide-hd,drive=d00,bus=ide.0,unit=0,cyls=1024,heads=16,secs=63", "ahci,id=ahci0",
              "ide-hd,drive=a5,bus=ahci0.5,cyls=100,heads=16,secs=63"], devices)
    # NVMe drives: one controller each, in the order given, serials from
    # NVME0001; --strict-boot puts the floppy alone in the boot order.
    res, _ = run("qemu-run", ["--com", com, "--nvme", "2048", "--strict-boot", "--nvme", "10/16/63"],
                 dict(env, FAKE_ARGS=args_file))
    qemu_args = open(args_file).read().split("\n")
    devices = [a for a in qemu_args if a.startswith("nvme")]
    check("qemu-run.nvme_drives_and_strict_boot",
          res.returncode == 0 and devices == ["nvme,serial=NVME0001,drive=n1", "nvme,serial=NVME0002,drive=n2"]
          and "strict=on" in qemu_args and "isa-fdc.bootindexA=0" in qemu_args, qemu_args)
    # The ISA channels: one isa-ide device each, its drives on its bus; q35
    # without the default disk.
    res, _ = run("qemu-run", ["--com", com, "--machine", "q35", "--tertiary-slave", "cdrom",
                              "--quaternary-master", "100/16/63"], dict(env, FAKE_ARGS=args_file))
    qemu_args = open(args_file).read().split("\n")
    devices = [a for a in qemu_args if a.startswith("ide-") or a.startswith("isa-ide")]
    check("qemu-run.isa_channels_reach_the_devices",
          res.returncode == 0 and "q35" in qemu_args and devices == [
              "isa-ide,iobase=0x1e8,iobase2=0x3ee,irq=11,id=isa2",
              "isa-ide,iobase=0x168,iobase2=0x36e,irq=10,id=isa3",
              "ide-cd,drive=d21,bus=isa2.0,unit=1",
              "ide-hd,drive=d30,bus=isa3.0,unit=0,cyls=100,heads=16,secs=63"], qemu_args)
    for tool, said in (("qemu-run", "QEMU said: qemu-system-i386: -device ide-hd,drive=d0: some reason"),
                       ("bochs-run", "Bochs said: [SIM   ] a reason of Bochs's own")):
        res, _ = run(tool, ["--com", com], dict(env, FAKE_FAIL="1"))
        err = res.stderr.decode(errors="replace")
        check("%s.emulator_failure_shows_its_own_line" % tool,
              res.returncode == 125 and said in err and len(err.strip().splitlines()) == 1, err)


def run_help_first(work):
    """tools/run --help prints the usage before it installs or builds
    anything: the installer and the build tools are stand-ins on PATH that
    leave a mark if they are called."""
    fake = os.path.join(work, "no-install")
    os.mkdir(fake)
    marks = os.path.join(work, "marks")
    for name in ("apt-get", "sudo", "dpkg", "dpkg-query", "cmake", "ninja"):
        with open(os.path.join(fake, name), "w") as f:
            f.write("#!/bin/sh\necho %s >> '%s'\nexit 1\n" % (name, marks))
        os.chmod(os.path.join(fake, name), 0o755)
    env = dict(os.environ, PATH=fake + os.pathsep + os.environ.get("PATH", ""))
    for args in (["--help"], ["--lang", "fr", "-h"]):
        res = subprocess.run([os.path.join(TOOLS, "run")] + args, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, env=env)
        out = res.stdout.decode(errors="replace")
        check("run.help_before_install %s" % " ".join(args),
              res.returncode == 0 and out.startswith("Usage: tools/run") and
              "usage: qemu-run" in out and not os.path.exists(marks),
              "status %d, marks %s, stdout %r, stderr %r"
              % (res.returncode, os.path.exists(marks), out[:200], res.stderr[:200]))


def main():
    with tempfile.TemporaryDirectory(prefix="drvscope-runner-cli-") as work:
        bad_command_lines(work)
        own_options_anywhere(work)
        fake_emulators(work)
        run_help_first(work)
    if failures:
        print("\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
