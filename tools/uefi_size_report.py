#!/usr/bin/env python3
"""Where the bytes of a DRVSCOPE.EFI go.

Reads the linked PE32+ image and the link map lld-link wrote beside it, and
prints, as Markdown tables:
  - the file's layout: the headers, each section's bytes in the file and in
    memory, and the padding up to the file alignment after each; the total,
    the limit (--max-bytes, 64 KiB) and what is left of it;
  - the base relocations (the 64-bit addresses the firmware adjusts when it
    loads the image elsewhere than its preferred base): entries, 4 KiB pages,
    bytes;
  - the bytes of each object of the link, and the largest symbols.

A symbol's bytes run to the next symbol of its section (or the end of its
group of the map): the padding before a symbol and the string literals
that have no name of their own count with the symbol before them. When the
objects were linked as bitcode (-flto), the link makes one object of the
whole program and the table per object has one line; link the same objects
built without -flto to see the bytes of each file.

  tools/uefi_size_report.py build/uefi/en/DRVSCOPE.EFI build/uefi/en/drvscope.map
"""

import argparse
import collections
import re
import shutil
import struct
import subprocess
import sys

GROUP = re.compile(r"^\s*([0-9A-Fa-f]{4}):([0-9A-Fa-f]{8})\s+([0-9A-Fa-f]{8})H\s+(\S+)\s+(\S+)\s*$")
SYMBOL = re.compile(r"^\s*([0-9A-Fa-f]{4}):([0-9A-Fa-f]{8})\s+(\S+)\s+[0-9A-Fa-f]{16}\s+(\S+)\s*$")
IMAGE_REL_BASED_ABSOLUTE = 0
IMAGE_REL_BASED_DIR64 = 10


def align_up(value, alignment):
    return (value + alignment - 1) // alignment * alignment


def pe_layout(data):
    """Headers, file and section alignment, and the sections of a PE32+ image."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    opt = pe + 24
    section_alignment, file_alignment = struct.unpack_from("<II", data, opt + 32)
    headers = struct.unpack_from("<I", data, opt + 60)[0]
    reloc_rva, reloc_size = struct.unpack_from("<II", data, opt + 112 + 5 * 8)
    sections = []
    table = opt + optional_size
    for i in range(count):
        at = table + 40 * i
        name = data[at:at + 8].rstrip(b"\0").decode("ascii", "replace")
        virtual_size, rva, raw_size, raw_at = struct.unpack_from("<IIII", data, at + 8)
        flags = struct.unpack_from("<I", data, at + 36)[0]
        sections.append({"name": name, "virtual": virtual_size, "rva": rva, "raw": raw_size,
                         "at": raw_at, "flags": flags})
    return {"headers": headers, "headers_used": table + 40 * count,
            "section_alignment": section_alignment, "file_alignment": file_alignment,
            "sections": sections, "reloc": (reloc_rva, reloc_size)}


def file_bytes(rva, size, sections, data):
    for s in sections:
        if s["rva"] <= rva and rva + size <= s["rva"] + s["raw"]:
            start = s["at"] + rva - s["rva"]
            return data[start:start + size]
    return b""


def base_relocations(data, layout):
    """(DIR64 entries, pages, padding entries) of the base relocation table."""
    rva, size = layout["reloc"]
    table = file_bytes(rva, size, layout["sections"], data)
    entries = pages = padding = 0
    at = 0
    while at + 8 <= len(table):
        _, block = struct.unpack_from("<II", table, at)
        if block < 8:
            break
        pages += 1
        for (word,) in struct.iter_unpack("<H", table[at + 8:at + block]):
            kind = word >> 12
            if kind == IMAGE_REL_BASED_DIR64:
                entries += 1
            elif kind == IMAGE_REL_BASED_ABSOLUTE:
                padding += 1
        at += block
    return entries, pages, padding


def read_map(text):
    """The map's groups (section, start, length, name) and symbols
    (section, offset, name, object)."""
    groups, symbols = [], []
    for line in text.splitlines():
        m = GROUP.match(line)
        if m and m.group(5) in ("CODE", "DATA"):
            groups.append((int(m.group(1), 16), int(m.group(2), 16), int(m.group(3), 16),
                           m.group(4)))
            continue
        m = SYMBOL.match(line)
        if m:
            symbols.append((int(m.group(1), 16), int(m.group(2), 16), m.group(3), m.group(4)))
    return groups, symbols


def symbol_sizes(groups, symbols):
    """(name, object, group name, bytes) of every symbol: up to the next
    symbol in its section, or to the end of its group."""
    ends = {}
    for section, start, length, name in groups:
        ends[section] = max(ends.get(section, 0), start + length)
    by_section = collections.defaultdict(list)
    for section, offset, name, obj in symbols:
        by_section[section].append((offset, name, obj))
    sized = []
    for section, items in by_section.items():
        items.sort()
        # Two names at one address (folded identical code): the bytes go
        # to the first of them only.
        for i, (offset, name, obj) in enumerate(items):
            following = [o for o, _, _ in items[i + 1:] if o > offset]
            end = following[0] if following else ends.get(section, offset)
            if i > 0 and items[i - 1][0] == offset:
                end = offset
            group = next((g for s, st, ln, g in groups if s == section and st <= offset < st + ln),
                         "?")
            sized.append((name, obj, group, max(0, end - offset)))
    return sized


def demangled(names):
    tool = shutil.which("llvm-undname")
    if not tool or not names:
        return {n: n for n in names}
    out = subprocess.run([tool], input="\n".join(names) + "\n", capture_output=True,
                         text=True).stdout.splitlines()
    # llvm-undname echoes each name, then its demangled form, then a blank line.
    result = {}
    pending = None
    for line in out:
        if pending is None:
            if line:
                pending = line
        else:
            result[pending] = line if line and not line.startswith("error") else pending
            pending = None
    return {n: result.get(n, n) for n in names}


def report(data, map_text, max_bytes, largest):
    layout = pe_layout(data)
    fa = layout["file_alignment"]
    lines = [f"Section alignment {layout['section_alignment']}, file alignment {fa}.", "",
             "| Part | In the file | Used | Padding | In memory |", "|---|---|---|---|---|"]
    lines.append(f"| headers ({len(layout['sections'])} sections) | {layout['headers']} | "
                 f"{layout['headers_used']} | {layout['headers'] - layout['headers_used']} | |")
    padding = layout["headers"] - layout["headers_used"]
    for s in layout["sections"]:
        used = min(s["virtual"], s["raw"])
        pad = s["raw"] - used
        padding += pad
        lines.append(f"| `{s['name']}` | {s['raw']} | {used} | {pad} | {s['virtual']} |")
    lines.append(f"| the file | {len(data)} | {len(data) - padding} | {padding} | |")
    lines += ["", f"Limit {max_bytes} bytes: {max_bytes - len(data)} left.", ""]
    entries, pages, pad_entries = base_relocations(data, layout)
    lines += [f"Base relocations: {entries} 64-bit addresses on {pages} pages "
              f"({layout['reloc'][1]} bytes: 8 a page, 2 an address, "
              f"{pad_entries} entries of padding).", ""]
    if map_text is None:
        return lines
    groups, symbols = read_map(map_text)
    sized = symbol_sizes(groups, symbols)
    per_object = collections.Counter()
    for name, obj, group, size in sized:
        if group != ".bss":
            per_object[obj] += size
    lines += ["| Object | Bytes in the file |", "|---|---|"]
    for obj, size in per_object.most_common():
        lines.append(f"| `{obj}` | {size} |")
    top = sorted(sized, key=lambda s: -s[3])[:largest]
    names = demangled([s[0] for s in top])
    lines += ["", f"| Symbol (largest {largest}) | Group | Bytes |", "|---|---|---|"]
    for name, obj, group, size in top:
        lines.append(f"| `{names[name]}` | `{group}` | {size} |")
    return lines


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("image")
    ap.add_argument("map", nargs="?")
    ap.add_argument("--max-bytes", type=int, default=65536)
    ap.add_argument("--largest", type=int, default=20)
    args = ap.parse_args()
    with open(args.image, "rb") as f:
        data = f.read()
    map_text = None
    if args.map:
        with open(args.map, encoding="latin-1") as f:
            map_text = f.read()
    print("\n".join(report(data, map_text, args.max_bytes, args.largest)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
