#!/usr/bin/env python3
"""Checks a linked DRVSCOPE.EFI before it ships; copies it to --out when it passes.

- an x86-64 PE32+ image of the EFI application subsystem;
- at most --max-bytes bytes (64 KiB: the program must fit where the
  firmware loads small tools, and stays as lean as the DOS build);
- no initialiser survives: the link map lists the two markers .CRT$XCA and
  .CRT$XCZ (kept by the link) and no .CRT$XC*/.CRT$XI* contribution between
  or beside them, nor any .init_array, .ctors, .fini_array or .dtors
  section. Nothing runs constructors before the entry.
"""
import argparse
import re
import shutil
import struct
import sys

INIT_GROUP = re.compile(r"^\s*[0-9A-Fa-f]{4}:[0-9A-Fa-f]{8}\s+([0-9A-Fa-f]{8})H\s+(\S+)")
MARKERS = {".CRT$XCA", ".CRT$XCZ"}
FORBIDDEN = re.compile(r"^(\.CRT\$X[CIPT].*|\.init_array.*|\.ctors.*|\.fini_array.*|\.dtors.*)$")


def check_pe(data):
    problems = []
    if data[:2] != b"MZ" or len(data) < 0x40:
        return ["not a PE image (no MZ header)"]
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        return ["not a PE image (no PE signature)"]
    machine = struct.unpack_from("<H", data, pe + 4)[0]
    magic, = struct.unpack_from("<H", data, pe + 24)
    subsystem, = struct.unpack_from("<H", data, pe + 24 + 68)
    if machine != 0x8664:
        problems.append(f"machine {machine:04X}h, not x86-64 (8664h)")
    if magic != 0x20B:
        problems.append(f"optional header magic {magic:03X}h, not PE32+ (20Bh)")
    if subsystem != 10:
        problems.append(f"subsystem {subsystem}, not an EFI application (10)")
    return problems


def check_map(text):
    problems = []
    markers = {}
    for line in text.splitlines():
        m = INIT_GROUP.match(line)
        if not m:
            continue
        length, name = int(m.group(1), 16), m.group(2)
        if name in MARKERS:
            markers[name] = length
        elif FORBIDDEN.match(name) and length != 0:
            problems.append(f"{name}: {length} bytes of initialisers survive; nothing runs them "
                            "(make the namespace-scope data constexpr or constant-initialised)")
    for name in sorted(MARKERS):
        if name not in markers:
            problems.append(f"the link map has no {name}: the initialiser check cannot see the table")
    return problems


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--map", required=True)
    ap.add_argument("--max-bytes", type=int, default=65536)
    ap.add_argument("--out")
    ap.add_argument("image")
    args = ap.parse_args()
    with open(args.image, "rb") as f:
        data = f.read()
    with open(args.map, encoding="latin-1") as f:
        text = f.read()
    problems = check_pe(data) + check_map(text)
    if len(data) > args.max_bytes:
        problems.append(f"{len(data)} bytes, more than {args.max_bytes}")
    for p in problems:
        print(f"{args.image}: {p}", file=sys.stderr)
    if problems:
        return 1
    print(f"{args.image}: {len(data)} bytes of {args.max_bytes}, no initialiser; "
          f"left: {args.max_bytes - len(data)} bytes of the {args.max_bytes} of the file")
    if args.out:
        shutil.copyfile(args.image, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
