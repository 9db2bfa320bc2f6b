#!/usr/bin/env python3
"""Pack a linked real-mode DRVSCOPE image into a self-unpacking .COM.

The unpacked image (the bytes DOS would load at 100h) is compressed with the
program's own LZ format, described below, and put behind a small 8086 stub
(platform/dos/unpack.S) that unpacks it in place at 100h at start-up.

The stream, read by the stub front to back, mixes flag bytes and data bytes.
Bits come from a flag byte most significant bit first; a new flag byte is
read from the stream at the moment a bit is needed and the previous one is
used up, so the encoder reserves a flag byte where the decoder will look for
it. Each item starts with one bit:
  0  a literal: the next byte of the stream is copied to the output;
  1  a match: a number H (below), then one byte L, then a number N: copy N
     bytes from D = H*256 + L + 1 bytes back in the output (the copy may
     overlap what it writes: a run). H = 256 ends the stream.
A number v >= 2 is sent as its binary digits after the leading 1, each digit
followed by a bit that says whether another digit follows (1) or not (0).
The high part of the distance is sent as H + 2, the length N as itself
(N >= 2). Two bits thus carry the lengths 2 and 3 and the distances up to
512, which is where most of the matches of machine code fall.

Before packing, every 32-bit near call of the code (66h E8h, then a 32-bit
displacement) has its displacement replaced by the address it calls: calls
of one routine from many places then hold the same bytes, which the LZ
stage finds as matches. The image is scanned from its first byte to the
end of the code: at each position holding 66h E8h the four bytes after
them are changed and the scan goes on after them, else it moves one byte.
The stub undoes it after unpacking by the same scan (the two bytes it tests
are never among the changed ones, so both see the same ones).

Unpacking in place: the stub moves the stream and its decoder to the top of
the segment and writes the output from 100h upward, over the start of the
stream it has already read. The packer runs the decoder here, counting what
it has read and written, and finds the least distance between the output's
start and the stream's start that keeps every write below the next unread
byte; the stub is linked with that distance and refuses to run with less
memory than it needs.

The compressing half is tools/dos_pack_compress.cpp, which the DOS build
makes (build/dos/tools/dos_pack_compress): it finds the matches and the
cheapest sequence of items in milliseconds. This file checks each stream
it gets from it by decoding it as the stub does.

  tools/dos_pack.py pack --cxx g++ --objcopy objcopy --nm nm \\
      --elf drvscope.elf --image DRVSCOPE.BIN --stub platform/dos/unpack.S \\
      --ld platform/dos/unpack.ld --work DIR --out DRVSCOPE.COM \\
      [--compressor PATH] [-- CFLAGS...]
  tools/dos_pack.py stats [--compressor PATH] FILE...
"""

import argparse
import os
import subprocess
import sys
import tempfile

END_HIGH = 256          # the high part of the distance that ends the stream
MAX_DISTANCE = 65536    # H*256 + L + 1 with H <= 255
MAX_LENGTH = 0xFFFF     # the length goes into CX
COM_LIMIT = 32 * 1024    # the largest packed file (the image check holds it to this)
# Where the compressor is: --compressor, else this variable, else the
# default build tree's.
COMPRESSOR_VARIABLE = "DRVSCOPE_DOS_PACK_COMPRESS"
DEFAULT_COMPRESSOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build",
                                  "dos", "tools", "dos_pack_compress")


class BitWriter:
    """The stream's bits and bytes, as the compressor writes them (for
    streams built by hand)."""

    def __init__(self):
        self.out = bytearray()
        self.flag_at = None
        self.mask = 0

    def bit(self, b):
        if self.mask == 0:
            self.flag_at = len(self.out)
            self.out.append(0)
            self.mask = 0x80
        if b:
            self.out[self.flag_at] |= self.mask
        self.mask >>= 1

    def number(self, v):
        assert v >= 2
        digits = v.bit_length() - 1
        for i in range(digits - 1, -1, -1):
            self.bit((v >> i) & 1)
            self.bit(1 if i else 0)

    def byte(self, b):
        self.out.append(b)


CALL_PREFIX = b"\x66\xe8"   # operand size, CALL rel: calll in 16-bit code
CALL_FIELD = 4               # the displacement, then the next instruction


def filter_calls(data, code_end, to_addresses=True):
    """The call filter: with to_addresses, each call's displacement becomes
    the address it calls (displacement + the offset of the next
    instruction, 100h + its position + 6), else the other way round.
    Positions from 0 up to code_end (a count of bytes of the image)."""
    d = bytearray(data)
    limit = min(code_end, len(d))
    p = d.find(CALL_PREFIX, 0)
    while 0 <= p and p + len(CALL_PREFIX) + CALL_FIELD <= limit:
        at = p + len(CALL_PREFIX)
        field = int.from_bytes(d[at:at + CALL_FIELD], "little")
        after = 0x100 + at + CALL_FIELD
        field = (field + after if to_addresses else field - after) & 0xFFFFFFFF
        d[at:at + CALL_FIELD] = field.to_bytes(CALL_FIELD, "little")
        p = d.find(CALL_PREFIX, at + CALL_FIELD)
    return bytes(d)


def call_scan_count(code_end):
    """The positions the stub's scan tests: those a whole call (6 bytes)
    fits after, below the end of the code."""
    return max(0, code_end - len(CALL_PREFIX) - CALL_FIELD + 1)


def pack_image(image, code_end, compressor=None):
    """The stream of an image whose code ends code_end bytes in."""
    return compress(filter_calls(image, code_end), compressor)


def unpack_image(stream, code_end):
    """The stub's work: the stream decoded, then the calls put back."""
    return filter_calls(decompress(stream), code_end, to_addresses=False)


def compressor_path(given=None):
    path = given or os.environ.get(COMPRESSOR_VARIABLE) or DEFAULT_COMPRESSOR
    if not os.access(path, os.X_OK):
        raise SystemExit(f"no compressor at {path}: build dos_pack_compress "
                         f"(tools/dos_pack_compress.cpp) and give it with --compressor "
                         f"or {COMPRESSOR_VARIABLE}")
    return path


def compress(data, compressor=None):
    """The stream of data, from tools/dos_pack_compress.cpp: the matches
    found through hash chains (3-byte keys, 256 tries, and the nearest
    2-byte match within 4 KiB) and the cheapest sequence of items in bits,
    chosen from the end backward."""
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "in.bin")
        packed = os.path.join(work, "out.bin")
        with open(source, "wb") as f:
            f.write(bytes(data))
        subprocess.run([compressor_path(compressor), source, packed], check=True)
        with open(packed, "rb") as f:
            return f.read()


class StreamError(Exception):
    pass


def decompress(stream, with_margin=False, items=None):
    """The stub's decoder, step for step. With with_margin, also returns the
    least distance from the output's start to the stream's start for which
    no write reaches a byte of the stream not yet read: max(written - read)
    over every write, `read` counting the bytes read when it happens. A list
    given as items receives each item as (distance, length), 0 for a
    literal."""
    out = bytearray()
    pos = 0
    tag = 0x80
    margin = 0

    def take():
        nonlocal pos
        if pos >= len(stream):
            raise StreamError("the stream ends inside an item")
        pos += 1
        return stream[pos - 1]

    def bit():
        nonlocal tag
        tag <<= 1
        carry = tag >> 8
        tag &= 0xFF
        if tag == 0:                # the sentinel bit went out: a new flag byte
            tag = (take() << 1) | carry
            carry = tag >> 8
            tag &= 0xFF
        return carry

    def number():
        v = 1
        while True:
            v = (v << 1) | bit()
            if v > 0xFFFF:
                raise StreamError("a number past 16 bits")
            if not bit():
                return v

    while True:
        if not bit():
            out.append(take())
            margin = max(margin, len(out) - pos)
            if items is not None:
                items.append((0, 1))
            continue
        high = number() - 2
        if high >= END_HIGH:
            if high != END_HIGH:
                raise StreamError(f"a distance high part of {high}")
            break
        distance = (high << 8) + take() + 1
        length = number()
        if distance > len(out):
            raise StreamError(f"a distance of {distance} with {len(out)} bytes out")
        if length <= distance:      # no overlap: one slice
            start = len(out) - distance
            out += out[start:start + length]
        else:                       # a run: each byte may be one just written
            for _ in range(length):
                out.append(out[-distance])
        if items is not None:
            items.append((distance, length))
        margin = max(margin, len(out) - pos)
    if pos != len(stream):
        raise StreamError(f"{len(stream) - pos} bytes after the end of the stream")
    return (bytes(out), margin) if with_margin else bytes(out)


def run(args):
    subprocess.run(args, check=True)


def symbols(nm, elf):
    table = {}
    out = subprocess.run([nm, elf], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3:
            table[parts[2]] = int(parts[0], 16)
    return table


def pack(opts, cflags):
    with open(opts.image, "rb") as f:
        image = f.read()
    program = symbols(opts.nm, opts.elf)
    # The memory the program needs from its PSP on, in paragraphs: its
    # code, its data segment's data, .bss and the stack it keeps.
    program_paras = program["__program_paras"]
    if program["__image_end"] - 0x100 != len(image):
        raise SystemExit(f"{opts.image}: {len(image)} bytes, the ELF's image ends at "
                         f"{program['__image_end']:#x}")

    # The calls are filtered up to the end of the code (an offset in the
    # PSP's segment: the image starts at 100h).
    code_end = program["__text_end"] - 0x100
    stream = pack_image(image, code_end, opts.compressor)
    unpacked, margin = decompress(stream, with_margin=True)
    if filter_calls(unpacked, code_end, to_addresses=False) != image:
        raise SystemExit("the packed image does not unpack to the image")

    os.makedirs(opts.work, exist_ok=True)
    data = os.path.join(opts.work, "packed.bin")
    with open(data, "wb") as f:
        f.write(stream)
    stub_obj = os.path.join(opts.work, "unpack.o")
    stub_elf = os.path.join(opts.work, "unpack.elf")
    run([opts.cxx, *cflags, "-c", opts.stub, "-o", stub_obj,
         f"-DPACKED_DATA=\"{os.path.abspath(data)}\""])
    run([opts.cxx, "-m16", "-nostdlib", "-static", "-no-pie", "-Wl,--build-id=none",
         "-Wl,--no-warn-rwx-segments",
         "-Wl,-T," + opts.ld, f"-Wl,--defsym,PACK_PROGRAM_PARAS={program_paras:#x}",
         f"-Wl,--defsym,PACK_MARGIN={margin:#x}",
         f"-Wl,--defsym,PACK_CODE_END={program['__text_end']:#x}",
         f"-Wl,--defsym,PACK_CALL_SCAN={call_scan_count(code_end):#x}", stub_obj, "-o", stub_elf])
    run([opts.objcopy, "-O", "binary", stub_elf, opts.out])

    stub = symbols(opts.nm, stub_elf)
    with open(opts.out, "rb") as f:
        packed = f.read()
    start = stub["pack_stream"] - 0x100
    if packed[start:start + len(stream)] != stream:
        raise SystemExit(f"{opts.out}: the stream is not where the stub reads it")
    # The layout the stub uses at the least memory it accepts, checked again
    # here: the workspace (stream and decoder) ends PACK_STUB_STACK bytes
    # below SP, and the output from 100h must stay below the unread stream.
    workspace = stub["pack_workspace_end"] - stub["pack_stream"]
    lowest = stub["PACK_REQ_SP"] - stub["PACK_STUB_STACK"] - workspace
    if lowest < 0x100 + margin or lowest < stub["pack_stream"]:
        raise SystemExit(f"the workspace at {lowest:#x} would be overwritten while unpacking")
    print(f"{opts.out}: {len(packed)} bytes packed from {len(image)} "
          f"({100 * len(packed) / len(image):.1f} %); stream {len(stream)}, "
          f"stub {len(packed) - len(stream)}; in-place margin {margin}; "
          f"needs SP >= {stub['PACK_REQ_SP']:#x} and {program_paras:#x} paragraphs")
    # What is left before each limit: the file's 32 KiB, and the segment the
    # unpacking code works in (the image, its margin and the workspace).
    print(f"{opts.out}: left: {COM_LIMIT - len(packed)} bytes of the {COM_LIMIT} of the file, "
          f"{0xFFFE - stub['PACK_REQ_SP']} of the segment the unpacking code works in")
    return 0


# Clocks of the unpacking code's instructions on an 80386 in real mode, from
# Intel's tables; a taken branch, a call and a return also pay for fetching
# the next instruction, counted as 2.
C_ALU, C_MEM, C_TAKEN, C_NOT, C_CALL, C_RET = 2, 4, 9, 3, 9, 12
C_LODSB, C_MOVSB, C_REP, C_REP_BYTE, C_PUSH, C_POP = 5, 7, 7, 4, 2, 4


def decoder_cost(items, flag_bytes, workspace):
    """Instructions the unpacking code runs for these items (after moving a
    workspace of that many bytes), and an estimate of their clocks on an
    80386: the cost of unpacking without an emulator's own speed in it."""
    insns = 2 + 1                                   # moving up: std, rep movsb, cld
    clocks = C_REP + workspace * C_REP_BYTE
    bits = 0

    def number(v):
        # call, mov; per digit two bits, adc, jc (taken but for the last); ret
        digits = v.bit_length() - 1
        return (2 * digits, 3 + 2 * digits,
                C_CALL + C_ALU + digits * (C_ALU + C_TAKEN) - (C_TAKEN - C_NOT) + C_RET)

    for distance, length in items + [(None, 0)]:
        bits += 1
        if distance == 0:                           # jnc taken, movsb
            insns += 2
            clocks += C_TAKEN + C_MOVSB
            continue
        high = END_HIGH if distance is None else (distance - 1) >> 8
        b, i, c = number(high + 2)
        bits += b
        insns += 1 + i + 4                          # jnc; dec dec test jnz
        clocks += C_NOT + c + 3 * C_ALU + (C_TAKEN if distance is None else C_NOT)
        if distance is None:
            break
        b, i, c = number(length)
        bits += b
        # mov mov inc mov; push mov sub dec; rep movsb; pop jmp
        insns += 4 + i + 4 + 1 + 2
        clocks += (3 * C_ALU + C_MEM + c + C_PUSH + 3 * C_ALU + C_REP + length * C_REP_BYTE +
                   C_POP + C_TAKEN)
    # Each bit: add, jnz (taken unless the flag byte is used up); each flag
    # byte read: lodsb, adc.
    insns += 2 * bits + 2 * flag_bytes
    clocks += bits * (C_ALU + C_TAKEN) + flag_bytes * (C_NOT - C_TAKEN + C_LODSB + C_ALU)
    return insns, clocks


def filter_cost(image, code_end):
    """Instructions and clocks of the stub's scan for calls: REPNE SCASB
    over the positions (5 clocks and 8 a byte on an 80386), and at each
    66h it stops at, jne, cmpb, jne; at a call inc, lea, sub, sbb, add,
    sub, ja."""
    insns, clocks = 4, 3 * C_ALU + C_NOT
    p, count = 0, call_scan_count(code_end)
    while count > 0:
        found = image.find(b"\x66", p, p + count)
        scanned = (found - p + 1) if found >= 0 else count
        insns += 2
        clocks += 5 + 8 * scanned + C_NOT
        count -= scanned
        if found < 0:
            clocks += C_TAKEN - C_NOT
            break
        p = found + 1
        insns += 2
        clocks += C_MEM + C_TAKEN
        if image[p] == 0xE8:
            insns += 7
            clocks += C_NOT - C_TAKEN + 3 * C_ALU + 2 * 7 + C_ALU + C_TAKEN
            p += 5
            count -= 5
    return insns, clocks


def code_end_beside(nm, path):
    """The length of the code of an image, from the drvscope.elf beside it
    (0 without one: nothing is filtered)."""
    elf = os.path.join(os.path.dirname(os.path.abspath(path)), "drvscope.elf")
    if not os.path.exists(elf):
        return 0
    return symbols(nm, elf)["__text_end"] - 0x100


def stats(paths, nm="nm", compressor=None):
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        code_end = code_end_beside(nm, path)
        stream = pack_image(data, code_end, compressor)
        items = []
        back, margin = decompress(stream, with_margin=True, items=items)
        assert filter_calls(back, code_end, to_addresses=False) == data
        literals = sum(1 for d, _ in items if d == 0)
        flag_bytes = len(stream) - literals - (len(items) - literals)
        insns, clocks = decoder_cost(items, flag_bytes, len(stream))
        scan_insns, scan_clocks = filter_cost(data, code_end)
        insns += scan_insns
        clocks += scan_clocks
        print(f"{path}: {len(data)} -> {len(stream)} bytes "
              f"({100 * len(stream) / max(1, len(data)):.1f} %), in-place margin {margin}; "
              f"{literals} literals, {len(items) - literals} matches; the decoder runs "
              f"{insns} instructions, about {clocks} clocks on an 80386: "
              f"{clocks / 16000:.1f} ms at 16 MHz, {clocks / 33000:.1f} ms at 33 MHz")
    return 0


def main():
    argv = sys.argv[1:]
    cflags = []
    if "--" in argv:
        cut = argv.index("--")
        argv, cflags = argv[:cut], argv[cut + 1:]
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("pack")
    for name in ("--cxx", "--objcopy", "--nm", "--elf", "--image", "--stub", "--ld",
                 "--work", "--out"):
        p.add_argument(name, required=True)
    p.add_argument("--compressor")
    s = sub.add_parser("stats")
    s.add_argument("--compressor")
    s.add_argument("files", nargs="+")
    opts = parser.parse_args(argv)
    if opts.command == "pack":
        return pack(opts, cflags)
    return stats(opts.files, compressor=opts.compressor)


if __name__ == "__main__":
    sys.exit(main())
