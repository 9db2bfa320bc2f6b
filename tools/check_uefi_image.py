#!/usr/bin/env python3
"""Checks a linked DRVSCOPE.EFI before it ships; copies it to --out when it passes.

- an x86-64 PE32+ image of the EFI application subsystem;
- at most --max-bytes bytes (64 KiB: the program must fit where the
  firmware loads small tools, and stays as lean as the DOS build);
- no initialiser survives: the link map lists the two markers .CRT$XCA and
  .CRT$XCZ (kept by the link) and no .CRT$XC*/.CRT$XI* contribution between
  or beside them, nor any .init_array, .ctors, .fini_array or .dtors
  section. Nothing runs constructors before the entry;
- with --objdump, the index wait (WaitIndexLevel, by the map) holds two
  loops, one a level, each of them the port read, the test of the value
  read, the count of the read budget and the branch, in registers: no
  call, no memory access, no other port, at most 8 instructions (the
  loop's speed bounds the speed measurement, so a change of the compiler's
  flags must not put anything into it).
"""
import argparse
import re
import shutil
import struct
import subprocess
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


INDEX_WAIT = "?WaitIndexLevel@@YA_NG_N@Z"
SYMBOL = re.compile(r"^\s*[0-9A-Fa-f]{4}:[0-9A-Fa-f]{8}\s+(\S+)\s+([0-9A-Fa-f]{16})\s+\S+\s*$")
INSN = re.compile(r"^\s*([0-9a-f]+):\s+(\S+)\s*(.*?)\s*$")
MAX_LOOP = 8
# What a loop of the wait may hold besides its one port read: the value's
# test, the count in registers, a flag copied into the result, branches.
LOOP_MNEMONICS = re.compile(r"^(test|and|shr|bt|set[a-z]+|lea|mov|movz[a-z]*|inc|dec|add|sub|cmp"
                            r"|j[a-z]+)[bwlq]?$")


def routine_range(text, name):
    """[start, end) of a routine: its address in the map, up to the next symbol's."""
    addresses = sorted({int(m.group(2), 16) for m in map(SYMBOL.match, text.splitlines()) if m})
    for line in text.splitlines():
        m = SYMBOL.match(line)
        if m and m.group(1) == name:
            start = int(m.group(2), 16)
            later = [a for a in addresses if a > start]
            return start, later[0] if later else start + 0x1000
    return None


def disassembly(lines, start, end):
    """(address, mnemonic, operands) of objdump's lines in [start, end)."""
    insns = []
    for line in lines:
        m = INSN.match(line)
        if m:
            addr = int(m.group(1), 16)
            if start <= addr < end:
                insns.append((addr, m.group(2), m.group(3)))
    return insns


def index_wait_faults(insns):
    """What is wrong with the index wait's loops; nothing when both are tight."""
    by_addr = {addr: i for i, (addr, _, _) in enumerate(insns)}
    loops = []
    for end, (addr, mnemonic, operands) in enumerate(insns):
        if not mnemonic.startswith("j"):
            continue
        target = re.match(r"^(?:0x)?([0-9a-f]+)\b", operands)
        if not target or int(target.group(1), 16) >= addr or int(target.group(1), 16) not in by_addr:
            continue
        body = insns[by_addr[int(target.group(1), 16)]:end + 1]
        if any(m == "in" for _, m, _ in body):
            loops.append(body)
    # Only the innermost loops: none holds another.
    loops = [b for b in loops if not any(o is not b and b[0][0] <= o[0][0] and o[-1][0] <= b[-1][0]
                                         for o in loops)]
    faults = []
    if len(loops) != 2:
        faults.append(f"{len(loops)} polling loop(s) in the index wait, not 2 (one for each level)")
    for body in loops:
        where = f"the loop at {body[0][0]:#x}"
        reads = [i for i in body if i[1] == "in"]
        if len(reads) != 1 or reads[0][2] != "(%dx),%al":
            faults.append(f"{where}: {len(reads)} port reads, not one IN AL,DX")
        if len(body) > MAX_LOOP:
            faults.append(f"{where}: {len(body)} instructions, more than {MAX_LOOP}")
        for addr, mnemonic, operands in body:
            text = f"{addr:#x}: {mnemonic} {operands}".rstrip()
            if mnemonic == "in":
                continue
            if re.match(r"^(in|out|ins|outs)[bwlq]?$", mnemonic):
                faults.append(f"{where}: another port access: {text}")
            elif mnemonic.startswith("call"):
                faults.append(f"{where}: a call: {text}")
            elif "(" in operands and not mnemonic.startswith("lea"):
                faults.append(f"{where}: a memory access: {text}")
            elif not LOOP_MNEMONICS.match(mnemonic):
                faults.append(f"{where}: an instruction that is neither the test, the count nor "
                              f"the branch: {text}")
    return faults


def check_index_wait(objdump, image, text):
    span = routine_range(text, INDEX_WAIT)
    if span is None:
        return [f"the link map has no {INDEX_WAIT}: the index wait was inlined or renamed, "
                "and its loops cannot be checked"]
    out = subprocess.run([objdump, "-d", "--no-show-raw-insn", image], check=True,
                         capture_output=True, text=True).stdout
    return index_wait_faults(disassembly(out.splitlines(), *span))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--map", required=True)
    ap.add_argument("--max-bytes", type=int, default=65536)
    ap.add_argument("--out")
    ap.add_argument("--objdump", help="GNU objdump, to check the index wait's loops")
    ap.add_argument("image")
    args = ap.parse_args()
    with open(args.image, "rb") as f:
        data = f.read()
    with open(args.map, encoding="latin-1") as f:
        text = f.read()
    problems = check_pe(data) + check_map(text)
    if args.objdump and not problems:
        problems += check_index_wait(args.objdump, args.image, text)
    if len(data) > args.max_bytes:
        problems.append(f"{len(data)} bytes, more than {args.max_bytes}")
    for p in problems:
        print(f"{args.image}: {p}", file=sys.stderr)
    if problems:
        return 1
    waits = ", index wait tight" if args.objdump else ""
    print(f"{args.image}: {len(data)} bytes of {args.max_bytes}, no initialiser{waits}; "
          f"left: {args.max_bytes - len(data)} bytes of the {args.max_bytes} of the file")
    if args.out:
        shutil.copyfile(args.image, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
