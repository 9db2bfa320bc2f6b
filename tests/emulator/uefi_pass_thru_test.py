#!/usr/bin/env python3
"""The UEFI programs on QEMU + OVMF, each machine run twice: by default,
where the firmware's ATA and NVMe pass-through protocols read every drive
its drivers publish, and with /R, where every drive is read directly. The
two reports must be the same bytes but for the words that say a drive came
through the firmware, the firmware must still read every disk afterwards,
and each run exits 0.

    uefi_pass_thru_test.py --list
    uefi_pass_thru_test.py --build-dir DIR CASE

Exit status 0 = pass, 1 = fail, 77 = skipped (QEMU, OVMF or the .EFI
missing).
"""

import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
UEFI_RUN = os.path.join(ROOT, "tools", "uefi-run")
SKIP = 77
OVMF_CODE = "/usr/share/OVMF/OVMF_CODE_4M.fd"

# What a line adds for a drive read through the firmware, by language:
# after ", " on the line, or, where the line would pass column 79, after a
# comma that ends it, on the next line indented by two blanks.
WORDS = {
    "en": [b"through the firmware", b"master through the firmware", b"slave through the firmware"],
    "fr": [b"par le micrologiciel", b"ma\x8ctre par le micrologiciel", b"esclave par le micrologiciel"],
}

# name: (language, machine options, program options, lines the default run
# must hold, lines it must not).
CASES = {
    # The issue's own: an AHCI disk and an NVMe drive on q35's bus 0 (its
    # BAR above 4 GiB).
    "q35_ahci_nvme": ("en", ["--machine", "q35", "--ahci-port", "0", "1024/16/63", "--nvme", "131072"],
                      ["/A", "/X", "/S"],
                      [b"SATA port 0 (PCI 00:1F.2 8086h:2922h, AHCI 1.0), 1.5 Gb/s, through the firmware",
                       b" 1B36h:0010h), through the firmware\r\nPhysical disk 8 : End of identification."], []),
    # A CD drive beside the disk: ATA pass-through carries no packet
    # commands, so the program reads it on its port in both runs.
    "q35_cd_fr": ("fr", ["--machine", "q35", "--ahci-port", "0", "1024/16/63", "--ahci-port", "1", "cdrom"],
                  ["/A", "/X"],
                  [b"Port SATA 0 (PCI 00:1F.2 8086h:2922h, AHCI 1.0), 1,5 Gb/s, par le micrologiciel",
                   b"Port SATA 1 (PCI 00:1F.2 8086h:2922h, AHCI 1.0), 1,5 Gb/s\r\n"], []),
    # IDE on pc: the master through the firmware, the CD drive directly.
    "pc_ide": ("en", ["--machine", "pc", "--master", "1024/16/63", "--slave", "cdrom"], ["/A", "/X"],
               [b"IDE channel 1F0h/3F6h (PCI 00:01.1 8086h:7010h, compatibility mode),\r\n"
                b"  master through the firmware\r\n"], []),
    # A plain run, as the DOS program's: no channel line but the one that
    # says the drive came through the firmware.
    "pc_plain": ("en", ["--machine", "pc", "--master", "1024/16/63"], ["/D0"],
                 [b"IDE channel 1F0h/3F6h, master through the firmware\r\nPhysical disk 0 : "], []),
}


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def without_words(output, lang):
    for words in sorted(WORDS[lang], key=len, reverse=True):
        output = output.replace(b", " + words, b"").replace(b",\r\n  " + words, b"")
    return output


def run(build_dir, lang, machine, options):
    efi = os.path.join(build_dir, "uefi", lang, "DRVSCOPE.EFI")
    if not os.path.isfile(efi):
        raise Skip("%s not built" % efi)
    args = [sys.executable, UEFI_RUN, "--build-dir", build_dir, "--lang", lang, "--read-disks-after"]
    res = subprocess.run(args + machine + ["--"] + options, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=280)
    err = res.stderr.decode(errors="replace")
    if res.returncode == 125:
        raise Failure("uefi-run %s failed as a tool: %s" % (" ".join(machine + options), err.strip()))
    if res.returncode != 0:
        raise Failure("uefi-run %s: exit code %d\n%s" % (" ".join(machine + options), res.returncode,
                                                         res.stdout.decode("cp437")))
    reads = [l for l in err.splitlines() if "firmware read of" in l]
    if not reads or any(not l.endswith("sector 0 as written") for l in reads):
        raise Failure("uefi-run %s: the firmware's reads afterwards:\n%s" % (" ".join(machine + options), err))
    return res.stdout


def run_case(build_dir, name):
    lang, machine, options, present, absent = CASES[name]
    through = run(build_dir, lang, machine, options)
    raw = run(build_dir, lang, machine, options + ["/R"])
    for line in present:
        if line not in through:
            raise Failure("the default run lacks %r:\n%s" % (line, through.decode("cp437")))
    for line in absent:
        if line in through:
            raise Failure("the default run holds %r" % line)
    for words in WORDS[lang]:
        if words in raw:
            raise Failure("the /R run says %r:\n%s" % (words, raw.decode("cp437")))
    expected = raw
    if options == ["/D0"]:
        # The line that says so stands alone before the drive's section.
        expected = raw.replace(b"\r\n\r\nPhysical disk 0", b"\r\n\r\nIDE channel 1F0h/3F6h\r\nPhysical disk 0", 1)
    got = without_words(through, lang)
    if got != expected:
        at = next((i for i in range(min(len(got), len(expected))) if got[i] != expected[i]),
                  min(len(got), len(expected)))
        raise Failure("the reports differ beyond the firmware's words at byte %d:\n--- default\n%s\n--- /R\n%s"
                      % (at, through.decode("cp437"), raw.decode("cp437")))


def main(argv):
    if argv[1:] == ["--list"]:
        print(";".join(sorted(CASES)))
        return 0
    args = argv[1:]
    build_dir = os.path.join(ROOT, "build")
    if len(args) == 3 and args[0] == "--build-dir":
        build_dir, args = os.path.abspath(args[1]), args[2:]
    if len(args) != 1 or args[0] not in CASES:
        sys.stderr.write("usage: uefi_pass_thru_test.py [--build-dir DIR] CASE | --list\n")
        return 2
    try:
        if not shutil.which("qemu-system-x86_64") or not os.path.isfile(OVMF_CODE):
            raise Skip("qemu-system-x86_64 or OVMF not installed")
        run_case(build_dir, args[0])
    except Skip as s:
        print("skipped: %s" % s)
        return SKIP
    except Failure as f:
        print("FAIL %s: %s" % (args[0], f))
        return 1
    print("ok %s" % args[0])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
