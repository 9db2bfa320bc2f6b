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

  tools/dos_pack.py pack --cxx g++ --objcopy objcopy --nm nm \\
      --elf drvscope.elf --image DRVSCOPE.BIN --stub platform/dos/unpack.S \\
      --ld platform/dos/unpack.ld --work DIR --out DRVSCOPE.COM [-- CFLAGS...]
  tools/dos_pack.py stats FILE...
"""

import argparse
import os
import subprocess
import sys

END_HIGH = 256          # the high part of the distance that ends the stream
MAX_DISTANCE = 65536    # H*256 + L + 1 with H <= 255
MAX_LENGTH = 0xFFFF     # the length goes into CX
MIN_MATCH = 2
LITERAL_BITS = 9
HASH_DEPTH = 256        # positions tried per 3-byte key
LONG_ENOUGH = 512       # a match this long is taken without looking further
NEAR_LIMIT = 4096       # length-2 matches farther than this never pay


def number_bits(v):
    """Bits of the number code for v >= 2: two per digit after the first."""
    return 2 * (v.bit_length() - 1)


def match_bits(distance, length):
    return 1 + number_bits(((distance - 1) >> 8) + 2) + 8 + number_bits(length)


END_BITS = 1 + number_bits(END_HIGH + 2)
# number_bits of every length, looked up in the parse's inner loop.
LENGTH_BITS = [0, 0] + [number_bits(v) for v in range(2, MAX_LENGTH + 1)]


class BitWriter:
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


def common_length(data, a, b, limit):
    """Length of the common prefix of data[a:] and data[b:], at most limit."""
    if limit <= 0 or data[a] != data[b]:
        return 0
    lo, hi = 1, limit
    # Grow by doubling, then bisect: the comparisons are slices, done in C.
    step = 16
    while lo < hi:
        probe = min(hi, lo + step)
        if data[a + lo:a + probe] == data[b + lo:b + probe]:
            lo = probe
            step *= 2
        else:
            hi = probe - 1
            break
    while lo < hi:
        mid = (lo + hi + 1) // 2
        if data[a + lo:a + mid] == data[b + lo:b + mid]:
            lo = mid
        else:
            hi = mid - 1
    return lo


def find_matches(data):
    """For each position, (distance, longest length) pairs by increasing
    distance, each longer than the one before."""
    n = len(data)
    chains3 = {}
    chains2 = {}
    found = [None] * n
    for i in range(n):
        limit = min(n - i, MAX_LENGTH)
        cands = []
        best = 1
        if limit >= MIN_MATCH:
            # The nearest pair: a length-2 match pays only when it is near.
            chain = chains2.get(data[i:i + 2])
            if chain and i - chain[-1] <= NEAR_LIMIT:
                cands.append((i - chain[-1], 2))
                best = 2
        if limit >= 3:
            key3 = data[i:i + 3]
            chain = chains3.get(key3)
            if chain:
                tried = 0
                for j in reversed(chain):
                    if i - j > MAX_DISTANCE or tried >= HASH_DEPTH or best >= limit:
                        break
                    tried += 1
                    if data[j + best] != data[i + best]:
                        continue        # cannot beat the longest so far
                    length = common_length(data, j, i, limit)
                    if length > best:
                        cands.append((i - j, length))
                        best = length
                        if length >= LONG_ENOUGH:
                            break
            chains3.setdefault(key3, []).append(i)
        if limit >= 2:
            chains2.setdefault(data[i:i + 2], []).append(i)
        found[i] = cands
    return found


def parse(data):
    """The cheapest sequence of items, in bits, over the matches found: a list
    of (distance, length) with distance 0 for a literal."""
    n = len(data)
    matches = find_matches(data)
    cost = [0] * (n + 1)
    choice = [(0, 1)] * (n + 1)
    cost[n] = END_BITS
    for i in range(n - 1, -1, -1):
        best = LITERAL_BITS + cost[i + 1]
        pick = (0, 1)
        done = MIN_MATCH - 1
        for distance, longest in matches[i]:
            if longest > 64:
                lengths = list(range(done + 1, min(longest, done + 32) + 1))
                lengths += range(max(done + 33, longest - 16), longest + 1)
            else:
                lengths = range(done + 1, longest + 1)
            high = 9 + number_bits(((distance - 1) >> 8) + 2)
            for length in lengths:
                c = high + LENGTH_BITS[length] + cost[i + length]
                if c <= best:           # of equal costs, the longest match
                    best, pick = c, (distance, length)
            done = max(done, longest)
        cost[i] = best
        choice[i] = pick
    items = []
    i = 0
    while i < n:
        items.append(choice[i])
        i += choice[i][1]
    return items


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


def pack_image(image, code_end):
    """The stream of an image whose code ends code_end bytes in."""
    return compress(filter_calls(image, code_end))


def unpack_image(stream, code_end):
    """The stub's work: the stream decoded, then the calls put back."""
    return filter_calls(decompress(stream), code_end, to_addresses=False)


def compress(data):
    data = bytes(data)
    w = BitWriter()
    pos = 0
    for distance, length in parse(data):
        if distance == 0:
            w.bit(0)
            w.byte(data[pos])
        else:
            assert 1 <= distance <= min(pos, MAX_DISTANCE)
            assert data[pos:pos + length] == bytes(
                data[pos - distance + k] for k in range(length))
            d = distance - 1
            w.bit(1)
            w.number((d >> 8) + 2)
            w.byte(d & 0xFF)
            w.number(length)
        pos += length
    w.bit(1)
    w.number(END_HIGH + 2)
    return bytes(w.out)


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
    stream = pack_image(image, code_end)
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
         f"-Wl,--defsym,PACK_CODE_END={program['__text_end']:#x}", stub_obj, "-o", stub_elf])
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
    """Instructions and clocks of the stub's scan for calls: per byte
    cmp, ja, lodsb, cmp, jne (taken); at 66h the jne falls through to
    cmpb and its jne; at a call inc, lea, sub, sbb, add, jmp."""
    insns = clocks = 0
    p = 0
    while p + 6 <= code_end:
        insns += 5
        clocks += 2 * C_ALU + C_NOT + C_LODSB + C_TAKEN
        if image[p] == 0x66:
            insns += 2
            clocks += C_NOT - C_TAKEN + C_MEM + C_TAKEN
            if image[p + 1] == 0xE8:
                insns += 6
                clocks += C_NOT - C_TAKEN + 2 * C_ALU + 2 * (C_MEM + C_MEM) + C_ALU + C_TAKEN
                p += 6
                continue
        p += 1
    return insns, clocks


def code_end_beside(nm, path):
    """The length of the code of an image, from the drvscope.elf beside it
    (0 without one: nothing is filtered)."""
    elf = os.path.join(os.path.dirname(os.path.abspath(path)), "drvscope.elf")
    if not os.path.exists(elf):
        return 0
    return symbols(nm, elf)["__text_end"] - 0x100


def stats(paths, nm="nm"):
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        code_end = code_end_beside(nm, path)
        stream = pack_image(data, code_end)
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
    s = sub.add_parser("stats")
    s.add_argument("files", nargs="+")
    opts = parser.parse_args(argv)
    if opts.command == "pack":
        return pack(opts, cflags)
    return stats(opts.files)


if __name__ == "__main__":
    sys.exit(main())
