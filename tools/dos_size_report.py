#!/usr/bin/env python3
"""Where the bytes of a real-mode DRVSCOPE program go.

Reads the linked ELF (symbols and their sizes) and the objects it was linked
from, and prints, as Markdown tables:
  - the image's sections (.text, .rodata, .data, .bss),
  - bytes per source file: each routine and constant of the image counted
    in the file that defines it (the link-time optimiser inlines small
    routines into their callers, whose file then carries their bytes),
  - the largest symbols of the image.

The objects are the compiler's link-time objects, whose symbol tables the
GCC-aware nm reads; the file name of an object is its source path with "/"
turned into "_" (platform/dos/CMakeLists.txt names them so). Those tables
list only global symbols: a routine or constant of an anonymous namespace
is placed in the one source file that defines its name.

With --packed, the table of sections ends with the size of the packed
.COM that ships (tools/dos_pack.py) and its share of the image, and a table
of the limits follows: the file's 32 KiB, the code's segment, the data's
segment, and the segment the unpacking code works in (from the pack/
folder beside the .COM), each with what is left of it.

  tools/dos_size_report.py build/dos/en/drvscope.elf build/dos/en/obj \
      --packed build/dos/en/DRVSCOPE.COM
"""

import argparse
import collections
import os
import re
import subprocess
import sys

IMAGE_SECTIONS = (".text", ".rodata", ".data")
# Suffixes the optimiser adds to the names of the routines it specialises.
CLONE_RE = re.compile(r"\.(constprop|part|isra|lto_priv|cold)\.\d+")


def run(args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def section_sizes(readelf, elf):
    sizes = {}
    for line in run([readelf, "-S", "-W", elf]).splitlines():
        m = re.match(r"\s*\[\s*\d+\]\s+(\S+)\s+\S+\s+[0-9a-f]+\s+[0-9a-f]+\s+([0-9a-f]+)", line)
        if m:
            sizes[m.group(1)] = int(m.group(2), 16)
    return sizes


def image_symbols(nm, elf):
    """(name, size, kind) of every sized symbol in the image's sections."""
    symbols = []
    for line in run([nm, "-S", "--size-sort", elf]).splitlines():
        parts = line.split()
        if len(parts) != 4:
            continue
        _, size, kind, name = parts
        symbols.append((name, int(size, 16), kind.lower()))
    return symbols


def symbol_values(nm, elf):
    values = {}
    for line in run([nm, elf]).splitlines():
        parts = line.split()
        if len(parts) == 3:
            values[parts[2]] = int(parts[0], 16)
    return values


def print_limits(nm, elf, packed_path):
    """What each limit of the real-mode program holds and has left."""
    program = symbol_values(nm, elf)
    stub = symbol_values(nm, os.path.join(os.path.dirname(packed_path), "pack", "unpack.elf"))
    packed = os.path.getsize(packed_path)
    data_top = program["__bss_end"] + program["STACK_RESERVE"]
    rows = [
        ("the packed `.COM` (at most 32768 bytes)", packed, 32768),
        ("the code's segment: `.text` from 100h (below 10000h)", program["__text_end"], 0x10000),
        ("the data's segment: `.rodata`, `.data`, `.bss` and `STACK_RESERVE` (below FFFEh)",
         data_top, 0xFFFE),
        ("the unpacking code's segment: the least SP it accepts, `PACK_REQ_SP` (below FFFEh)",
         stub["PACK_REQ_SP"], 0xFFFE),
    ]
    print("| Limit | Used | Left |")
    print("|---|---|---|")
    for name, used, limit in rows:
        print(f"| {name} | {used} | {limit - used} |")
    print(f"| memory the program needs from its PSP on (`__program_paras`) | "
          f"{program['__program_paras'] * 16} bytes | |")
    print()


def source_of(object_name, root):
    stem = object_name[:-2] if object_name.endswith(".o") else object_name
    # The stem is the source path with "/" turned into "_": find the path.
    for folder in ("platform_dos_", "common_", "driver_", "hw_", "report_", "messages_", "os_"):
        if stem.startswith(folder):
            return folder[:-1].replace("_", "/") + "/" + stem[len(folder):]
    return stem


def definitions(gcc_nm, objects_dir):
    """Symbol name -> source file, from the objects' own symbol tables."""
    defined = {}
    for name in sorted(os.listdir(objects_dir)):
        if not name.endswith(".o"):
            continue
        out = run([gcc_nm, "--defined-only", os.path.join(objects_dir, name)])
        for line in out.splitlines():
            parts = line.split()
            if parts:
                defined.setdefault(parts[-1], source_of(name, objects_dir))
    return defined


def local_definer(identifier, sources, root):
    """The one source file that defines `identifier` at the start of a line
    (after its type), or None when none or several do."""
    pattern = re.compile(r"^\S.*\b" + re.escape(identifier) + r"\s*[\[(=]", re.M)
    found = []
    for source in sources:
        try:
            with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            continue
        if pattern.search(text):
            found.append(source)
    return found[0] if len(found) == 1 else None


def identifier_of(demangled):
    """RunOnPort from "(anonymous namespace)::RunOnPort(SataPort const&)"."""
    head = demangled.split("(", 1)[0] if not demangled.startswith("(") else \
        demangled.split("::", 1)[-1].split("(", 1)[0]
    return head.split("::")[-1].split(" [")[0].strip()


def demangle(cxxfilt, names):
    if not names:
        return {}
    out = subprocess.run([cxxfilt], input="\n".join(names), check=True, capture_output=True,
                         text=True).stdout.splitlines()
    return dict(zip(names, out))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nm", default="nm")
    parser.add_argument("--gcc-nm", default="gcc-nm")
    parser.add_argument("--readelf", default="readelf")
    parser.add_argument("--cxxfilt", default="c++filt")
    parser.add_argument("--top", type=int, default=25, help="how many of the largest symbols")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), os.pardir),
                        help="the top of the source tree")
    parser.add_argument("--packed", help="the packed .COM, whose size ends the first table")
    parser.add_argument("elf")
    parser.add_argument("objects", help="the folder of the objects the ELF was linked from")
    args = parser.parse_args()

    sections = section_sizes(args.readelf, args.elf)
    image = sum(sections.get(s, 0) for s in IMAGE_SECTIONS)
    print("| Section | Bytes |")
    print("|---|---|")
    for s in IMAGE_SECTIONS + (".bss",):
        print(f"| `{s}` | {sections.get(s, 0)} |")
    print(f"| image (`.text` + `.rodata` + `.data`) | {image} |")
    if args.packed:
        packed = os.path.getsize(args.packed)
        print(f"| packed `.COM` (unpacking code and stream), {100 * packed / image:.1f} % "
              f"of the image | {packed} |")
    print()
    if args.packed:
        print_limits(args.nm, args.elf, args.packed)

    symbols = [s for s in image_symbols(args.nm, args.elf) if s[2] != "b"]
    defined = definitions(args.gcc_nm, args.objects)
    sources = sorted(set(defined.values()))
    demangled = demangle(args.cxxfilt, [n for n, _, _ in symbols])
    per_file = collections.Counter()
    for name, size, _ in symbols:
        base = CLONE_RE.sub("", name)
        source = defined.get(base) or defined.get(name)
        if source is None and name.startswith("CSWTCH."):
            source = "(tables the compiler built for switch statements)"
        if source is None:
            source = local_definer(identifier_of(CLONE_RE.sub("", demangled[name])), sources,
                                   args.root) or "(not placed: a name several files define, or none)"
        per_file[source] += size
    counted = sum(per_file.values())
    print("| Source file | Bytes |")
    print("|---|---|")
    for source, size in sorted(per_file.items(), key=lambda kv: (-kv[1], kv[0])):
        print(f"| `{source}` | {size} |")
    print(f"| not in any symbol (string literals, padding) | {image - counted} |")
    print()

    largest = sorted(symbols, key=lambda s: -s[1])[:args.top]
    print(f"| Symbol (largest {len(largest)}) | Section | Bytes |")
    print("|---|---|---|")
    for name, size, kind in largest:
        section = ".text" if kind == "t" else ".rodata" if kind == "r" else kind
        print(f"| `{demangled.get(name, name)}` | `{section}` | {size} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
