#!/usr/bin/env python3
"""Runs a DOS program once under DOSBox, headless, and checks what it wrote
to standard output and its exit code.

DOSBox mounts a fresh scratch directory as drive C: holding the program and
a batch file that runs it with its output redirected to OUT.TXT. The exit
code does not reach the host, so the batch file climbs a ladder of
IF ERRORLEVEL n lines, n = 0 to 255 (each true while the code is at least
n), and writes the last value reached to RC.TXT.

DOSBox has no IDE controller: every port of the primary channel reads 0xFF.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

CONFIG = """\
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=auto
cputype=auto
# Emulated time in step with real time: the PIT and the BIOS tick count run.
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
[autoexec]
"""


def batch_file(command):
    lines = ["@echo off", f"{command} > OUT.TXT", "SET RC=none"]
    lines += [f"IF ERRORLEVEL {n} SET RC={n}" for n in range(256)]
    lines += ["ECHO %RC%> RC.TXT", "exit"]
    return "\r\n".join(lines) + "\r\n"


RO_CONTENT = b"read-only\r\n"


def run_dosbox(dosbox, program, dos_dir, args, timeout, readonly_launcher=None,
               low_memory=None):
    """Returns (output bytes, exit code or None, faults of the scratch drive)."""
    scratch = tempfile.mkdtemp(prefix="drvscope-dosbox-")
    try:
        drive = os.path.join(scratch, "c")
        os.makedirs(os.path.join(drive, dos_dir))
        shutil.copy(program, os.path.join(drive, dos_dir, "DRVSCOPE.COM"))
        command = f"{dos_dir}\\DRVSCOPE" + (f" {args}" if args else "")
        if readonly_launcher:
            # The launcher puts RO.TXT, opened for reading, on handle 1.
            shutil.copy(readonly_launcher, os.path.join(drive, "ROSTDOUT.COM"))
            with open(os.path.join(drive, "RO.TXT"), "wb") as f:
                f.write(RO_CONTENT)
            command = f"ROSTDOUT {dos_dir}\\DRVSCOPE.COM" + (f" {args}" if args else "")
        if low_memory:
            # The launcher leaves the program about KIB KiB.
            kib, launcher = low_memory
            shutil.copy(launcher, os.path.join(drive, "LOWMEM.COM"))
            command = f"LOWMEM {kib} {dos_dir}\\DRVSCOPE.COM" + (f" {args}" if args else "")
        with open(os.path.join(drive, "RUN.BAT"), "w", newline="") as f:
            f.write(batch_file(command))
        conf = os.path.join(scratch, "dosbox.conf")
        with open(conf, "w") as f:
            f.write(CONFIG)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                   HOME=scratch)
        faults = []
        try:
            subprocess.run([dosbox, "-conf", conf, "-c", f"mount c {drive}", "-c", "c:",
                            "-c", "RUN.BAT"], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=timeout, check=False)
        except subprocess.TimeoutExpired:
            faults.append(f"DOSBox did not finish within {timeout} s")
        out_path = os.path.join(drive, "OUT.TXT")
        rc_path = os.path.join(drive, "RC.TXT")
        output = open(out_path, "rb").read() if os.path.exists(out_path) else None
        code = None
        if os.path.exists(rc_path):
            text = open(rc_path, "rb").read().decode("ascii", "replace").strip()
            code = int(text) if text.isdigit() else None
        if readonly_launcher:
            ro = open(os.path.join(drive, "RO.TXT"), "rb").read()
            if ro != RO_CONTENT:
                faults.append(f"RO.TXT, open for reading only, was changed: {ro!r}")
        return output, code, faults
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


LOAD_OFFSET = 0x100  # where DOS puts the first byte of a .COM file


def symbol_address(nm, elf, name):
    out = subprocess.run([nm, elf], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[2] == name:
            return int(fields[0], 16)
    raise SystemExit(f"{name} is not a symbol of {elf}")


def show(data):
    return "\n".join(repr(line) for line in data.split(b"\n"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dosbox", default="dosbox")
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument("--program", help="the .COM file to run")
    source.add_argument("--program-hex", help="the bytes of a .COM file to run, in hexadecimal")
    parser.add_argument("--dir", default="EN", help="DOS directory the program is run from")
    parser.add_argument("--enter-at", metavar="SYMBOL",
                        help="run a copy whose first instruction jumps to SYMBOL (from --elf): "
                             "reaches code that this emulated processor would skip")
    parser.add_argument("--elf", help="the linked ELF of --program, for --enter-at")
    parser.add_argument("--nm", default="nm")
    parser.add_argument("--readonly-stdout", metavar="LAUNCHER",
                        help="run the program through this launcher (ROSTDOUT.COM), with "
                             "standard output on a file open for reading only")
    parser.add_argument("--low-memory", nargs=2, metavar=("KIB", "LAUNCHER"),
                        help="run the program through this launcher (LOWMEM.COM), with about "
                             "KIB KiB of memory; KIB as need+N is N KiB more than the packed "
                             "program needs (--stub-elf)")
    parser.add_argument("--stub-elf", help="the packed program's unpack.elf, whose "
                                           "PACK_PROGRAM_PARAS is what it needs, for need+N")
    parser.add_argument("--args", default="", help="command tail")
    parser.add_argument("--expect", help="file with the exact bytes expected on standard output")
    parser.add_argument("--expect-like", metavar="COMMAND",
                        help="a host command whose standard output must be the same bytes")
    parser.add_argument("--expect-same-as", metavar="PROGRAM",
                        help="another .COM, run first in the same way: its output is expected")
    parser.add_argument("--expect-rc", type=int, default=0)
    parser.add_argument("--timeout", type=float, default=100)
    args = parser.parse_args()

    if args.low_memory and args.low_memory[0].startswith("need"):
        # The paragraphs the program needs from its PSP on, in whole KiB.
        if not args.stub_elf:
            parser.error("--low-memory need+N needs --stub-elf")
        paras = symbol_address(args.nm, args.stub_elf, "PACK_PROGRAM_PARAS")
        need_kib = -(-paras * 16 // 1024)
        kib = need_kib + int(args.low_memory[0][len("need"):] or "0")
        print(f"the program needs {paras:#x} paragraphs ({need_kib} KiB): a hole of {kib} KiB")
        args.low_memory = [str(kib), args.low_memory[1]]
    program = args.program
    if args.program_hex:
        handle, program = tempfile.mkstemp(suffix=".COM")
        with os.fdopen(handle, "wb") as f:
            f.write(bytes.fromhex(args.program_hex))
    if args.enter_at:
        image = bytearray(open(program, "rb").read())
        address = symbol_address(args.nm, args.elf, args.enter_at)
        displacement = address - (LOAD_OFFSET + 3)  # jmp rel16 is 3 bytes long
        image[0:3] = bytes([0xE9]) + displacement.to_bytes(2, "little", signed=True)
        handle, program = tempfile.mkstemp(suffix=".COM")
        with os.fdopen(handle, "wb") as f:
            f.write(image)
    try:
        output, code, faults = run_dosbox(args.dosbox, program, args.dir, args.args,
                                          args.timeout, args.readonly_stdout, args.low_memory)
    finally:
        if args.program_hex or args.enter_at:
            os.unlink(program)
    failures = list(faults)
    if output is None:
        failures.append("the program wrote no OUT.TXT (did DOSBox run the batch file?)")
        output = b""
    if code != args.expect_rc:
        failures.append(f"exit code {code}, expected {args.expect_rc}")
    references = []
    if args.expect:
        references.append((args.expect, open(args.expect, "rb").read()))
    if args.expect_like:
        host = subprocess.run(args.expect_like, shell=True, capture_output=True, check=False)
        references.append((args.expect_like, host.stdout))
    if args.expect_same_as:
        expected, _, other_faults = run_dosbox(args.dosbox, args.expect_same_as, args.dir,
                                               args.args, args.timeout, args.readonly_stdout,
                                               args.low_memory)
        failures += [f"{args.expect_same_as}: {fault}" for fault in other_faults]
        if not expected:
            failures.append(f"{args.expect_same_as} wrote nothing to compare with")
        references.append((args.expect_same_as, expected or b""))
    for name, expected in references:
        if output != expected:
            failures.append(f"output differs from {name}\n--- expected\n{show(expected)}\n"
                            f"--- got\n{show(output)}")
    print(f"DRVSCOPE {args.args} in DOSBox: {len(output)} bytes, exit code {code}")
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
