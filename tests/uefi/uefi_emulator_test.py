#!/usr/bin/env python3
"""DRVSCOPE.EFI under UEFI firmware (QEMU + OVMF, tools/uefi-run), and
against DRVSCOPE.COM on the same machine under DOS (tools/qemu-run).

    uefi_emulator_test.py --list
    uefi_emulator_test.py --build-dir DIR CASE

Exit status 0 = pass, 1 = fail, 77 = skipped (QEMU, OVMF or a program is
not there). Every run also proves what tools/uefi-run checks on its own:
the program's exit code equals the Shell's %lasterror%.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
UEFI_RUN = os.path.join(ROOT, "tools", "uefi-run")
QEMU_RUN = os.path.join(ROOT, "tools", "qemu-run")
OVMF = "/usr/share/OVMF/OVMF_CODE_4M.fd"
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from case_runner import CASES, SKIP, Failure, Skip, case, check, run_case  # noqa: E402
BUILD_DIR = None
WORKDIR = None

Q35 = ["--machine", "q35", "--ahci-port", "0", "1024/16/63", "--ahci-port", "1", "cdrom", "--nvme", "131072"]
PC = ["--machine", "pc", "--master", "1024/16/63", "--slave", "16383/16/63"]


def check_equal(actual, expected, what):
    if actual == expected:
        return
    a, e = actual.splitlines(), expected.splitlines()
    for i, (x, y) in enumerate(zip(a, e)):
        if x != y:
            raise Failure("%s differs at line %d:\n  got:      %r\n  expected: %r" % (what, i + 1, x, y))
    raise Failure("%s: %d lines, expected %d" % (what, len(a), len(e)))


def uefi(args, lang="en", expect=0):
    """One boot under OVMF: (output, standard error, control stream, console)."""
    control = os.path.join(WORKDIR, "control-%d.txt" % len(os.listdir(WORKDIR)))
    console = control.replace("control-", "console-")
    res = subprocess.run([UEFI_RUN, "--build-dir", BUILD_DIR, "--lang", lang, "--control", control,
                          "--console", console, "--output", "raw"] + args,
                         stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
    if res.returncode != expect:
        raise Failure("uefi-run %s: exit %d, expected %d; %s" % (" ".join(args), res.returncode, expect,
                                                                 res.stderr.decode(errors="replace").strip()))
    with open(control) as f:
        ctl = f.read()
    with open(console, "rb") as f:
        con = f.read()
    return res.stdout, res.stderr.decode(), ctl, con


def dos(args, lang="en"):
    if not os.path.isfile(os.path.join(BUILD_DIR, "dos", lang, "DRVSCOPE.COM")):
        raise Skip("DRVSCOPE.COM not built")
    res = subprocess.run([QEMU_RUN, "--build-dir", BUILD_DIR, "--lang", lang, "--output", "raw",
                          "--stdout", "file"] + args,
                         stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
    if res.returncode != 0:
        raise Failure("qemu-run %s: exit %d; %s" % (" ".join(args), res.returncode, res.stderr.decode().strip()))
    return res.stdout


def text(data):
    return data.decode("cp437")


def check_disks_read(stderr, images):
    for img in images:
        line = "uefi-run: firmware read of %s after the program: sector 0 as written" % img
        check(line in stderr.splitlines(), "the firmware's read of %s after the program:\n%s" % (img, stderr))


def sections(report):
    """The report cut at its blank lines: the banner, each controller's and
    drive's section, the table."""
    return [p for p in text(report).split("\r\n\r\n") if p.strip()]


def table_rows(report):
    table = sections(report)[-1].split("\r\n")
    check(table[0].startswith("Disk ") or table[0].startswith("Disque "), "the table's heading: %r" % table[0])
    return [r for r in table[1:] if r]


# The lines a UEFI run may differ in from DOS on the same machine
# (docs/uefi.md): the BIOS column and the BIOS-only rows of the table, and
# the NVMe health log's counts of data read and written, of host read and
# write commands and the controller's busy time, which count the
# firmware's own reads.
BIOS_FIELD = re.compile(r" (8[0-9A-F]h|-  ) ( *\S+)$")
BIOS_ROW = re.compile(r"^ +- ")  # a BIOS disk that matches no drive
NVME_DATA = re.compile(r"^  (Data read|Data written|Donn\S+ lues|Donn\S+ \S+crites|Host read commands|"
                       r"Host write commands|Controller busy|Commandes de lecture|Commandes d'\S+criture|"
                       r"Contr\S+leur occup\S+) *:")


# And the words that end the line of a drive read through the firmware's
# pass-through protocols (the default on UEFI), after ", " or, where the
# line would pass column 79, on the next line; without /A the line of a
# channel with such a drive stands alone before its drives.
FIRMWARE_WORDS = re.compile(r",(?: |\r\n  )(?:(?:master|slave) )?through the firmware"
                            r"|,(?: |\r\n  )(?:(?:ma\u00eetre|esclave) )?par le micrologiciel")
FIRMWARE_CHANNEL = re.compile(r"(?:IDE channel|Canal IDE) [0-9A-F]+h/[0-9A-F]+h\r\n")


def without_firmware_words(report_text):
    return FIRMWARE_CHANNEL.sub("", FIRMWARE_WORDS.sub("", report_text))


def comparable(report):
    out = []
    for part in sections(without_firmware_words(text(report)).encode("cp437")):
        lines = part.split("\r\n")
        if lines[0].startswith("Disk ") or lines[0].startswith("Disque "):
            lines = [lines[0]] + [BIOS_FIELD.sub(r" BIOS\2", l) for l in lines[1:] if not BIOS_ROW.match(l)]
        lines = [l for l in lines if not NVME_DATA.match(l)]
        out.append("\r\n".join(lines))
    return "\r\n\r\n".join(out)


def word(data, at):
    return data[at] | data[at + 1] << 8


def listing_bytes(report):
    """The bytes of the first /L listing in a report."""
    data = bytearray()
    for m in re.finditer(r"^([0-9A-F]{4}):  ((?:[0-9A-F]{2} ){16})", text(report), re.M):
        if int(m.group(1), 16) != len(data):
            break
        data += bytes.fromhex(m.group(2))
    return bytes(data)


# ------------------------------------------------------------------ cases

@case("q35_axs")
def q35_axs():
    """q35: an AHCI disk and CD/DVD drive, an NVMe drive on bus 0 (OVMF puts
    its 64-bit BAR0 above 4 GiB): /A /X /S in both builds identifies all
    three and prints the table, exit 0, and the firmware reads both disks
    afterwards. The NVMe /X fields are those its own identify bytes say."""
    for lang in ("en", "fr"):
        out, err, ctl, _ = uefi(Q35 + ["--read-disks-after", "/A", "/X", "/S"], lang)
        check_disks_read(err, ["ahci0.img", "nvme1.img"])
        t = text(out)
        for what in ("QEMU HARDDISK", "QEMU DVD-ROM", "QEMU NVMe Ctrl", "NVME0001"):
            check(what in t, "%s: %s in the report" % (lang, what))
        rows = table_rows(out)
        check(len([r for r in rows if not BIOS_ROW.match(r)]) == 3, "%s: three drives in the table: %r" % (lang, rows))
    # The identify controller data of the same machine, listed, against /X.
    listing, _, _, _ = uefi(["--machine", "q35", "--nvme", "131072", "/A", "/L4096"])
    data = listing_bytes(listing)
    check(len(data) == 4096, "the /L4096 listing: %d bytes" % len(data))
    out, _, _, _ = uefi(["--machine", "q35", "--nvme", "131072", "/A", "/X"])
    t = text(out)
    serial, model, firmware = (data[4:24].decode().strip(), data[24:64].decode().strip(),
                               data[64:72].decode().strip())
    wctemp, cctemp = word(data, 266) - 273, word(data, 268) - 273
    expect = [
        "  Serial number       : %s" % serial,
        "  Model               : %s" % model,
        "  Reference           : %s" % firmware,
        "  PCI vendor          : %04Xh, subsystem %04Xh" % (word(data, 0), word(data, 2)),
        "  IEEE OUI            : %02X%02X%02Xh" % (data[75], data[74], data[73]),
        "  Maximum transfer    : %d KB" % ((4096 << data[77]) // 1024),
        "  Namespaces          : 1 of %d" % (data[516] | data[517] << 8 | data[518] << 16 | data[519] << 24),
        "  Temperature limits  : warning %d \xb0C, critical %d \xb0C" % (wctemp, cctemp),
    ]
    for line in expect:
        check(line in t.splitlines(), "/X line from the identify bytes: %r" % line)


@case("q35_mem6144")
def q35_mem6144():
    """With 6 GiB OVMF loads the program above 4 GiB: it moves below 4 GiB
    before it starts, and reports exactly what it reports with 256 MiB."""
    small, _, _, _ = uefi(Q35 + ["/A", "/X", "/S"])
    big, err, ctl, _ = uefi(Q35 + ["--mem", "6144", "--read-disks-after", "/A", "/X", "/S"])
    loaded = int(re.search(r"^LOADED ([0-9A-F]{16})$", ctl, re.M).group(1), 16)
    runs = int(re.search(r"^RUNS ([0-9A-F]{16})$", ctl, re.M).group(1), 16)
    print("loaded at %X, runs at %X" % (loaded, runs))
    check(loaded >= 1 << 32, "OVMF loaded the image at %X, below 4 GiB: the case proves nothing" % loaded)
    check(runs < 1 << 32, "the program runs at %X, above 4 GiB" % runs)
    check_disks_read(err, ["ahci0.img", "nvme1.img"])
    check_equal(text(big), text(small), "the report with 6 GiB")


@case("q35_root_port")
def q35_root_port():
    """The NVMe drive behind a PCIe root port (bus 1, its BAR in the port's
    32-bit window): identified, and read by the firmware afterwards."""
    out, err, _, _ = uefi(Q35 + ["--root-port", "--read-disks-after", "/A", "/X", "/S"])
    check("NVMe namespace 1 (PCI 01:00.0 1B36h:0010h)" in text(out), "the namespace behind the root port")
    check_disks_read(err, ["ahci0.img", "nvme1.img"])


def pc_ide(lang):
    """pc, IDE master and slave: /A, a plain run and /D0 are byte for byte
    the DOS program's on the same machine, but for the BIOS column; the
    firmware reads both disks afterwards."""
    if True:
        for args in (["/A"], [], ["/D0"]):
            out, err, _, _ = uefi(PC + ["--read-disks-after"] + args, lang)
            check_disks_read(err, ["master.img", "slave.img"])
            ref = dos(PC + args, lang)
            if args == ["/A"]:
                check_equal(comparable(out), comparable(ref), "%s /A against DOS" % lang)
            else:
                check_equal(without_firmware_words(text(out)), text(ref),
                            "%s %s against DOS" % (lang, " ".join(args) or "plain run"))


def pc_options(lang):
    """The other options on pc, byte for byte the DOS program's on the same
    machine but for the words that say a drive was read through the
    firmware: /I, /C1, /L, the help (which has one option more, /R)."""
    for args in (["/I"], ["/C1"], ["/L"], ["/?"]):
        out, _, _, _ = uefi(PC + args, lang)
        got = without_firmware_words(text(out))
        if args == ["/?"]:
            # The one option only the UEFI program has: /R, direct access.
            extra = [l for l in got.split("\r\n") if l.startswith("  - /R")]
            check(len(extra) == 1, "%s: the help names /R once: %r" % (lang, extra))
            got = got.replace(extra[0] + "\r\n", "")
        check_equal(got, text(dos(PC + args, lang)), "%s %s against DOS" % (lang, " ".join(args)))


@case("q35_overview_only")
def q35_overview_only():
    """/B: the overview table alone, its drive rows those of /A."""
    out, err, _, _ = uefi(Q35 + ["--read-disks-after", "/B"])
    check_disks_read(err, ["ahci0.img", "nvme1.img"])
    full, _, _, _ = uefi(Q35 + ["/A"])
    check(len(sections(out)) == 2, "/B: the banner and the table only")
    check_equal("\r\n".join(table_rows(out)), "\r\n".join(table_rows(full)), "/B's rows against /A's")


def dos_differential(lang):
    """The same q35 machine under DOS (SeaBIOS) and UEFI (OVMF), /A /X /S:
    every drive's section byte for byte."""
    if True:
        out, err, _, _ = uefi(Q35 + ["--read-disks-after", "/A", "/X", "/S"], lang)
        check_disks_read(err, ["ahci0.img", "nvme1.img"])
        ref = dos(Q35 + ["/A", "/X", "/S"], lang)
        check_equal(comparable(out), comparable(ref), "%s: UEFI against DOS" % lang)
        nvme_lines = [l for l in text(out).splitlines() if NVME_DATA.match(l)]
        check(len(nvme_lines) == 5, "%s: the NVMe data lines left out of the comparison: %r" % (lang, nvme_lines))


PROMPT = {"en": b"-- Any key: next page, Esc: the table --",
          "fr": b"-- Une touche : page suivante, \x90chap : le tableau --"}
LAST = {"en": b"The report has been written to \\DRVSCOPE.TXT.\r\nPress a key to return to the firmware.\r\n",
        "fr": b"Le rapport a \x82t\x82 \x82crit dans \\DRVSCOPE.TXT.\r\nUne touche pour revenir au micrologiciel.\r\n"}


def without_pager(screen, lang):
    """What a boot-manager start showed, less its prompts (each erased
    again with blanks) and its last lines: the report, if every page was
    shown."""
    prompt = PROMPT[lang] + b"\r" + b" " * len(PROMPT[lang]) + b"\r"
    check(screen.endswith(LAST[lang]), "%s: the last lines say the report was written: %r" % (lang, screen[-200:]))
    return screen[:-len(LAST[lang])].replace(prompt, b""), screen.count(prompt)


def boot_manager(lang):
    """Started by the boot manager with no Shell: /A /S paged, \\DRVSCOPE.TXT
    written with the report's bytes (CR LF, code page 437), the same as
    DOS's `/A /S > file` but for the lines docs/uefi.md lists, said so, a
    key waited for. Enter pages on (English): the screen is the report and
    its prompts; Esc skips to the table (French). The firmware reads every
    disk after such a start."""
    keys = {"en": "enter", "fr": "esc"}[lang]
    report = os.path.join(WORKDIR, "report-%s.txt" % lang)
    screen, _, ctl, _ = uefi(Q35 + ["--boot-manager", "--keys", keys, "--save-report", report], lang)
    with open(report, "rb") as f:
        saved = f.read()
    check(b"\n" not in saved.replace(b"\r\n", b""), "%s: CR LF line ends only" % lang)
    check(len(sections(saved)) > 4 and table_rows(saved), "%s: the whole report of /A /S" % lang)
    ref = dos(Q35 + ["/A", "/S"], lang)
    check_equal(comparable(saved), comparable(ref), "%s: the report file against DOS's /A /S > file" % lang)
    shown, prompts = without_pager(screen, lang)
    waits = ctl.splitlines().count("KEY")
    check(waits == prompts + 1, "%s: %d key waits for %d prompts and the last key" % (lang, waits, prompts))
    if keys == "enter":
        check(prompts >= 1, "%s: the report takes more than a screen" % lang)
        check_equal(text(shown), text(saved), "%s: the pages shown against \\DRVSCOPE.TXT" % lang)
    else:
        # Esc at the first prompt: the first screen, then the table alone.
        check(prompts == 1, "%s: one prompt before Esc, %d seen" % (lang, prompts))
        table = sections(saved)[-1]
        check(text(shown).endswith("\r\n\r\n" + table), "%s: the table shown after Esc" % lang)
        check(saved.startswith(shown[:-len(table.encode("cp437")) - 4]), "%s: the first screen as the report begins" % lang)
        # The SATA disk's speed line ends its section, past the first screen.
        check(b"non mesurable sur ce lien" in saved and b"non mesurable sur ce lien" not in shown,
              "%s: the rest of the drives not shown" % lang)
    out, err, _, _ = uefi(Q35 + ["--boot-manager", "--read-disks-after"], lang)
    check_disks_read(err, ["ahci0.img", "nvme1.img"])


@case("stick_image")
def stick_image():
    """build/uefi/drvscope-uefi.img: an MBR with one EFI system partition
    holding both programs and the README; booted as it is, with no Shell,
    it leaves \\DRVSCOPE.TXT with the report on the stick."""
    image = os.path.join(BUILD_DIR, "uefi", "drvscope-uefi.img")
    with open(image, "rb") as f:
        mbr = f.read(512)
    check(mbr[510:512] == b"\x55\xaa" and mbr[446 + 4] == 0xEF, "one partition of type EFh")
    start = int.from_bytes(mbr[446 + 8:446 + 12], "little") * 512
    for name, program in (("EFI/BOOT/BOOTX64.EFI", "en"), ("DRVSCOPE.EFI", "en"), ("DRVSCOFR.EFI", "fr")):
        res = subprocess.run(["mtype", "-i", "%s@@%d" % (image, start), "::/" + name], capture_output=True)
        with open(os.path.join(BUILD_DIR, "uefi", program, "DRVSCOPE.EFI"), "rb") as f:
            check(res.returncode == 0 and res.stdout == f.read(), "%s on the stick is the %s program" % (name, program))
    readme = subprocess.run(["mtype", "-i", "%s@@%d" % (image, start), "::/README.TXT"], capture_output=True).stdout
    check(b"Secure Boot" in readme and b"\r\n" in readme, "the README (CR LF) says to turn Secure Boot off")
    report = os.path.join(WORKDIR, "stick-report.txt")
    screen, _, _, _ = uefi(Q35 + ["--image", image, "--save-report", report])
    shown, _ = without_pager(screen, "en")
    with open(report, "rb") as f:
        saved = f.read()
    check(saved == shown and len(sections(saved)) > 4, "\\DRVSCOPE.TXT on the stick holds the report")


@case("shell_redirect")
def shell_redirect():
    """The Shell's `>` (UCS-2) and `>a` (ASCII) catch the report: the file
    holds the same text as the debug port's bytes."""
    mirror, _, _, _ = uefi(PC + ["/A"], "fr")
    unicode_out, err, _, _ = uefi(PC + ["--redirect", "unicode", "--read-disks-after", "/A"], "fr")
    check_disks_read(err, ["master.img", "slave.img"])
    check(unicode_out[:2] == b"\xff\xfe", "the Shell's UCS-2 file starts with its byte order mark")
    check_equal(unicode_out[2:].decode("utf-16-le"), text(mirror), "`>` against the report")
    mirror, _, _, _ = uefi(PC + ["/A"])
    ascii_out, _, _, _ = uefi(PC + ["--redirect", "ascii", "/A"])
    check_equal(ascii_out.decode("ascii"), text(mirror), "`>a` against the report")


for _lang in ("en", "fr"):
    for _name, _fn in (("pc_ide", pc_ide), ("pc_options", pc_options), ("dos_differential", dos_differential),
                       ("boot_manager", boot_manager)):
        CASES["%s.%s" % (_name, _lang)] = (lambda fn, lang: lambda: fn(lang))(_fn, _lang)


def main():
    global BUILD_DIR, WORKDIR
    args = sys.argv[1:]
    if args == ["--list"]:
        print(";".join(sorted(CASES)))
        return 0
    if len(args) != 3 or args[0] != "--build-dir" or args[2] not in CASES:
        sys.stderr.write(__doc__)
        return 2
    BUILD_DIR = args[1]
    for need in ("qemu-system-x86_64", "mcopy", "mkfs.vfat"):
        if not shutil.which(need):
            print("skipped: %s not found" % need)
            return SKIP
    if not os.path.isfile(OVMF):
        print("skipped: no OVMF")
        return SKIP
    for lang in ("en", "fr"):
        if not os.path.isfile(os.path.join(BUILD_DIR, "uefi", lang, "DRVSCOPE.EFI")):
            print("skipped: DRVSCOPE.EFI not built")
            return SKIP
    with tempfile.TemporaryDirectory(prefix="drvscope-uefi-test-") as WORKDIR:
        return run_case(args[2])


if __name__ == "__main__":
    sys.exit(main())
