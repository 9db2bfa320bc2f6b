#!/usr/bin/env python3
"""System tests on emulated PCs: the loader's DOS services with a test .COM,
and the real DRVSCOPE.COM builds against QEMU's and Bochs's IDE drives.

    emulator_test.py --list
    emulator_test.py --build-dir DIR CASE

Each case runs tools/qemu-run or tools/bochs-run one or more times and checks
the exact bytes and exit code. Exit status 0 = pass, 1 = fail, 77 = skipped
(the emulator or the .COM is not there).

The expected reports are built here from the geometry given to the emulator
and from what the emulated drive puts in its identify block (QEMU: serial
QM0000n, firmware 2.5+, model QEMU HARDDISK, 512-byte buffer; Bochs: serial
BXHD000cn for channel c and drive n, no firmware, model Generic 1234), with
the texts of each build. A CD/DVD drive's ATAPI block (/X) is checked for
its own texts (QEMU: firmware 2.5+, model QEMU DVD-ROM; Bochs: firmware
ALPHA1, model Generic 1234) and against the report the simulated PC gives
for the same IDENTIFY PACKET DEVICE data.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOLS = os.path.join(ROOT, "tools")
SVC_SOURCE = os.path.join(TOOLS, "loader", "tests", "svc.asm")
REGS_SOURCE = os.path.join(TOOLS, "loader", "tests", "regs.asm")
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from case_runner import CASES, SKIP, Failure, Skip, case, check, run_case  # noqa: E402


def check_equal(actual, expected, what):
    if actual == expected:
        return
    if isinstance(actual, bytes) and isinstance(expected, bytes):
        at = next((i for i in range(min(len(actual), len(expected)))
                   if actual[i] != expected[i]), min(len(actual), len(expected)))
        raise Failure("%s differs at byte %d (got %d bytes, expected %d)\n"
                      "  got:      %r\n  expected: %r"
                      % (what, at, len(actual), len(expected),
                         actual[max(0, at - 40):at + 60], expected[max(0, at - 40):at + 60]))
    raise Failure("%s: got %r, expected %r" % (what, actual, expected))


# ------------------------------------------------------------------ running

class Run:
    def __init__(self, stdout, stderr, code):
        self.stdout = stdout
        self.stderr = stderr
        self.code = code


def run_tool(emulator, args, timeout=240):
    tool = os.path.join(TOOLS, "%s-run" % emulator)
    env = dict(os.environ)
    env["DRVSCOPE_BUILD_DIR"] = BUILD_DIR
    res = subprocess.run([sys.executable, tool] + args, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=timeout, env=env)
    return Run(res.stdout, res.stderr.decode(errors="replace"), res.returncode)


def run_ok(emulator, args, expected_code=0):
    r = run_tool(emulator, args)
    if r.code == 125:
        raise Failure("%s-run %s failed as a tool: %s" % (emulator, " ".join(args), r.stderr.strip()))
    check_equal(r.code, expected_code, "exit code of %s-run %s" % (emulator, " ".join(args)))
    return r.stdout


def need_emulator(emulator):
    binary = "qemu-system-i386" if emulator == "qemu" else "bochs"
    if not shutil.which(binary) or not shutil.which("nasm"):
        raise Skip("%s or nasm not installed" % binary)


def need_com(lang):
    path = os.path.join(BUILD_DIR, "dos", lang, "DRVSCOPE.COM")
    if not os.path.isfile(path):
        raise Skip("%s not built" % path)


_assembled = {}


def assembled(source):
    """A test program of the loader's, assembled once per process."""
    if source not in _assembled:
        out = os.path.join(WORKDIR, os.path.basename(source)[:-4] + ".com")
        subprocess.run(["nasm", "-f", "bin", "-o", out, source], check=True)
        _assembled[source] = out
    return _assembled[source]


def svc_com():
    return assembled(SVC_SOURCE)


# ------------------------------------------------------- the loader's tests

DIGITS = b"0123456789" * 10


def loader_services(emulator):
    need_emulator(emulator)
    com = svc_com()
    out = run_ok(emulator, ["--com", com, "A", "I", "C", "V"])
    check_equal(out, b"[ A I C V]8+CR\r\nchar 80D3\r\nABCD?-\r\nvec-okdos5 drvC \r\n",
                "services on the console")
    out = run_ok(emulator, ["--com", com, "--stdout", "file", "I"])
    check_equal(out, b"file 0002\r\n", "IOCTL with standard output as a file")
    # Arguments are joined by single blanks after one leading blank; an
    # argument holding blanks keeps them.
    out = run_ok(emulator, ["--com", com, "--", "A", "x  y", "/d1"])
    check_equal(out, b"[ A x  y /d1]11+CR\r\n", "command tail")
    # Bytes pass through unchanged, the frame bytes of Bochs's multiplexed
    # stream included; the tail is written in code page 437.
    out = run_ok(emulator, ["--com", com, "--", "A", "\x02\x03\x7f\u00e9"])
    check_equal(out, b"[ A \x02\x03\x7f\x82]7+CR\r\n", "raw bytes")


@case("loader.qemu.services")
def _():
    loader_services("qemu")


@case("loader.bochs.services")
def _():
    loader_services("bochs")


@case("loader.qemu.exit_codes")
def _():
    need_emulator("qemu")
    com = svc_com()
    table = [([], 0), (["T"], 0), (["R"], 0), (["Z"], 0), (["E0"], 0), (["E1"], 1),
             (["E101"], 101), (["E127"], 127), (["E128"], 128), (["E255"], 255)]
    for args, code in table:
        out = run_ok("qemu", ["--com", com] + args, code)
        check_equal(out, b"", "output of %s" % args)


@case("loader.bochs.exit_codes")
def _():
    need_emulator("bochs")
    com = svc_com()
    for args, code in [(["R"], 0), (["E101"], 101), (["E255"], 255)]:
        run_ok("bochs", ["--com", com] + args, code)


def loader_disk_full(emulator, limits):
    need_emulator(emulator)
    com = svc_com()
    # Ten writes of 10 bytes; the program exits with the sum of the counts
    # the writes returned, or with the error code of the first failed write.
    check_equal(run_ok(emulator, ["--com", com, "W"], 100), DIGITS, "writes without a limit")
    for mode in ("file", "console"):
        for n in limits:
            out = run_ok(emulator, ["--com", com, "--stdout", mode, "--disk-full", str(n), "W"],
                         min(n, 100))
            check_equal(out, DIGITS[:n], "output with the disk full after %d bytes" % n)
    # With an error code the write that would pass the limit fails whole.
    for n, kept in [(0, 0), (25, 20), (30, 30), (100, 100)]:
        code = 29 if n < 100 else 100
        out = run_ok(emulator, ["--com", com, "--disk-full", str(n), "--write-error", "29", "W"],
                     code)
        check_equal(out, DIGITS[:kept], "output with write error after %d bytes" % n)
    # Character output is lost past the limit too: "[ A C" then nothing.
    out = run_ok(emulator, ["--com", com, "--disk-full", "6", "A", "C"])
    check_equal(out, b"[ A C]", "character output past the limit")


@case("loader.qemu.disk_full")
def _():
    loader_disk_full("qemu", [0, 1, 9, 10, 11, 99, 100, 101, 5000])


@case("loader.bochs.disk_full")
def _():
    loader_disk_full("bochs", [0, 25])


def loader_failures(emulator):
    need_emulator(emulator)
    com = svc_com()
    r = run_tool(emulator, ["--com", com, "A", "U"])
    check_equal(r.code, 125, "exit status after an unsupported DOS call")
    check("unsupported DOS call INT 21h AX=77" in r.stderr, "message: %r" % r.stderr)
    check_equal(r.stdout, b"[ A U]4+CR\r\n", "output before the unsupported call")
    check_equal(len(r.stderr.strip().splitlines()), 1, "one line on standard error")

    r = run_tool(emulator, ["--com", os.path.join(WORKDIR, "missing.com")])
    check_equal(r.code, 2, "exit status with no .COM")
    check("missing.com: not found" in r.stderr, "message: %r" % r.stderr)

    hang = os.path.join(WORKDIR, "hang.com")
    with open(hang, "wb") as f:
        f.write(b"\xfb\xeb\xfe")                # sti; jmp $
    r = run_tool(emulator, ["--com", hang, "--timeout", "5"])
    check_equal(r.code, 125, "exit status of a program that never ends")
    check("time-out" in r.stderr, "message: %r" % r.stderr)

    # A tail too long for the PSP is a bad command line (the other bad
    # command lines: tests/tools/runner_cli_test.py).
    r = run_tool(emulator, ["--com", com, "--", "x" * 126])
    check_equal(r.code, 2, "exit status with a 127-character tail")
    check("longer than 126" in r.stderr and len(r.stderr.strip().splitlines()) == 1,
          "message: %r" % r.stderr)
    # The longest tail DOS allows still goes through.
    out = run_ok(emulator, ["--com", com, "--", "A" + "x" * 124])
    check_equal(out, b"[ A" + b"x" * 124 + b"]126+CR\r\n", "a 126-character tail")


@case("loader.qemu.failures")
def _():
    loader_failures("qemu")


@case("loader.bochs.failures")
def _():
    loader_failures("bochs")


def loader_registers(emulator):
    """Every register a service returns nothing in comes back whole, the
    upper halves of all of them too; the exit code counts the registers
    that changed, so the runs whose writes are cut short or fail give
    their verdict as well."""
    need_emulator(emulator)
    com = assembled(REGS_SOURCE)
    out = run_ok(emulator, ["--com", com])
    check_equal(out, b"written\r\n" * 4 + b"++\r\nregisters kept\r\n", "registers kept")
    # 12 bytes: one whole write, one cut short, two that write nothing;
    # with an error code the last three fail.
    for extra in (["--disk-full", "12"], ["--disk-full", "12", "--write-error", "29"]):
        run_ok(emulator, ["--com", com] + extra)


def loader_read_disk_after(emulator):
    """After the program the loader reads disk 80h's sector 0 through INT
    13h: the default master's, which holds its image's name."""
    need_emulator(emulator)
    r = run_tool(emulator, ["--com", svc_com(), "--read-disk-after", "E7"])
    check_equal(r.code, 7, "exit code with the read after the program")
    check_equal(r.stderr.strip().splitlines(),
                ["%s-run: INT 13h read of disk 80h after the program: sector 0 of master.img"
                 % emulator], "the runner's line")


@case("loader.qemu.read_disk_after")
def _():
    loader_read_disk_after("qemu")


@case("loader.bochs.read_disk_after")
def _():
    loader_read_disk_after("bochs")


def loader_a20_off(emulator):
    """--a20-off: the loader turns A20 off for the program and reports it
    after; a program that leaves A20 alone finds it off, and leaves it so."""
    need_emulator(emulator)
    r = run_tool(emulator, ["--com", assembled(REGS_SOURCE), "--a20-off"])
    check_equal(r.code, 0, "exit code of the register test with A20 off")
    check_equal(r.stderr.strip().splitlines(), ["%s-run: A20 after the program: off" % emulator],
                "the runner's line")


@case("loader.qemu.a20_off")
def _():
    loader_a20_off("qemu")


@case("loader.bochs.a20_off")
def _():
    loader_a20_off("bochs")


@case("loader.qemu.registers")
def _():
    loader_registers("qemu")


@case("loader.bochs.registers")
def _():
    loader_registers("bochs")


# ------------------------------------------------- the program's texts

EN = {
    "title": "DRVSCOPE : IDE hard disk identificator",
    "banner": ["  NB : Hard disks don't have to be declared in setup to be identified."],
    "help": ["Syntax: DRVSCOPE [/Ddisk] [/L[size]] [/I] [/X] [/S] [/Cchannel] [/A] [/B]",
             "  - disk, which equals 0 or 1, is the number of the disk to test.",
             "    With /A or /C, disk may also be the number a drive is reported under.",
             "  - /L to require a listing of hexadecimal codes given by identification.",
             "    [size] is the number of bytes to dump (1 to 512), 128 by default.",
             "    For an NVMe drive's identify structure, 1 to 4096.",
             "  - /I asks for not inverting bytes (usually used with /L).",
             "  - /X adds extended identification and also identifies CD/DVD (ATAPI) drives.",
             "  - /S adds the drive's SMART health and attributes (read only).",
             "    With /S the exit code is 3 when a drive's health is failing.",
             "  - channel, which equals 0, 1 or 2 (both), is the IDE channel to scan.",
             "  - /A scans every IDE channel and disk controller of the PC.",
             "  - /B (brief) scans as /A does and prints one line per drive only."],
    "disk": "Physical disk ",
    "not_found": "not found",
    "done": "End of identification.",
    "list_header": "The identification gave the following codes : ",
    "geometry": "  Physical geometry   : {c} cylinders, {h} heads, {s} sectors.",
    "unformatted": "  Unformated capacity : {u} bytes ({um} MB), {w5} bytes per sector",
    "formatted": "  Formated capacity   : {f} bytes ({fm} MB), {fb} bytes per sector",
    "cache": "  Cache memory        : {k} KB",
    "serial": "  Serial number       : ",
    "reference": "  Reference           : ",
    "model": "  Model               : ",
    "misc": "  Miscellaneous codes : Media = {m:02X}h,  Rotational tolerance = {t:02X}h",
    "speed": "  Rotational speed    : ",
    "evaluating": "evaluation in progress ...",
    "cannot": "Couldn't measure.         ",
    "rpm": " rpm (within 0.5%).       ",
}

FR = {
    "title": "DRVSCOPE : Identificateur de type de disque dur",
    "banner": ["  NB : Les disques durs n'ont pas besoin d'avoir été déclarés dans le setup",
               "       pour pouvoir être identifiés."],
    "help": ["Syntaxe paramétrée : DRVSCOPE [/Ddisque] [/L[nombre]] [/I] [/X] [/S]",
             "                     [/Ccanal] [/A] [/B]",
             "  - disque, qui vaut soit 0 soit 1, est le numéro du disque à tester.",
             "    Avec /A ou /C, disque peut aussi être le numéro affiché d'un disque.",
             "  - /L indique d'afficher à l'écran les codes hexadécimaux d'identification.",
             "    [nombre] indique le nombre de codes à afficher (1 à 512), 128 par défaut.",
             "    Pour la structure d'identification NVMe, 1 à 4096.",
             "  - /I demande de ne pas inverser les octets de texte.",
             "  - /X étend l'identification et identifie aussi les lecteurs CD/DVD (ATAPI).",
             "  - /S ajoute l'état SMART du disque et ses attributs (lecture seule).",
             "    Avec /S, le code de sortie vaut 3 si la santé d'un disque est défaillante.",
             "  - canal, qui vaut 0, 1 ou 2 (les deux), est le canal IDE à explorer.",
             "  - /A explore chaque canal IDE et chaque contrôleur de disque du PC.",
             "  - /B (bref) explore comme /A et n'affiche qu'une ligne par disque."],
    "disk": "Disque physique ",
    "not_found": "absent",
    "done": "Identification terminée.",
    "list_header": "L'identification a donné les codes suivants : ",
    "geometry": "  Dimensions physiques  : {c} cylindres, {h} têtes, {s} secteurs.",
    "unformatted": "  Capacité non formatée : {u} octets ({um} Mo), {w5} octets par secteur",
    "formatted": "  Capacité formatée     : {f} octets ({fm} Mo), {fb} octets par secteur",
    "cache": "  Mémoire cache         : {k} Ko",
    "serial": "  Numéro de série       : ",
    "reference": "  Référence             : ",
    "model": "  Modèle                : ",
    "misc": "  Codes divers          : Média = {m:02X}h,  Tolérance = {t:02X}h",
    "speed": "  Vitesse de rotation   : ",
    "evaluating": "évaluation en cours ...",
    "cannot": "Mesure impossible.Contrôleur certainement Local Bus.",
    "rpm": " tr/mn, à 0.5% près.       ",
}

TEXTS = {"en": EN, "fr": FR}


def enc(text):
    return text.encode("cp437")


def line(text):
    return enc(text) + b"\r\n"


def megabytes(value):
    return value >> 20                      # whole megabytes, rounded down


def decimal_size(value, lang):
    """A byte count as the lines beyond the summary write it: decimal
    units, three significant digits, the rest cut off (smartctl's way)."""
    digits = str(value)
    group = min((len(digits) - 1) // 3, 5)
    whole = len(digits) - 3 * group
    text = digits[:whole]
    if whole < 3 and len(digits) >= 3:
        text += ("." if lang == "en" else ",") + digits[whole:3]
    return text + " " + " kMGTP"[group].strip() + ("B" if lang == "en" else "o")


def trim_text(text):
    """How the program tidies a text field of the identify block."""
    i = 0
    while i < len(text) and ord(text[i]) <= 0x20:
        i += 1
    text = text[i:]
    while "  " in text:
        text = text.replace("  ", " ", 1)
    if text.endswith(" "):
        text = text[:-1]
    return text


def ata_text(text, length, swap=True):
    """A text field as the program prints it: padded with blanks to its
    length; without the swap, each pair of characters exchanged."""
    padded = text.ljust(length)
    if not swap:
        padded = "".join(padded[i + 1] + padded[i] for i in range(0, length, 2))
    return trim_text(padded)


class Drive:
    """What an emulated drive reports, for the expected texts."""

    def __init__(self, c, h, s, serial, firmware, model, buffer_units=512, word0=0x0040,
                 word5=512):
        self.c, self.h, self.s = c, h, s
        self.serial, self.firmware, self.model = serial, firmware, model
        self.buffer_units, self.word0, self.word5 = buffer_units, word0, word5


def qemu_drive(geometry, index):
    return Drive(*geometry, serial="QM%05d" % index, firmware="2.5+", model="QEMU HARDDISK")


def bochs_drive(geometry, unit):
    # "BXHD00" then the channel and the drive, each counted from 1.
    return Drive(*geometry, serial="BXHD000%d%d" % (1, unit + 1), firmware="", model="Generic 1234")


def summary(t, d, swap=True):
    u = d.c * d.word5 * d.h * d.s           # exact: no 32-bit wrap
    fb = d.word5 & 0xFF00
    f = d.c * fb * d.h * d.s
    # Word 9 (zero) leads the serial field: two NUL bytes that TrimText drops.
    serial = ata_text("\0\0" + d.serial, 22, swap)
    reference = ata_text(d.firmware, 8, swap)
    model = ata_text(d.model, 40, swap)
    return b"".join([
        line(t["done"]),
        line(t["geometry"].format(c=d.c, h=d.h, s=d.s)),
        line(t["unformatted"].format(u=u, um=megabytes(u), w5=d.word5)),
        line(t["formatted"].format(f=f, fm=megabytes(f), fb=fb)),
        line(t["cache"].format(k=(fb * d.buffer_units) >> 10)),
        line(t["serial"] + serial),
        line(t["reference"] + reference),
        line(t["model"] + model),
        line(t["misc"].format(m=d.word0 & 0xFF, t=d.word0 >> 8)),
    ])


def ata_text_raw(text, length):
    padded = text.ljust(length)
    return "".join(padded[i + 1] + padded[i] for i in range(0, length, 2))


def speed_failed(t):
    return enc(t["speed"] + t["evaluating"]) + b"\b" * len(t["evaluating"]) + line(t["cannot"])


def banner_of(t, out):
    """The banner as printed, after checking its form: the title, blanks and
    an 18-character credit in parentheses on one 79-character line, the
    setup note(s), an empty line."""
    first, sep, _ = out.partition(b"\r\n")
    check(sep == b"\r\n", "no line end in the output")
    title = enc(t["title"])
    check_equal(len(first), 79, "length of the title line")
    check(first.startswith(title), "title line %r" % first)
    check_equal(first[len(title):61], b" " * (61 - len(title)), "blanks after the title")
    check(first[61:62] == b"(" and first[78:79] == b")", "credit in parentheses: %r" % first[61:])
    return first + b"\r\n" + b"".join(line(x) for x in t["banner"]) + b"\r\n"


def qemu_report(t, disk, drive, swap=True):
    head = enc(t["disk"] + "%d : " % disk)
    if drive is None:
        return head + line(t["not_found"])
    return head + summary(t, drive, swap) + speed_failed(t)


# ------------------------------------------------- the program on QEMU

GEOMETRIES = [
    (1024, 16, 63),         # the default: 504 MB
    (20, 2, 17),            # a small old drive
    (4092, 16, 63),         # 2 GB, the product just below bit 31
    (16383, 16, 63),        # 8 GB: beyond 32 bits, printed exactly
    (65535, 16, 255),       # the largest geometry QEMU accepts
]


def geometry_arg(g):
    return "%d/%d/%d" % g


@case("drvscope.qemu.en.identify_geometries")
def _():
    need_emulator("qemu")
    need_com("en")
    t = EN
    failures = []
    for g in GEOMETRIES:
        out = run_ok("qemu", ["--master", geometry_arg(g)])
        expected = (banner_of(t, out) + qemu_report(t, 0, qemu_drive(g, 1)) + b"\r\n"
                    + qemu_report(t, 1, None))
        try:
            check_equal(out, expected, "report of a %s master without slave" % (g,))
        except Failure as e:
            failures.append(str(e))
    if failures:
        raise Failure("\n".join(failures))


@case("drvscope.qemu.en.master_and_slave")
def _():
    need_emulator("qemu")
    need_com("en")
    t = EN
    m, s = (1024, 16, 63), (2100, 16, 63)
    out = run_ok("qemu", ["--master", geometry_arg(m), "--slave", geometry_arg(s)])
    expected = (banner_of(t, out) + qemu_report(t, 0, qemu_drive(m, 1)) + b"\r\n"
                + qemu_report(t, 1, qemu_drive(s, 2)))
    check_equal(out, expected, "report of master and slave")


@case("drvscope.qemu.en.drive_choice")
def _():
    need_emulator("qemu")
    need_com("en")
    t = EN
    m, s = (1024, 16, 63), (2100, 16, 63)
    disks = ["--master", geometry_arg(m), "--slave", geometry_arg(s)]
    drive0 = qemu_report(t, 0, qemu_drive(m, 1)) + b"\r\n"
    drive1 = qemu_report(t, 1, qemu_drive(s, 2))
    table = [(["/D1"], drive1), (["/D0"], drive0), (["-d1"], drive1), (["/d-2"], drive0),
             (["/D2"], line("Disk numbers above 1 need /A or /C."))]
    for opts, body in table:
        out = run_ok("qemu", disks + ["--"] + opts)
        check_equal(out, banner_of(t, out) + body, "report with %s" % opts)
    # No master beside a slave: QEMU aborts IDENTIFY for the missing drive 0
    # (error register 04h, ABRT); the error line, then the speed section.
    out = run_ok("qemu", ["--master", "none", "--slave", geometry_arg(s), "/D0"])
    check_equal(out, banner_of(t, out) + enc(t["disk"] + "0 : ")
                + line("Error #4 during identification.") + speed_failed(t) + b"\r\n",
                "drive 0 with no master")


@case("drvscope.qemu.en.no_byte_swap")
def _():
    need_emulator("qemu")
    need_com("en")
    t = EN
    g = (1024, 16, 63)
    out = run_ok("qemu", ["/I"])
    expected = (banner_of(t, out) + qemu_report(t, 0, qemu_drive(g, 1), swap=False) + b"\r\n"
                + qemu_report(t, 1, None))
    check_equal(out, expected, "report with /I")
    check(b"MQ0000 1" in out, "serial number left pair-swapped")


def parse_listing(t, out, disk, count_lines):
    """Checks one drive's listing at the start of OUT and returns (the bytes
    listed, what follows)."""
    head = enc(t["disk"] + "%d : " % disk + t["list_header"]) + b"\r\n\r\n"
    check(out.startswith(head), "listing heading of drive %d: %r" % (disk, out[:90]))
    out = out[len(head):]
    data = bytearray()
    for i in range(count_lines):
        m = re.match(rb"([0-9A-F]{4}):  ((?:[0-9A-F]{2} ){16})   (.{16})\r\n", out, re.S)
        check(m is not None, "listing line %d of drive %d: %r" % (i, disk, out[:80]))
        check_equal(m.group(1), b"%04X" % (16 * i), "offset of line %d" % i)
        raw = bytes.fromhex(m.group(2).decode())
        shown = bytes(b if 0x20 <= b <= 0xA0 else 0x2E for b in raw)
        check_equal(m.group(3), shown, "character column of line %d" % i)
        data += raw
        out = out[m.end():]
    return bytes(data), out


def check_identify_bytes(data, g, serial, model):
    """The bytes listed (16 or more) against what the drive was given."""
    expected = bytearray(94)
    for k, value in [(0, 0x0040), (1, g[0]), (3, g[1]), (5, 512), (6, g[2])]:
        expected[2 * k:2 * k + 2] = value.to_bytes(2, "little")
    expected[20:40] = ata_text_raw(serial, 20).encode()
    expected[54:94] = ata_text_raw(model, 40).encode()
    for lo, hi, what in [(0, 4, "words 0-1"), (6, 8, "word 3"), (10, 14, "words 5-6"),
                         (20, 40, "serial bytes as read"), (54, 94, "model bytes as read")]:
        if len(data) >= hi:
            check_equal(data[lo:hi], bytes(expected[lo:hi]), what)


@case("drvscope.qemu.en.listing")
def _():
    need_emulator("qemu")
    need_com("en")
    t = EN
    g = (1024, 16, 63)
    # (options, lines per drive): the default of 128 bytes, one line for a
    # single byte, 17 bytes taking two lines, the whole block, and the
    # fallback for a size out of range.
    for opts, lines in [(["/L"], 8), (["/L1"], 1), (["/L17"], 2), (["/L512"], 32),
                        (["/L513"], 8), (["/L", "/I"], 8)]:
        out = run_ok("qemu", ["--"] + opts)
        rest = out[len(banner_of(t, out)):]
        data, rest = parse_listing(t, rest, 0, lines)
        check_identify_bytes(data, g, "QM00001", "QEMU HARDDISK")
        check_equal(rest[:2], b"\r\n", "empty line after drive 0 with %s" % opts)
        # The absent slave raises no error and is listed as all zeros.
        data, rest = parse_listing(t, rest[2:], 1, lines)
        check_equal(data, bytes(16 * lines), "block of the absent slave with %s" % opts)
        check_equal(rest, b"", "output after the listings with %s" % opts)


@case("drvscope.qemu.en.listing_matches_summary")
def _():
    need_emulator("qemu")
    need_com("en")
    # The buffer size (word 21) and the texts as listed give the summary's
    # cache line and texts: the two views of one block agree.
    out = run_ok("qemu", ["/L512", "/D0"])
    rest = out[len(banner_of(EN, out)):]
    data, rest = parse_listing(EN, rest, 0, 32)
    word21 = data[42] | data[43] << 8
    summary_out = run_ok("qemu", ["/D0"])
    check(line(EN["cache"].format(k=(512 * word21) >> 10)) in summary_out,
          "cache line for word 21 = %d" % word21)
    firmware = bytes(data[i ^ 1] for i in range(46, 54)).decode()
    check(line(EN["reference"] + trim_text(firmware)) in summary_out,
          "reference line for %r" % firmware)


@case("drvscope.qemu.help")
def _():
    need_emulator("qemu")
    for lang, opts in [("en", ["/?"]), ("en", ["/h"]), ("en", ["-?"]), ("en", ["/D1/?"]),
                       ("fr", ["/?"])]:
        need_com(lang)
        t = TEXTS[lang]
        out = run_ok("qemu", ["--lang", lang, "--"] + opts)
        check_equal(out, banner_of(t, out) + b"".join(line(x) for x in t["help"]),
                    "help of the %s build with %s" % (lang, opts))
    # The French build knows no /H: both drives are reported.
    need_com("fr")
    out = run_ok("qemu", ["--lang", "fr", "/H"])
    check(FR["done"].encode("cp437") in out and b"Syntaxe" not in out, "French build with /H")


@case("drvscope.qemu.fr.identify")
def _():
    need_emulator("qemu")
    need_com("fr")
    t = FR
    m, s = (1024, 16, 63), (16383, 16, 63)
    out = run_ok("qemu", ["--lang", "fr"])
    expected = (banner_of(t, out) + qemu_report(t, 0, qemu_drive(m, 1)) + b"\r\n"
                + qemu_report(t, 1, None))
    check_equal(out, expected, "French report")
    # Code page 437 bytes, and the 23 backspaces of the shorter progress text.
    check(b"Erreur" not in out and b"Identification termin\x82e." in out, "CP437 in %r" % out)
    check(b"cours ..." + b"\b" * 23 + b"Mesure" in out, "23 backspaces")
    out = run_ok("qemu", ["--lang", "fr", "--slave", geometry_arg(s), "/D1"])
    check_equal(out, banner_of(t, out) + qemu_report(t, 1, qemu_drive(s, 2)),
                "French report of a slave beyond 4 GiB")
    check(b"8455200768 octets (8063 Mo)" in out, "exact capacity")


def console_file_same(lang):
    need_emulator("qemu")
    need_com(lang)
    for opts in [[], ["/L512"], ["/D1"]]:
        args = ["--lang", lang, "--slave", "300/4/17", "--"] + opts
        console = run_ok("qemu", ["--stdout", "console"] + args)
        as_file = run_ok("qemu", ["--stdout", "file"] + args)
        check_equal(as_file, console, "%s output to a file vs the console with %s" % (lang, opts))
        check(len(console) > 300, "a real report")


@case("drvscope.qemu.en.console_and_file")
def _():
    console_file_same("en")


@case("drvscope.qemu.fr.console_and_file")
def _():
    console_file_same("fr")


# Where the disk fills up: before the banner ends, inside a buffer, on a
# 128-byte buffer boundary, in the middle of the second drive, one byte
# before the end, exactly at the end.
def disk_full(lang, expected_code):
    need_emulator("qemu")
    need_com(lang)
    full = run_ok("qemu", ["--lang", lang, "--stdout", "file"])
    for n in [0, 1, 50, 128, 129, 700, len(full) - 1]:
        r = run_tool("qemu", ["--lang", lang, "--stdout", "file", "--disk-full", str(n)])
        check(r.code != 125, "tool failure: %s" % r.stderr)
        check_equal(r.stdout, full[:n], "%s output with the disk full after %d bytes" % (lang, n))
        check_equal(r.code, expected_code, "%s exit code with the disk full after %d bytes"
                    % (lang, n))
    # A disk that holds exactly the whole report is not full.
    out = run_ok("qemu", ["--lang", lang, "--stdout", "file", "--disk-full", str(len(full))])
    check_equal(out, full, "%s output when the report just fits" % lang)


@case("drvscope.qemu.en.disk_full")
def _():
    # The English build prints nothing about a failed write: it runs on to
    # its end with every later write skipped, and exits with the error
    # number, 101 for a short write.
    disk_full("en", 101)


@case("drvscope.qemu.fr.disk_full")
def _():
    # The French build ends at the failed write with runtime error 101; its
    # error line goes to the same full disk and is lost.
    disk_full("fr", 101)


def ctrl_break(emulator):
    """Ctrl-Break while the program writes: it ends at once, exit code 255,
    with what it had written before; nothing of the interrupted write."""
    need_emulator(emulator)
    for lang in ("en", "fr"):
        need_com(lang)
        full = run_ok(emulator, ["--lang", lang])
        lines = full.split(b"\r\n")
        # On the console every statement is one write: the break during the
        # third write leaves the title and the setup note.
        out = run_ok(emulator, ["--lang", lang, "--break-at", "3"], expected_code=255)
        check_equal(out, lines[0] + b"\r\n" + lines[1] + b"\r\n",
                    "%s output before a Ctrl-Break at the third write" % lang)
        # To a file, the first write is the first full 128-byte buffer.
        out = run_ok(emulator, ["--lang", lang, "--stdout", "file", "--break-at", "1"],
                     expected_code=255)
        check_equal(out, b"", "%s output to a file before a Ctrl-Break at the first write" % lang)


@case("drvscope.qemu.ctrl_break")
def _():
    ctrl_break("qemu")


@case("drvscope.bochs.ctrl_break")
def _():
    ctrl_break("bochs")


RUNTIME_ERROR = re.compile(rb"Runtime error (\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n")


@case("drvscope.qemu.write_errors")
def _():
    # A write that fails with CF set (error 29, write fault) ends with that
    # code in both builds: the French one at once, the English one at its
    # normal end, skipping every later write.
    need_emulator("qemu")
    for lang in ("en", "fr"):
        need_com(lang)
        full = run_ok("qemu", ["--lang", lang])
        for n in [0, 200]:
            r = run_tool("qemu", ["--lang", lang, "--disk-full", str(n), "--write-error", "29"])
            check_equal(r.code, 29, "%s exit code after write error 29 at %d" % (lang, n))
            if lang == "en" or n == 0:
                check(full.startswith(r.stdout) and len(r.stdout) <= n,
                      "%s output after write error 29 at %d: %r" % (lang, n, r.stdout))
        # Short writes on the console: whether the program counts them as a
        # failure or not, nothing passes the limit.
        r = run_tool("qemu", ["--lang", lang, "--stdout", "console", "--disk-full", "200"])
        check(r.code != 125, "tool failure: %s" % r.stderr)
        check_equal(r.stdout, full[:200], "%s short writes on the console" % lang)
    # To a file, the first 128-byte buffer fails whole when the disk has room
    # for 100 bytes only; the French build's error line, written a byte at a
    # time, still fits and is all that comes out. The English build writes
    # nothing more after the failure.
    r = run_tool("qemu", ["--lang", "fr", "--stdout", "file", "--disk-full", "100",
                          "--write-error", "29"])
    check_equal(r.code, 29, "fr exit code after a failed first buffer")
    m = RUNTIME_ERROR.fullmatch(r.stdout)
    check(m is not None and m.group(1) == b"029", "fr error line: %r" % r.stdout)
    r = run_tool("qemu", ["--lang", "en", "--stdout", "file", "--disk-full", "100",
                          "--write-error", "29"])
    check_equal((r.code, r.stdout), (29, b""), "en after a failed first buffer")


@case("drvscope.qemu.write_error_exit_codes")
def _():
    # An error number whose low byte is 0 (256, 512) or 255 must not end the
    # program with 0 (success) or 255 (Ctrl-Break): both builds exit 101.
    need_emulator("qemu")
    for lang in ("en", "fr"):
        need_com(lang)
        for error, code in [(256, 101), (512, 101), (255, 101), (258, 2)]:
            r = run_tool("qemu", ["--lang", lang, "--disk-full", "0", "--write-error", str(error)])
            check_equal(r.code, code, "%s exit code after write error %d" % (lang, error))


# ------------------------------------------------- the program on Bochs

SPEED_LINE = re.compile(rb"(\d+) rpm \(within 0\.5%\)\.       \r\n")


@case("drvscope.bochs.en.identify")
def _():
    need_emulator("bochs")
    need_com("en")
    t = EN
    m, s = (1024, 16, 63), (300, 4, 17)
    out = run_ok("bochs", ["--master", geometry_arg(m), "--slave", geometry_arg(s)])
    expected_prefix = (banner_of(t, out) + enc(t["disk"] + "0 : ") + summary(t, bochs_drive(m, 0))
                       + enc(t["speed"] + t["evaluating"]) + b"\b" * 26)
    check_equal(out[:len(expected_prefix)], expected_prefix, "Bochs report of drive 0")
    rest = out[len(expected_prefix):]
    # Bochs shows the index bit on one status read in ten: the speed found is
    # that of the polling loop, whatever it is, or none.
    speeds = []
    for disk, g, unit in [(0, m, 0), (1, s, 1)]:
        if disk == 1:
            head = (b"\r\n" + enc(t["disk"] + "1 : ") + summary(t, bochs_drive(s, 1))
                    + enc(t["speed"] + t["evaluating"]) + b"\b" * 26)
            check_equal(rest[:len(head)], head, "Bochs report of drive 1")
            rest = rest[len(head):]
        m_speed = SPEED_LINE.match(rest)
        if m_speed:
            speeds.append(int(m_speed.group(1)))
            rest = rest[m_speed.end():]
        else:
            check(rest.startswith(line(t["cannot"])), "speed line: %r" % rest[:60])
            speeds.append(None)
            rest = rest[len(line(t["cannot"])):]
    check_equal(rest, b"", "output after drive 1")
    print("Bochs speed lines: drive 0 %s, drive 1 %s"
          % tuple("%d rpm" % v if v else "Couldn't measure" for v in speeds))


# ------------------------------------------------- the extended block (/X)

# 3 TiB: above 2^32 sectors, so only the 48-bit count holds it.
SECTORS_3TIB = 3 << 31
EXTENDED = {
    "en": {"lba48": "  LBA48 sectors       : %d",
           "capacity": "  Capacity            : %d bytes (%s), 512 bytes per sector",
           "speed": "  Nominal speed       : %s", "rpm": "%d rpm",
           "solid": "non-rotating (solid state)"},
    "fr": {"lba48": "  Secteurs LBA48        : %d",
           "capacity": "  Capacité              : %d octets (%s),\r\n"
                       "                          512 octets par secteur",
           "speed": "  Vitesse nominale      : %s", "rpm": "%d tr/mn",
           "solid": "sans rotation (disque électronique)"},
}


def extended_block(out, t):
    """The lines of drive 0's extended block: after the summary's last line,
    up to the speed line."""
    lines = out.decode("cp437").split("\r\n")
    misc_label = t["misc"].split(":")[0]
    first = next(i for i, l in enumerate(lines) if l.startswith(misc_label)) + 1
    last = next(i for i, l in enumerate(lines) if l.startswith(t["speed"]))
    return lines[first:last]


# A simulated PC whose primary master answers with the identify data.
MASTER_ONLY = '{"controller": true, "master": {"identify": "drive.bin"}, "slave": null}'


def run_on_linux(lang, machine_json, data, args):
    """The Linux program's output on a simulated PC described by
    machine_json, whose drive files are "drive.bin" holding data."""
    program = os.path.join(BUILD_DIR, "platform", "linux", "drvscope-%s" % lang)
    if not os.path.isfile(program):
        raise Skip("%s not built" % program)
    with open(os.path.join(WORKDIR, "drive.bin"), "wb") as f:
        f.write(data)
    machine = os.path.join(WORKDIR, "machine.json")
    with open(machine, "w") as f:
        f.write(machine_json)
    res = subprocess.run([program, "--machine", machine, "--output", "raw"] + args,
                         stdout=subprocess.PIPE, check=True)
    return res.stdout


def extended_matches_identify(emulator, lang, drive_args, extra=()):
    """The block of the DOS program on the emulator is the block that the
    same identify data gives on the simulated PC: every line comes from the
    words the emulated drive returned, and nothing else. Returns the block."""
    t = TEXTS[lang]
    listed = run_ok(emulator, ["--lang", lang] + drive_args + list(extra) + ["/L512", "/D0"])
    data, _ = parse_listing(t, listed[len(banner_of(t, listed)):], 0, 32)
    out = run_ok(emulator, ["--lang", lang] + drive_args + list(extra) + ["/X", "/D0"])
    block = extended_block(out, t)
    check(len(block) >= 5, "extended block on %s: %r" % (emulator, block))
    check_equal(block, extended_block(run_on_linux(lang, MASTER_ONLY, data, ["/X", "/D0"]), t),
                "%s block against the simulated PC on the same identify data" % emulator)
    for l in block:
        check(len(l) <= 79, "line over 79 characters: %r" % l)
    if lang == "en" and shutil.which("hdparm"):
        # The emulator's identify data through the hdparm cross-check too.
        dump = os.path.join(WORKDIR, "%s.hex" % emulator)
        with open(dump, "w") as f:
            f.write(" ".join("%04x" % (data[2 * k] | data[2 * k + 1] << 8) for k in range(256)))
        res = subprocess.run([sys.executable, os.path.join(ROOT, "tests", "hdparm_crosscheck.py"),
                              os.path.join(BUILD_DIR, "platform", "linux", "drvscope-en"), dump],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        check(res.returncode == 0, "hdparm cross-check of the %s drive %s:\n%s"
              % (emulator, " ".join(drive_args + list(extra)), res.stdout.decode(errors="replace")))
    return "\r\n".join(block)


@case("drvscope.qemu.extended_3tib")
def _():
    need_emulator("qemu")
    for lang in ("en", "fr"):
        need_com(lang)
        x = EXTENDED[lang]
        block = extended_matches_identify("qemu", lang, ["--master", str(SECTORS_3TIB)])
        check(x["lba48"] % SECTORS_3TIB in block, "%s LBA48 line in %r" % (lang, block))
        capacity = x["capacity"] % (SECTORS_3TIB * 512, decimal_size(SECTORS_3TIB * 512, lang))
        check(capacity in block, "%s capacity %r in %r" % (lang, capacity, block))


@case("drvscope.qemu.rotation_rate")
def _():
    need_emulator("qemu")
    for lang in ("en", "fr"):
        need_com(lang)
        x = EXTENDED[lang]
        for rate, text in [(7200, x["rpm"] % 7200), (15000, x["rpm"] % 15000), (1, x["solid"])]:
            block = extended_matches_identify("qemu", lang, [], ["--rotation-rate", str(rate)])
            check(x["speed"] % text in block.split("\r\n"),
                  "%s --rotation-rate %d: %r" % (lang, rate, block))
        # Without the option QEMU reports no rate, and the line is left out.
        block = extended_matches_identify("qemu", lang, [])
        check(x["speed"].split(":")[0] not in block, "%s: a rate without --rotation-rate" % lang)


@case("drvscope.bochs.extended")
def _():
    need_emulator("bochs")
    for lang in ("en", "fr"):
        need_com(lang)
        x = EXTENDED[lang]
        block = extended_matches_identify("bochs", lang, ["--master", str(SECTORS_3TIB)])
        check(x["lba48"] % SECTORS_3TIB in block, "%s LBA48 line on Bochs: %r" % (lang, block))
        extended_matches_identify("bochs", lang, ["--master", "300/4/17"])


# ------------------------------------- both channels and ATAPI devices (/C, /X)

ATAPI = {
    "en": {"done": "ATAPI device, end of identification.",
           "type": "  Device type         : CD/DVD drive, removable",
           "packet": "  Packet size         : 12 bytes",
           "error4": "Error #4 during identification."},
    "fr": {"done": "Périphérique ATAPI, identification terminée.",
           "type": "  Type de périphérique  : lecteur CD/DVD, amovible",
           "packet": "  Taille des paquets    : 12 octets",
           "error4": "Erreur n°4 pendant l'identification."},
}
# What the emulators' CD/DVD drives put in their IDENTIFY PACKET DEVICE data.
CD_TEXTS = {"qemu": {"model": "QEMU DVD-ROM", "reference": "2.5+"},
            "bochs": {"model": "Generic 1234", "reference": "ALPHA1"}}


def atapi_report(emulator, lang, drive_args, disk):
    """Drive `disk` is the emulator's CD/DVD drive: under /X its report is
    the ATAPI block, with the drive's own texts, and it is the report the
    simulated PC gives for the same IDENTIFY PACKET DEVICE data (taken with
    /L512 /X); without /X the line of the refused IDENTIFY DEVICE."""
    t, a = TEXTS[lang], ATAPI[lang]
    channel = ["/C1"] if disk >= 2 else []
    choose = channel + ["/D%d" % (disk & 1)]
    base = ["--lang", lang] + drive_args
    listed = run_ok(emulator, base + choose + ["/X", "/L512"])
    data, rest = parse_listing(t, listed[len(banner_of(t, listed)):], disk, 32)
    check_equal(data[0:2], b"\xc0\x85", "word 0 of the %s CD/DVD drive" % emulator)
    out = run_ok(emulator, base + choose + ["/X"])
    position = ('{"secondary": {"master": {"identify": "drive.bin", "packet": true}}}' if disk == 2
                else '{"slave": {"identify": "drive.bin", "packet": true}}')
    check_equal(out, run_on_linux(lang, position, data, choose + ["/X"]),
                "%s report of drive %d against the simulated PC on the same data" % (emulator, disk))
    report = out[len(banner_of(t, out)):].decode("cp437").split("\r\n")
    cd = CD_TEXTS[emulator]
    check_equal(report[0], t["disk"] + "%d : " % disk + a["done"], "ATAPI header line")
    check_equal(report[1:6], [a["type"], report[2], t["reference"] + cd["reference"],
                              t["model"] + cd["model"], a["packet"]], "ATAPI block")
    check(report[2].startswith(t["serial"]) and len(report[2]) > len(t["serial"]),
          "serial line %r" % report[2])
    for l in report:
        check(len(l) <= 79, "line over 79 characters: %r" % l)
    # Without /X: IDENTIFY DEVICE refused, the speed section after it.
    out = run_ok(emulator, base + choose)
    tail = enc(t["disk"] + "%d : " % disk) + line(a["error4"]) + speed_failed(t)
    check_equal(out[len(banner_of(t, out)):], tail + (b"\r\n" if disk % 2 == 0 else b""),
                "%s report of the CD/DVD drive without /X" % emulator)


def secondary_channel(emulator, drive):
    """A CD/DVD drive as secondary master, a disk as secondary slave, with
    /C1 /X; then all four positions with /C2: disks and CD drives mixed."""
    need_emulator(emulator)
    g = (1024, 16, 63)
    for lang in ("en", "fr"):
        need_com(lang)
        t = TEXTS[lang]
        atapi_report(emulator, lang, ["--secondary-master", "cdrom", "--secondary-slave",
                                      geometry_arg(g)], 2)
        # The disk beside it: the summary of a disk, numbered 3.
        out = run_ok(emulator, ["--lang", lang, "--secondary-master", "cdrom",
                                "--secondary-slave", geometry_arg(g), "/C1", "/D1"])
        check_equal(out, banner_of(t, out) + enc(t["disk"] + "3 : ") + summary(t, drive(g, 4, 1))
                    + speed_failed(t), "%s secondary slave" % emulator)
    for lang in ("en", "fr"):
        t = TEXTS[lang]
        out = run_ok(emulator, ["--lang", lang, "--master", geometry_arg(g), "--slave", "cdrom",
                                "--secondary-master", "cdrom", "--secondary-slave",
                                geometry_arg(g), "/C2"])
        refused = line(ATAPI[lang]["error4"]) + speed_failed(t)
        expected = (banner_of(t, out)
                    + enc(t["disk"] + "0 : ") + summary(t, drive(g, 1, 0)) + speed_failed(t)
                    + b"\r\n" + enc(t["disk"] + "1 : ") + refused + b"\r\n"
                    + enc(t["disk"] + "2 : ") + refused + b"\r\n"
                    + enc(t["disk"] + "3 : ") + summary(t, drive(g, 4, 1)) + speed_failed(t))
        check_equal(out, expected, "%s /C2 on four positions, %s build" % (emulator, lang))


def qemu_position_drive(g, index, unit):
    return qemu_drive(g, index)


def bochs_position_drive(g, index, unit):
    # Bochs numbers its serials by channel and drive: BXHD00011 ... BXHD00022.
    return Drive(*g, serial="BXHD000%d%d" % ((index + 1) // 2, unit + 1), firmware="",
                 model="Generic 1234")


@case("drvscope.qemu.secondary_channel")
def _():
    secondary_channel("qemu", qemu_position_drive)


@case("drvscope.bochs.secondary_channel")
def _():
    secondary_channel("bochs", bochs_position_drive)


def cd_on_primary_slave(emulator):
    need_emulator(emulator)
    for lang in ("en", "fr"):
        need_com(lang)
        atapi_report(emulator, lang, ["--slave", "cdrom"], 1)


@case("drvscope.qemu.cd_on_primary_slave")
def _():
    cd_on_primary_slave("qemu")


@case("drvscope.bochs.cd_on_primary_slave")
def _():
    cd_on_primary_slave("bochs")


# ------------------------------------- every IDE channel of the PC (/A)

# A disk and a CD/DVD drive on each ISA channel beyond the legacy pair,
# beside the default disk on the primary master.
EVERY_CHANNEL_DRIVES = ["--tertiary-master", "1024/16/63", "--tertiary-slave", "cdrom",
                        "--quaternary-master", "cdrom", "--quaternary-slave", "500/16/63"]
# Disk number -> its position in a machine file, and whether it is a
# packet device.
EVERY_CHANNEL_POSITIONS = {0: ('"master"', False), 4: ('"tertiary"', "master", False),
                           5: ('"tertiary"', "slave", True), 6: ('"quaternary"', "master", True),
                           7: ('"quaternary"', "slave", False)}
# Both emulators' PIIX: the ISA bridge and the IDE function in compatibility
# mode at 00:01.0 and 00:01.1.
PIIX_PCI = ('[{"address": "00:01.0", "vendor": "8086", "device": "7000", "class": "060100"},'
            ' {"address": "00:01.1", "vendor": "8086", "device": "7010", "class": "010180"}]')


def listed_blocks(t, out, disks):
    """The 512 bytes each drive's /L512 listing under /A shows."""
    blocks = {}
    for disk in disks:
        at = out.find(enc(t["disk"] + "%d : " % disk + t["list_header"]))
        check(at >= 0, "no listing of drive %d under /A /L512" % disk)
        blocks[disk], _ = parse_listing(t, out[at:], disk, 32)
    return blocks


def every_channel_machine(blocks, secondary):
    """A machine file for the simulated PC with each drive answering with
    the block its emulated twin listed; `secondary` is the JSON of the
    secondary channel (a controller without drives, or none)."""
    def drive(disk):
        packet = ', "packet": true' if EVERY_CHANNEL_POSITIONS[disk][-1] else ""
        path = os.path.join(WORKDIR, "d%d.bin" % disk)
        with open(path, "wb") as f:
            f.write(blocks[disk])
        return '{"identify": "d%d.bin"%s}' % (disk, packet)
    return ('{"master": %s, "secondary": %s, "tertiary": {"master": %s, "slave": %s}, '
            '"quaternary": {"master": %s, "slave": %s}, "pci": %s}'
            % (drive(0), secondary, drive(4), drive(5), drive(6), drive(7), PIIX_PCI))


def without_bios_column(out):
    """The output with the BIOS cell of every overview row blanked, and the
    legend of its "?" left out: the emulator's BIOS knows its disks, the
    simulated PC compared with it has none described (the column has cases
    of its own)."""
    lines = out.split(b"\r\n")
    first = next((i for i, l in enumerate(lines) if l.startswith((b"Disk Where ", b"Disque Emplacement "))),
                 None)
    if first is None:
        return out
    at = lines[first].find(b"BIOS")
    for i in range(first + 1, len(lines)):
        if re.fullmatch(rb"[0-9A-F]{2}h[? ]", lines[i][at:at + 4]):
            lines[i] = lines[i][:at] + b"-   " + lines[i][at + 4:]
    return b"\r\n".join(l for l in lines if not l.startswith((b"  ?: ", b"  ? : ")))


def every_channel(emulator, secondary):
    """Under /A the drives of the tertiary and quaternary channels are found
    beside the primary's, and every line the DOS program prints is the line
    the Linux program prints on a simulated PC whose drives answer with the
    blocks the emulated drives gave (their /L512 listings under /A)."""
    need_emulator(emulator)
    for lang in ("en", "fr"):
        need_com(lang)
        t = TEXTS[lang]
        base = ["--lang", lang] + EVERY_CHANNEL_DRIVES
        blocks = listed_blocks(t, run_ok(emulator, base + ["/A", "/L512"]), sorted(EVERY_CHANNEL_POSITIONS))
        check_equal(blocks[5][0:2], b"\xc0\x85", "word 0 of the tertiary slave (a CD/DVD drive)")
        check_equal(blocks[6][0:2], b"\xc0\x85", "word 0 of the quaternary master (a CD/DVD drive)")
        machine = os.path.join(WORKDIR, "every-channel.json")
        with open(machine, "w") as f:
            f.write(every_channel_machine(blocks, secondary))
        program = os.path.join(BUILD_DIR, "platform", "linux", "drvscope-%s" % lang)
        if not os.path.isfile(program):
            raise Skip("%s not built" % program)
        for options in (["/A"], ["/A", "/X"], ["/A", "/L512"]):
            out = run_ok(emulator, base + options)
            on_linux = subprocess.run([program, "--machine", machine, "--output", "raw"] + options,
                                      stdout=subprocess.PIPE, check=True).stdout
            check_equal(without_bios_column(out), on_linux, "%s %s, %s build, against the simulated PC"
                        % (emulator, " ".join(options), lang))
            text = out.decode("cp437")
            for number in (4, 5, 6, 7):
                check(t["disk"] + "%d : " % number in text, "drive %d under %s" % (number, options))
            for l in text.split("\r\n"):
                check(len(l.split("\b")[-1]) <= 79, "line over 79 characters: %r" % l)


@case("drvscope.qemu.every_channel")
def _():
    every_channel("qemu", "{}")     # the PIIX's secondary channel, with no drive


@case("drvscope.bochs.every_channel")
def _():
    every_channel("bochs", "null")  # ata1 is off when no drive is there: it floats


@case("drvscope.qemu.q35_no_drive")
def _():
    """The ICH9 of QEMU's q35 runs its SATA controller in AHCI mode: no
    legacy channel answers. /A says so for each of the four positions at
    once and reports the AHCI function: six ports, none with a drive. The
    run without it sees the floating bus after each reset too: its error
    line at once, then the line that points at /A."""
    need_emulator("qemu")
    expected = {"en": ["IDE channel 1F0h/3F6h, no controller", "", "IDE channel 170h/376h, no controller",
                       "", "IDE channel 1E8h/3EEh, no controller", "", "IDE channel 168h/36Eh, no controller",
                       "", "Controller PCI 00:1F.2 8086h:2922h, SATA AHCI: 6 ports, 0 in use", "",
                       "No drive found.", ""],
                "fr": ["Canal IDE 1F0h/3F6h, pas de contrôleur", "", "Canal IDE 170h/376h, pas de contrôleur",
                       "", "Canal IDE 1E8h/3EEh, pas de contrôleur", "", "Canal IDE 168h/36Eh, pas de contrôleur",
                       "", "Contrôleur PCI 00:1F.2 8086h:2922h, SATA AHCI : 6 ports, 0 utilisés",
                       "", "Aucun disque trouvé.", ""]}
    floats = {"en": "No IDE controller here: /A reads the SATA and NVMe drives.",
              "fr": "Pas de contrôleur IDE ici : /A lit les disques SATA et NVMe."}
    ticks = {}
    for lang in ("en", "fr"):
        need_com(lang)
        t = TEXTS[lang]
        for options in (["/A"], ["/D0"]):
            res = run_tool("qemu", ["--lang", lang, "--machine", "q35", "--report-ticks"] + options)
            check_equal(res.code, 0, "exit code of %s on q35" % options)
            m = re.search(r"bios ticks: (\d+)", res.stderr)
            check(m is not None, "no tick count from the runner: %r" % res.stderr)
            ticks[(lang, options[0])] = int(m.group(1))
            out = res.stdout
            lines = out[len(banner_of(t, out)):].decode("cp437").split("\r\n")
            if options == ["/A"]:
                check_equal(lines, expected[lang], "q35 /A, %s build" % lang)
            else:
                check_equal(lines[-2], floats[lang], "the last line of /D0 on q35, %s build" % lang)
    for lang in ("en", "fr"):
        # A wait that ran out on a floating bus would last about 8.4 s (153
        # ticks): neither run makes one.
        for options in ("/A", "/D0"):
            check(ticks[(lang, options)] <= 9, "%s on q35 took %d ticks (%.2f s)"
                  % (options, ticks[(lang, options)], ticks[(lang, options)] * 0.0549))
    print("BIOS ticks on q35: " + ", ".join("%s %s: %d" % (k[0], k[1], v) for k, v in sorted(ticks.items())))


# ------------------------------------------------------------------ main

# ------------------------------------------ SATA drives behind AHCI (/A)

def listed_blocks(t, out, disks):
    """The 512 bytes each of `disks` listed with /L512, from the run's output."""
    blocks = {}
    for disk in disks:
        head = enc(t["disk"] + "%d : " % disk + t["list_header"])
        at = out.find(head)
        check(at >= 0, "no listing of drive %d in %r" % (disk, out[-300:]))
        blocks[disk], _ = parse_listing(t, out[at:], disk, 32)
    return blocks


def sata_machine(blocks, packet_ports, device="1f", function="2", ide=False):
    """A machine file with an AHCI function whose ports hold these blocks
    (port -> bytes), written as identify files beside it."""
    ports = []
    for port in range(6):
        if port not in blocks:
            ports.append("null")
            continue
        name = "port%d.bin" % port
        with open(os.path.join(WORKDIR, name), "wb") as f:
            f.write(blocks[port])
        ports.append('{"identify": "%s"%s}' % (name, ', "packet": true' if port in packet_ports
                                                else ""))
    return ('{"controller": %s, "pci": [{"address": "00:%s.0", "vendor": "8086", '
            '"device": "2918", "class": "060100"}, {"address": "00:%s.%s", "vendor": "8086", '
            '"device": "2922", "class": "010601", "abar": "febff000", "ports": [%s]}]}'
            % ("true" if ide else "false", device, device, function, ", ".join(ports)))


def run_sata(lang, drive_args, program_args, read_after=True):
    """One run with the BIOS's read of disk 80h after it: the output and
    the runner's line on that read (None without the read)."""
    extra = ["--read-disk-after"] if read_after else []
    r = run_tool("qemu", ["--lang", lang] + extra + drive_args + program_args)
    if r.code == 125:
        raise Failure("qemu-run failed as a tool: %s" % r.stderr.strip())
    check_equal(r.code, 0, "exit code of qemu-run %s" % " ".join(drive_args + program_args))
    if not read_after:
        return r.stdout, None
    verdict = [l for l in r.stderr.splitlines() if "INT 13h" in l]
    check(len(verdict) == 1, "the runner's line on the read after the program: %r" % r.stderr)
    return r.stdout, verdict[0]


Q35_DRIVES = ["--machine", "q35", "--ahci-port", "0", "1024/16/63", "--ahci-port", "1", "cdrom",
              "--ahci-port", "2", str(SECTORS_3TIB)]


@case("drvscope.qemu.q35_ahci")
def _():
    """q35: a disk, a CD/DVD drive and a 3 TiB disk on AHCI ports 0-2. The
    whole /A /X report of both builds is the one the Linux program gives on
    a simulated q35 holding the identify data the drives returned (read
    back with /A /L512); after each run the BIOS still reads the first
    AHCI disk (its sector 0 holds the image's name)."""
    need_emulator("qemu")
    for lang in ("en", "fr"):
        need_com(lang)
        t = TEXTS[lang]
        listed, verdict = run_sata(lang, Q35_DRIVES, ["/A", "/X", "/L512"])
        check("sector 0 of ahci0.img" in verdict, "%s after /L512: %s" % (lang, verdict))
        blocks = listed_blocks(t, listed, [8, 9, 10])
        check_equal(blocks[9][0:2], b"\xc0\x85", "word 0 of the CD/DVD drive")
        out, verdict = run_sata(lang, Q35_DRIVES, ["/A", "/X"])
        check("sector 0 of ahci0.img" in verdict, "%s after /A /X: %s" % (lang, verdict))
        machine = sata_machine({0: blocks[8], 1: blocks[9], 2: blocks[10]}, {1})
        check_equal(without_bios_column(out), run_on_linux(lang, machine, b"", ["/A", "/X"]),
                    "%s report on q35 against the simulated PC on the same data" % lang)
        text = out.decode("cp437")
        for n, rate in ((0, "1.5"), (1, "1.5"), (2, "1.5")):
            header = "%s%d (PCI 00:1F.2 8086h:2922h, AHCI 1.0), %s Gb/s" % (
                "SATA port " if lang == "en" else "Port SATA ", n,
                rate if lang == "en" else rate.replace(".", ","))
            check(header in text, "%s header of port %d in %r" % (lang, n, text))
        check(EXTENDED[lang]["lba48"] % SECTORS_3TIB in text, "%s LBA48 line" % lang)
        for l in text.split("\r\n"):
            check(len(l) <= 79, "line over 79 characters: %r" % l)


def smart_lines(out, t):
    """The SMART lines of the first drive report in a run's output: from
    its health line to the next line that is not indented, or the speed
    line."""
    lines = out.decode("cp437").split("\r\n")
    label = SMART_LABEL[t is FR]
    first = next(i for i, l in enumerate(lines) if l.startswith(label))
    last = next((i for i in range(first, len(lines))
                 if not lines[i].startswith(" ") or lines[i].startswith(t["speed"])), len(lines))
    return lines[first:last]


SMART_LABEL = {False: "  SMART health", True: "  \u00c9tat SMART"}


@case("drvscope.qemu.q35_a20_off")
def _():
    """q35 with A20 off: the controller's registers at FEBFF000h would read
    at FEAFF000h; the program turns A20 on, reads the disk on port 0 as with
    A20 on, and turns it off again; the BIOS still reads the disk."""
    need_emulator("qemu")
    drives = ["--machine", "q35", "--ahci-port", "0", "1024/16/63"]
    for lang in ("en", "fr"):
        need_com(lang)
        r = run_tool("qemu", ["--lang", lang, "--a20-off", "--read-disk-after"] + drives + ["/A"])
        check_equal(r.code, 0, "%s exit code with A20 off" % lang)
        check_equal(sorted(r.stderr.strip().splitlines()),
                    ["qemu-run: A20 after the program: off",
                     "qemu-run: INT 13h read of disk 80h after the program: sector 0 of ahci0.img"],
                    "%s runner lines" % lang)
        check_equal(r.stdout, run_ok("qemu", ["--lang", lang] + drives + ["/A"]),
                    "%s report with A20 off and on" % lang)


@case("drvscope.qemu.q35_break_a20")
def _():
    """A Ctrl-Break while the program has A20 on for the controller (at the
    22nd write, in the SATA disk's summary) ends it at once with 255, and
    the gate is off again as the program found it."""
    need_emulator("qemu")
    drives = ["--machine", "q35", "--ahci-port", "0", "1024/16/63"]
    for lang in ("en", "fr"):
        need_com(lang)
        r = run_tool("qemu", ["--lang", lang, "--a20-off", "--break-at", "22"] + drives + ["/A"])
        check_equal(r.code, 255, "%s exit code after Ctrl-Break" % lang)
        check_equal(r.stderr.strip().splitlines(), ["qemu-run: A20 after the program: off"],
                    "%s A20 after Ctrl-Break" % lang)
        check(TEXTS[lang]["disk"].encode("cp437") + b"8" in r.stdout,
              "%s: the break came after the SATA disk's header" % lang)


@case("drvscope.qemu.q35_ahci_smart")
def _():
    """SMART over an AHCI port (/A /S) gives the lines the same QEMU disk
    gives on the PIIX's primary channel (/D0 /S), in both builds, and the
    BIOS still reads the disk after the four borrows of its port."""
    need_emulator("qemu")
    for lang in ("en", "fr"):
        need_com(lang)
        t = TEXTS[lang]
        out, verdict = run_sata(lang, ["--machine", "q35", "--ahci-port", "0", "1024/16/63"],
                                ["/A", "/S"])
        check("sector 0 of ahci0.img" in verdict, "%s: %s" % (lang, verdict))
        ide = run_ok("qemu", ["--lang", lang, "/D0", "/S"])
        sata_smart = smart_lines(out, t)
        check(len(sata_smart) >= 3, "%s SMART lines over AHCI: %r" % (lang, sata_smart))
        check_equal(sata_smart, smart_lines(ide, t), "%s SMART over AHCI and over PIIX" % lang)


@case("drvscope.qemu.smart_extended")
def _():
    """/S /X on QEMU's disk, on the PIIX's primary channel (pc) and on an
    AHCI port (q35): the SMART lines as with /S alone, both logs read, and no
    error line anywhere. QEMU's identify data claims neither a host protected
    area nor a configuration overlay, so no capacity line is printed and
    neither command is sent."""
    need_emulator("qemu")
    for lang in ("en", "fr"):
        need_com(lang)
        t = TEXTS[lang]
        error = "Error #" if lang == "en" else "Erreur n°"  # the error line of a refused command
        ide = run_ok("qemu", ["--lang", lang, "/D0", "/S", "/X"])
        sata, _ = run_sata(lang, ["--machine", "q35", "--ahci-port", "0", "1024/16/63"], ["/A", "/S", "/X"])
        for where, out in (("pc IDE", ide), ("q35 AHCI", sata)):
            text = out.decode("cp437")
            check_equal(smart_lines(out, t), SMART[lang], "%s SMART lines with /X on %s" % (lang, where))
            check(error not in text, "%s: an error line on %s: %r" % (lang, where, text))
            for label in ("  Native maximum", "  Overlay maximum", "  Maximum natif", "  Maximum configurable"):
                check(label not in text, "%s: %s on %s" % (lang, label, where))
            for l in text.split("\r\n"):
                # A backspace takes back the character before it.
                check(len(l) - 2 * l.count("\b") <= 79, "line over 79 characters: %r" % l)
# ------------------------------------------ the overview (/B) and the BIOS column

def overview_rows(out, lang):
    """The lines of the overview table after its headings."""
    lines = out.decode("cp437").split("\r\n")
    heading = "Disk Where" if lang == "en" else "Disque Emplacement"
    first = next(i for i, l in enumerate(lines) if l.startswith(heading))
    return [l for l in lines[first + 1:] if l]


def bios_column(row, lang):
    return row[61 if lang == "en" else 62:][:3]


@case("drvscope.qemu.q35_brief")
def _():
    """q35 with two AHCI disks of different sizes and a CD/DVD drive: /B
    prints the banner and one line per drive; the 300000000-sector disk
    (153.6 GB) reads 153 GB, cut to three digits as smartctl writes it; SeaBIOS gives no device path for AHCI, so the BIOS column
    comes from the sizes: 80h and 81h for the disks, none for the CD."""
    need_emulator("qemu")
    drives = ["--machine", "q35", "--ahci-port", "0", "1024/16/63", "--ahci-port", "1", "300000000",
              "--ahci-port", "2", "cdrom"]
    for lang in ("en", "fr"):
        need_com(lang)
        out, verdict = run_sata(lang, drives, ["/B"])
        check("sector 0 of ahci0.img" in verdict, "%s after /B: %s" % (lang, verdict))
        rows = overview_rows(out, lang)
        check_equal(len(rows), 3, "%s table rows %r" % (lang, rows))
        check((" 153 GB " if lang == "en" else " 153 Go ") in rows[1], "%s capacity: %r" % (lang, rows[1]))
        check_equal([bios_column(r, lang) for r in rows], ["80h", "81h", "-  "], "%s BIOS column" % lang)
        check_equal(len(out.decode("cp437").split("\r\n")), 1 + len(TEXTS[lang]["banner"]) + 1 + 1 + 3 + 1,
                    "%s: the banner, its empty line, the headings and three rows" % lang)
        for l in out.decode("cp437").split("\r\n"):
            check(len(l) <= 79, "line over 79 characters: %r" % l)


@case("drvscope.qemu.pc_bios_column")
def _():
    """QEMU pc with a master and a slave of one size: only the device path
    SeaBIOS gives for IDE (PCI 00:01.1, channel 0, master or slave) can tell
    them apart, and their rows say 80h and 81h."""
    need_emulator("qemu")
    for lang in ("en", "fr"):
        need_com(lang)
        r = run_tool("qemu", ["--lang", lang, "--master", "1024/16/63", "--slave", "1024/16/63", "/B"])
        check_equal(r.code, 0, "exit code of /B")
        rows = overview_rows(r.stdout, lang)
        check_equal([bios_column(row, lang) for row in rows], ["80h", "81h"], "%s BIOS column %r" % (lang, rows))


@case("drvscope.qemu.pc_ahci")
def _():
    """QEMU pc with an AHCI controller added beside the PIIX: the IDE disk
    as drive 0, the SATA disk and CD/DVD drive as drives 8 and 9. (The
    BIOS's disk 80h is the IDE master here: the read after the run is the
    q35 cases' business.)"""
    need_emulator("qemu")
    g = (2048, 16, 63)
    for lang in ("en", "fr"):
        need_com(lang)
        t = TEXTS[lang]
        drives = ["--ahci-port", "0", geometry_arg(g), "--ahci-port", "3", "cdrom"]
        out, _ = run_sata(lang, drives, ["/A"], read_after=False)
        text = out.decode("cp437")
        port = "SATA port " if lang == "en" else "Port SATA "
        check(enc(t["disk"] + "0 : ") + summary(t, qemu_drive((1024, 16, 63), 1)) in out,
              "%s IDE master in %r" % (lang, text))
        sata0 = enc(port + "0 (PCI 00:02.0 8086h:2922h, AHCI 1.0), "
                    + ("1.5" if lang == "en" else "1,5") + " Gb/s\r\n" + t["disk"] + "8 : ")
        at = out.find(sata0)
        check(at >= 0, "%s SATA port 0 and drive 8 in %r" % (lang, text))
        rest = out[at + len(sata0):]
        check(rest.startswith(summary(t, Drive(*g, serial="QM00005", firmware="2.5+",
                                               model="QEMU HARDDISK"))),
              "%s summary of the SATA disk: %r" % (lang, rest[:300]))
        check(enc(port + "3 (PCI 00:02.0 8086h:2922h, AHCI 1.0)") in out, "%s port 3" % lang)
        check(enc(t["disk"] + "9 : " + ATAPI[lang]["done"]) in out, "%s drive 9" % lang)


# ------------------------------------------------- NVMe drives (/A)

# What QEMU 7.2's NVMe model says of itself: the controller line, and the
# summary of a namespace of SECTORS 512-byte blocks with the serial the
# runner gives the n-th drive.
NVME = {
    "en": {"controller": "Controller PCI %s 1B36h:0010h, NVMe 1.4, PCIe 2.5 GT/s x1: 1 namespace",
           "namespace": "NVMe namespace 1 (PCI %s 1B36h:0010h)",
           "summary": ["  Serial number       : NVME%04d", "  Reference           : 7.2.22",
                       "  Model               : QEMU NVMe Ctrl",
                       "  Capacity            : %d bytes (%s)", "  Block size          : 512 bytes",
                       "  Namespaces          : 1 of 256"],
           "health": "  SMART health        : passed", "version": "  NVMe version        : 1.4",
           "formats": "  LBA formats         : 512+0 best (in use), 512+8 best"},
    # 80 columns with the count: the count goes on a line of its own.
    "fr": {"controller": "Contrôleur PCI %s 1B36h:0010h, NVMe 1.4, PCIe 2,5 GT/s x1 :\r\n  1 espace de noms",
           "namespace": "Espace de noms NVMe 1 (PCI %s 1B36h:0010h)",
           "summary": ["  Numéro de série       : NVME%04d", "  Référence             : 7.2.22",
                       "  Modèle                : QEMU NVMe Ctrl",
                       "  Capacité              : %d octets (%s)",
                       "  Taille de bloc        : 512 octets", "  Espaces de noms       : 1 sur 256"],
           "health": "  État SMART            : bon", "version": "  Version NVMe          : 1.4",
           "formats": "  Formats LBA           : 512+0 optimal (utilisé), 512+8 optimal"},
}

# The admin commands the program may send (Identify, Get Log Page, Get
# Features), by QEMU's opcode; its command IDs start at A000h, the BIOS's
# are its queue slots.
NVME_ALLOWED = {0x06, 0x02, 0x0A}
NVME_TRACE = re.compile(r"pci_nvme_admin_cmd cid (\d+) sqid (\d+) opc (0x[0-9a-f]+)")


def nvme_block(lang, disk, pci, serial, sectors):
    """The lines from a namespace's header to its summary's last line."""
    n = NVME[lang]
    lines = [n["namespace"] % pci, TEXTS[lang]["disk"] + "%d : " % disk + TEXTS[lang]["done"]]
    s = n["summary"]
    lines += [s[0] % serial, s[1], s[2], s[3] % (sectors * 512, decimal_size(sectors * 512, lang)), s[4], s[5]]
    return "\r\n".join(lines) + "\r\n"


def run_traced(lang, args):
    """One run with QEMU's trace of NVMe admin commands: the output, the
    runner's lines on standard error and the commands this program sent
    (command ID 0A000h and up), as (opcode, count) pairs."""
    trace = os.path.join(WORKDIR, "nvme-trace-%s.log" % lang)
    if os.path.exists(trace):
        os.remove(trace)
    old = os.environ.get("DRVSCOPE_QEMU_EXTRA")
    os.environ["DRVSCOPE_QEMU_EXTRA"] = "-trace enable=pci_nvme_admin_cmd,file=%s" % trace
    try:
        r = run_tool("qemu", ["--lang", lang] + args)
    finally:
        if old is None:
            del os.environ["DRVSCOPE_QEMU_EXTRA"]
        else:
            os.environ["DRVSCOPE_QEMU_EXTRA"] = old
    if r.code == 125:
        raise Failure("qemu-run failed as a tool: %s" % r.stderr.strip())
    check_equal(r.code, 0, "exit code of qemu-run %s" % " ".join(args))
    ours = {}
    with open(trace) as f:
        for line in f:
            m = NVME_TRACE.search(line)
            if m and int(m.group(1)) >= 0xA000:
                check_equal(int(m.group(2)), 0, "submission queue of command %s" % line.strip())
                opcode = int(m.group(3), 16)
                ours[opcode] = ours.get(opcode, 0) + 1
    check(set(ours) <= NVME_ALLOWED, "%s: opcodes sent: %r" % (lang, sorted(ours)))
    return r.stdout, r.stderr, ours


def check_screen_width(out):
    """Every line within 79 columns, as the screen shows it (the speed line
    writes its result over its progress text with backspaces)."""
    for l in out.decode("cp437").split("\r\n"):
        shown = l.rsplit("\b", 1)[-1]
        check(len(shown) <= 79, "line over 79 characters: %r" % l)


@case("drvscope.qemu.pc_nvme")
def _():
    """QEMU pc with its IDE disk and an NVMe drive of 131072 blocks: /A
    reports both, the NVMe namespace as drive 8 with QEMU's model, the
    serial given and its size; the program sent only Identify commands and
    Get Features fillers, 512 in all (lcm of SeaBIOS's 64-entry SQ and twice
    its 256-entry CQ). After the run the BIOS reads its disk 80h, the IDE
    master, which the program left selected and through its reset."""
    need_emulator("qemu")
    for lang in ("en", "fr"):
        need_com(lang)
        out, err, ours = run_traced(lang, ["--nvme", "131072", "--read-disk-after", "/A"])
        check_equal(err.strip(), "qemu-run: INT 13h read of disk 80h after the program: sector 0 of master.img",
                    "%s read after the program" % lang)
        check(enc(TEXTS[lang]["disk"] + "0 : " + TEXTS[lang]["done"]) in out, "%s IDE master" % lang)
        expected = NVME[lang]["controller"] % "00:02.0" + "\r\n" + nvme_block(lang, 8, "00:02.0", 1, 131072)
        check(enc(expected) in out, "%s NVMe block in %r" % (lang, out[-700:]))
        check_equal(sum(ours.values()), 512, "%s commands sent" % lang)
        check_equal(ours.get(0x02, 0), 0, "%s: Get Log Page without /S" % lang)
        check_screen_width(out)


@case("drvscope.qemu.q35_two_nvme")
def _():
    """q35 with an AHCI disk and two NVMe drives: the namespaces are drives
    8 and 9 in PCI scan order (00:01.0, 00:02.0), the AHCI disk at 00:1F.2
    drive 10; /A /X /S in both builds, every line within 79 columns; each
    controller got 512 commands, the health log once; the BIOS still reads
    its AHCI disk 80h after."""
    need_emulator("qemu")
    args = ["--machine", "q35", "--ahci-port", "0", "1024/16/63", "--nvme", "131072", "--nvme", "32768",
            "--read-disk-after", "/A", "/X", "/S"]
    for lang in ("en", "fr"):
        need_com(lang)
        out, err, ours = run_traced(lang, args)
        check("sector 0 of ahci0.img" in err, "%s: %s" % (lang, err))
        text = out.decode("cp437")
        first = text.find(NVME[lang]["controller"] % "00:01.0")
        second = text.find(NVME[lang]["controller"] % "00:02.0")
        sata = text.find(TEXTS[lang]["disk"] + "10 : ")
        check(0 <= first < second < sata, "%s: order of the controllers in %r" % (lang, text))
        for disk, pci, serial, sectors in ((8, "00:01.0", 1, 131072), (9, "00:02.0", 2, 32768)):
            check(nvme_block(lang, disk, pci, serial, sectors) in text, "%s namespace of %s" % (lang, pci))
        for key in ("health", "version", "formats"):
            check_equal(text[first:sata].count(NVME[lang][key]), 2, "%s %s lines" % (lang, key))
        check_equal(sum(ours.values()), 1024, "%s commands sent to both" % lang)
        check_equal(ours.get(0x02, 0), 2, "%s health logs read" % lang)
        check_screen_width(out)


@case("drvscope.qemu.nvme_not_started")
def _():
    """With the floppy alone in SeaBIOS's boot order the NVMe controller is
    never enabled (CC.EN 0): the program says so under the controller's
    line, with the version it read, and writes nothing to it (QEMU's trace
    shows register reads only); the BIOS still reads its IDE disk."""
    need_emulator("qemu")
    for lang in ("en", "fr"):
        need_com(lang)
        trace = os.path.join(WORKDIR, "nvme-off-%s.log" % lang)
        old = os.environ.get("DRVSCOPE_QEMU_EXTRA")
        os.environ["DRVSCOPE_QEMU_EXTRA"] = "-trace enable=pci_nvme_mmio_*,file=%s" % trace
        try:
            out, verdict = run_sata(lang, ["--strict-boot", "--nvme", "131072"], ["/A"])
        finally:
            if old is None:
                del os.environ["DRVSCOPE_QEMU_EXTRA"]
            else:
                os.environ["DRVSCOPE_QEMU_EXTRA"] = old
        check("sector 0 of master.img" in verdict, "%s: %s" % (lang, verdict))
        line = {"en": "Controller PCI 00:02.0 1B36h:0010h, NVMe 1.4, PCIe 2.5 GT/s x1: not read\r\n"
                      "  Not started: the BIOS left the controller off (CC.EN 0), not read.\r\n",
                "fr": "Contrôleur PCI 00:02.0 1B36h:0010h, NVMe 1.4, PCIe 2,5 GT/s x1 : non lu\r\n"
                      "  Non démarré : le BIOS a laissé le contrôleur éteint (CC.EN 0), non lu.\r\n"}[lang]
        # The controller's lines close the report; the overview follows,
        # with a row that says the controller was found and why it was not read.
        check(enc(line + "\r\n") in out, "%s: %r" % (lang, out[-400:]))
        row = {"en": "   - PCI 00:02.0      -    NVMe: not started\r\n",
               "fr": "     - PCI 00:02.0       -    NVMe : non démarré\r\n"}[lang]
        check(enc(row) in out, "%s row of the controller: %r" % (lang, out[-400:]))
        with open(trace) as f:
            events = [l.split()[0] for l in f if l.startswith("pci_nvme_mmio")]
        check(events and all(e == "pci_nvme_mmio_read" for e in events),
              "%s: register accesses other than reads: %r" % (lang, sorted(set(events))))


@case("drvscope.qemu.nvme_boot_disk")
def _():
    """Only an NVMe drive, booting from the floppy: the NVMe drive is BIOS
    disk 80h, and after /A /S (the admin queue borrowed and brought back
    round) the BIOS reads its sector 0 unchanged."""
    need_emulator("qemu")
    for lang in ("en", "fr"):
        need_com(lang)
        out, err, ours = run_traced(lang, ["--master", "none", "--nvme", "131072", "--read-disk-after",
                                           "/A", "/S"])
        check_equal(err.strip(), "qemu-run: INT 13h read of disk 80h after the program: sector 0 of nvme1.img",
                    "%s read after the program" % lang)
        check(enc(nvme_block(lang, 8, "00:02.0", 1, 131072)) in out, "%s summary" % lang)
        check_equal(sum(ours.values()), 512, "%s commands sent" % lang)


# ------------------------------------ the DOS program equals the Linux one

# QEMU 7.2's chipsets as the simulated PC models them: pc's PIIX3 (ISA
# bridge and IDE in compatibility mode, both channels decoding), q35's ICH9
# (LPC bridge and AHCI, no legacy channel).
PC_CHIPSET = [{"address": "00:01.0", "vendor": "8086", "device": "7000", "class": "060100"},
              {"address": "00:01.1", "vendor": "8086", "device": "7010", "class": "010180"}]
Q35_CHIPSET = [{"address": "00:1f.0", "vendor": "8086", "device": "2918", "class": "060100"}]
# The LBA formats of QEMU's NVMe namespaces: data size and metadata.
QEMU_NVME_FORMATS = [{"data_size": d, "metadata": m} for d in (512, 4096) for m in (0, 8, 16, 64)]


def qemu_smart_log(first, at, value):
    """A log sector as QEMU's IDE core answers READ LOG (hw/ide/core.c):
    version 1 in byte 0, one count byte, the checksum in byte 511."""
    sector = bytearray(512)
    sector[0] = first
    sector[at] = value
    sector[511] = (-sum(sector[:511])) & 0xFF
    return bytes(sector)


def disk_chunks(out, lang):
    """Each drive's part of a run's output, by its disk number."""
    text = out.decode("cp437")
    heads = list(re.finditer(r"^%s(\d+) : " % re.escape(TEXTS[lang]["disk"]), text, re.M))
    chunks = {}
    for i, m in enumerate(heads):
        end = heads[i + 1].start() if i + 1 < len(heads) else len(text)
        chunks[int(m.group(1))] = text[m.start():end]
    return chunks


def comparable(out, lang):
    """The lines of a run that the hardware alone decides: without the
    speed line (timing) and with the overview's BIOS column blanked (what
    the BIOS numbered)."""
    lines = out.decode("cp437").split("\r\n")
    heading = "Disk Where" if lang == "en" else "Disque Emplacement"
    kept, in_table = [], False
    for l in lines:
        if l.startswith(TEXTS[lang]["speed"]):
            continue
        if in_table and l:
            at = 61 if lang == "en" else 62
            l = l[:at] + "   " + l[at + 3:]
        in_table = in_table or l.startswith(heading)
        kept.append(l)
    return kept


def dos_equals_linux(qemu_args, build_machine):
    """For both builds: the DOS program's /A /X /S on QEMU equals the Linux
    program's on a machine file modelling the same hardware, built by
    build_machine(chunks, files) from the DOS program's own listings of the
    identify data, SMART sectors and NVMe structures (/A /S /L512 and
    /L4096); `files` writes a drive's part of a listing run into a file and
    returns its name. Every line but timing and the BIOS's numbers."""
    need_emulator("qemu")
    program_dir = os.path.join(BUILD_DIR, "platform", "linux")
    with open(os.path.join(WORKDIR, "qemu-error-log.bin"), "wb") as f:
        f.write(qemu_smart_log(1, 452, 0))
    with open(os.path.join(WORKDIR, "qemu-self-test-log.bin"), "wb") as f:
        f.write(qemu_smart_log(1, 508, 0))
    for lang in ("en", "fr"):
        need_com(lang)
        program = os.path.join(program_dir, "drvscope-%s" % lang)
        if not os.path.isfile(program):
            raise Skip("%s not built" % program)
        base = ["--lang", lang, "--output", "raw"] + qemu_args
        report = run_ok("qemu", base + ["/A", "/X", "/S"])
        ata = disk_chunks(run_ok("qemu", base + ["/A", "/S", "/L512"]), lang)
        nvme = disk_chunks(run_ok("qemu", base + ["/A", "/S", "/L4096"]), lang)

        def files(disk, listing):
            name = "%s-disk%d-%s.txt" % (lang, disk, "nvme" if listing is nvme else "ata")
            with open(os.path.join(WORKDIR, name), "wb") as f:
                f.write(listing[disk].encode("cp437"))
            return name

        machine = os.path.join(WORKDIR, "machine-%s.json" % lang)
        with open(machine, "w") as f:
            json.dump(build_machine({"ata": ata, "nvme": nvme}, files), f)
        linux = subprocess.run([program, "--machine", machine, "--output", "raw", "/A", "/X", "/S"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        check(linux.returncode in (0, 3), "%s Linux run: %s" % (lang, linux.stderr.decode(errors="replace")))
        dos_lines, linux_lines = comparable(report, lang), comparable(linux.stdout, lang)
        for i, (d, l) in enumerate(zip(dos_lines, linux_lines)):
            check_equal(d, l, "%s line %d, DOS on QEMU against Linux on the machine file" % (lang, i + 1))
        check_equal(len(dos_lines), len(linux_lines), "%s lines" % lang)


def ata_drive(chunks, files, disk, packet=False):
    """An ATA drive of the machine file from its listing: the identify
    block, and for a disk the SMART sectors and QEMU's two logs."""
    name = files(disk, chunks["ata"])
    if packet:
        return {"identify": name, "packet": True}
    return {"identify": name, "smart": {"data": name, "thresholds": name,
                                        "error_log": "qemu-error-log.bin",
                                        "self_test_log": "qemu-self-test-log.bin"}}


def qemu_nvme(chunks, files, disk, address, sizes):
    """QEMU's NVMe controller at `address`, its first namespace drive
    `disk`: its Identify Controller structure and health log as the DOS
    program listed them, a namespace of each size in QEMU's formats."""
    name = files(disk, chunks["nvme"])
    return {"address": address, "vendor": "1b36", "device": "0010", "class": "010802",
            "nvme": {"identify": name, "health_log": name,
                     "namespaces": [{"id": k, "blocks": n, "lba_formats": QEMU_NVME_FORMATS}
                                    for k, n in enumerate(sizes, 1)]}}


@case("drvscope.qemu.same_as_linux.pc_ide")
def _():
    dos_equals_linux([], lambda c, f: {"master": ata_drive(c, f, 0), "secondary": {"controller": True},
                                       "pci": PC_CHIPSET})


@case("drvscope.qemu.same_as_linux.pc_atapi")
def _():
    dos_equals_linux(["--slave", "cdrom"],
                     lambda c, f: {"master": ata_drive(c, f, 0), "slave": ata_drive(c, f, 1, packet=True),
                                   "secondary": {"controller": True}, "pci": PC_CHIPSET})


@case("drvscope.qemu.same_as_linux.q35_ahci")
def _():
    def machine(c, f):
        ports = [ata_drive(c, f, 8), None, ata_drive(c, f, 9, packet=True), None, None, None]
        return {"controller": False,
                "pci": Q35_CHIPSET + [{"address": "00:1f.2", "vendor": "8086", "device": "2922",
                                       "class": "010601", "abar": "febff000", "ports": ports}]}
    dos_equals_linux(["--machine", "q35", "--ahci-port", "0", "1024/16/63", "--ahci-port", "2", "cdrom"],
                     machine)


@case("drvscope.qemu.same_as_linux.nvme")
def _():
    dos_equals_linux(["--nvme", "131072"],
                     lambda c, f: {"master": ata_drive(c, f, 0), "secondary": {"controller": True},
                                   "pci": PC_CHIPSET + [qemu_nvme(c, f, 8, "00:02.0", [131072])]})


@case("drvscope.qemu.same_as_linux.two_namespaces")
def _():
    dos_equals_linux(["--master", "none", "--nvme", "131072+32768"],
                     lambda c, f: {"secondary": {"controller": True},
                                   "pci": PC_CHIPSET + [qemu_nvme(c, f, 8, "00:02.0", [131072, 32768])]})


# The fields of Identify Controller the extended block shows, decoded here
# from the bytes the same run's /L4096 listed: labels and words of each
# build, the ONCS bit names in bit order (bits 0-8).
NVME_FIELDS = {
    "en": {"id": "  Controller ID       : %d", "oui": "  IEEE OUI            : %s",
           "vendor": "  PCI vendor          : %04Xh, subsystem %04Xh", "mdts": "  Maximum transfer    : %d KB",
           "nvm": "  NVM commands        : ", "temps": "  Temperature limits  : warning %d °C, critical %d °C",
           "oncs": ["compare", "write uncorrectable", "dataset management", "write zeroes", "saved features",
                    "reservations", "timestamp", "verify", "copy"]},
    "fr": {"id": "  Numéro contrôleur     : %d", "oui": "  OUI IEEE              : %s",
           "vendor": "  Fabricant PCI         : %04Xh, sous-système %04Xh",
           "mdts": "  Transfert maximal     : %d Ko", "nvm": "  Commandes NVM         : ",
           "temps": "  Seuils de température : alerte %d °C, critique %d °C",
           "oncs": ["comparaison", "écriture non corrigible", "gestion des données", "écriture de zéros",
                    "fonctions enregistrées", "réservations", "horodatage", "vérification", "copie"]},
}


@case("drvscope.qemu.nvme_fields_from_listing")
def _():
    """QEMU's NVMe controller under /X prints the fields its Identify
    Controller structure holds, as this test decodes them from the bytes the
    program listed (/L4096) on the same machine: the IEEE OUI (bytes 73-75,
    the most significant last), the PCI vendor and subsystem vendor (words 0
    and 2), the controller ID (word 78), MDTS (byte 77, a power of two of
    QEMU's 4 KiB minimum page), ONCS (word 520) and WCTEMP/CCTEMP (words
    266 and 268, kelvin); TNVMCAP (bytes 280-295) is 0 on QEMU, so no
    capacity line."""
    need_emulator("qemu")
    for lang in ("en", "fr"):
        need_com(lang)
        t, x = TEXTS[lang], NVME_FIELDS[lang]
        base = ["--lang", lang, "--output", "raw", "--master", "none", "--nvme", "131072"]
        listed = disk_chunks(run_ok("qemu", base + ["/A", "/L4096"]), lang)[8].encode("cp437")
        blocks = listed_sectors(listed)
        check_equal([len(b) for b in blocks], [4096], "%s: one 4096-byte listing" % lang)
        d = blocks[0]
        word = lambda at: d[at] | d[at + 1] << 8
        oncs = word(520)
        names = [x["oncs"][n] for n in range(9) if oncs >> n & 1]
        expected = [x["id"] % word(78), x["oui"] % ("%02X%02X%02Xh" % (d[75], d[74], d[73])),
                    x["vendor"] % (word(0), word(2)), x["mdts"] % (4 << d[77]),
                    x["temps"] % (word(266) - 273, word(268) - 273)]
        check(d[77] != 0 and word(266) != 0 and word(268) != 0, "%s: QEMU's MDTS and limits set" % lang)
        check(not any(d[280:296]), "%s: QEMU reports no TNVMCAP" % lang)
        out = run_ok("qemu", base + ["/A", "/X"]).decode("cp437")
        lines = out.split("\r\n")
        for e in expected:
            check(e in lines, "%s: %r not in %r" % (lang, e, lines))
        # The NVM commands' names over the line and its continuations.
        at = next(i for i, l in enumerate(lines) if l.startswith(x["nvm"]))
        shown = lines[at][len(x["nvm"]):]
        for l in lines[at + 1:]:
            if not l.startswith(" " * len(x["nvm"])):
                break
            shown += " " + l.strip()
        check_equal(shown.split(", "), names, "%s NVM commands" % lang)
        label = {"en": "  Total capacity", "fr": "  Capacité totale"}[lang]
        check(not any(l.startswith(label) for l in lines), "%s: a capacity line" % lang)


# ------------------------------------------------- SMART (/S)

# QEMU's IDE core keeps fixed attributes for its hard disks and answers the
# three SMART reads on them; its value of each is the table below.
SMART = {
    "en": ["  SMART health        : passed",
           # QEMU's self-test log holds no test: its status 0 is no test run.
           "  SMART attributes    : 7, no self-test run",
           "   ID  T  Attribute                    Value  Worst  Threshold  Raw",
           "    1  P  Raw read error rate            100    100          6  0",
           "    3  P  Spin-up time                   100    100          0  16",
           "    4  L  Start/stop count               100    100         20  100",
           "    5  P  Reallocated sectors            100    100         36  0",
           "    9  P  Power-on hours                 100    100          0  1",
           "   12  P  Power cycles                   100    100          0  0",
           "  190  P  Airflow temperature             69     69         50  31 °C",
           "  T: P pre-failure, L life-span",
           # QEMU answers READ LOG of both logs, each empty.
           "  SMART error log     : 0 logged",
           "  SMART self-tests    : 0 logged"],
    "fr": ["  État SMART            : bon",
           "  Attributs SMART       : 7, aucun autotest lancé",
           "   ID  T  Attribut                    Valeur   Pire      Seuil  Brut",
           "    1  P  Erreurs de lecture brutes      100    100          6  0",
           "    3  P  Temps de démarrage             100    100          0  16",
           "    4  U  Démarrages et arrêts           100    100         20  100",
           "    5  P  Secteurs réalloués             100    100         36  0",
           "    9  P  Heures sous tension            100    100          0  1",
           "   12  P  Mises sous tension             100    100          0  0",
           "  190  P  Température de l'air            69     69         50  31 °C",
           "  T : P pré-défaillance, U usure",
           "  Erreurs SMART         : 0 enregistrées",
           "  Autotests SMART       : 0 enregistrés"],
}
SMART_NOT_SUPPORTED = {"en": "  SMART health        : not supported",
                       "fr": "  État SMART            : non supporté"}
SMART_LIST_HEADERS = {"en": ("SMART data sector : ", "SMART thresholds sector : "),
                      "fr": ("Secteur des données SMART : ", "Secteur des seuils SMART : ")}
# The listing the English program wrote on QEMU 7.2, kept for the simulated PC.
QEMU_SMART_LISTING = os.path.join(ROOT, "tests", "machines", "qemu-smart-listing.txt")


def listed_sectors(out):
    """Every 512-byte block listed in OUT, in order."""
    blocks, current = [], bytearray()
    for m in re.finditer(rb"^([0-9A-F]{4}):  ((?:[0-9A-F]{2} ){16})", out, re.M):
        if int(m.group(1), 16) == 0 and current:
            blocks.append(bytes(current))
            current = bytearray()
        current += bytes.fromhex(m.group(2).decode())
    if current:
        blocks.append(bytes(current))
    return blocks


def smart_on_qemu(lang):
    need_emulator("qemu")
    need_com(lang)
    t = TEXTS[lang]
    out = run_ok("qemu", ["--lang", lang, "/D0", "/S"])
    g = (1024, 16, 63)
    expected = (banner_of(t, out) + enc(t["disk"] + "0 : ") + summary(t, qemu_drive(g, 1))
                + b"".join(line(x) for x in SMART[lang]) + speed_failed(t) + b"\r\n")
    check_equal(out, expected, "%s report of QEMU's disk with /S" % lang)


@case("drvscope.qemu.en.smart")
def _():
    smart_on_qemu("en")


@case("drvscope.qemu.fr.smart")
def _():
    smart_on_qemu("fr")


# The two sectors whole, as QEMU answers them: the same bytes as the
# listing kept for the simulated PC, each summing to 0; the data sector
# still shows QEMU's own offline status (82h: autosave on) and no self-test
# run, which SAVE or a self-test would have changed.
@case("drvscope.qemu.smart_listing")
def _():
    need_emulator("qemu")
    for lang in ("en", "fr"):
        need_com(lang)
        out = run_ok("qemu", ["--lang", lang, "/D0", "/S", "/L512"])
        data_header, thresholds_header = SMART_LIST_HEADERS[lang]
        at = out.find(enc(data_header) + b"\r\n\r\n")
        check(at > 0 and out.find(enc(thresholds_header) + b"\r\n\r\n") > at,
              "%s listing headers: %r" % (lang, out[-200:]))
        blocks = listed_sectors(out)
        check_equal(len(blocks), 3, "%s blocks listed (identify, data, thresholds)" % lang)
        with open(QEMU_SMART_LISTING, "rb") as f:
            kept = listed_sectors(f.read())
        check_equal(blocks[1:], kept[1:], "%s SMART sectors against the kept listing" % lang)
        for name, block in (("data", blocks[1]), ("thresholds", blocks[2])):
            check_equal(sum(block) % 256, 0, "%s checksum of the %s sector" % (lang, name))
        check_equal(blocks[1][362:364], b"\x82\x00", "%s offline and self-test status" % lang)


@case("drvscope.bochs.smart")
def _():
    need_emulator("bochs")
    for lang in ("en", "fr"):
        need_com(lang)
        t = TEXTS[lang]
        out = run_ok("bochs", ["--lang", lang, "--master", "1024/16/63", "/D0", "/S"])
        head = banner_of(t, out) + enc(t["disk"] + "0 : ") + summary(t, bochs_drive((1024, 16, 63), 0))
        check_equal(out[:len(head)], head, "%s Bochs summary" % lang)
        check(out[len(head):].startswith(line(SMART_NOT_SUPPORTED[lang]) + enc(t["speed"])),
              "%s Bochs SMART line: %r" % (lang, out[len(head):len(head) + 120]))


def main(argv):
    global BUILD_DIR, WORKDIR
    if argv[1:] == ["--list"]:
        print(";".join(sorted(CASES)))
        return 0
    args = argv[1:]
    BUILD_DIR = os.environ.get("DRVSCOPE_BUILD_DIR") or os.path.join(ROOT, "build")
    if len(args) >= 2 and args[0] == "--build-dir":
        BUILD_DIR = os.path.abspath(args[1])
        args = args[2:]
    if len(args) != 1 or args[0] not in CASES:
        sys.stderr.write("usage: emulator_test.py [--build-dir DIR] CASE | --list\n")
        return 2
    with tempfile.TemporaryDirectory(prefix="drvscope-emutest-") as WORKDIR:
        return run_case(args[0])


BUILD_DIR = None
WORKDIR = None

if __name__ == "__main__":
    sys.exit(main(sys.argv))
