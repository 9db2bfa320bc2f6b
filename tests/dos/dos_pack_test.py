#!/usr/bin/env python3
"""The packer's format: what it packs unpacks to the same bytes, by the
unpacking code's algorithm (tools/dos_pack.py's decoder, which the stub
follows instruction for instruction), on the real images and on inputs that
reach the format's limits; and the in-place layout the stub uses holds.

  dos_pack_test.py [IMAGE...]   (the build's DRVSCOPE.BIN files)
"""

import os
import random
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import dos_pack  # noqa: E402

IMAGES = []


def unpack_in_place(stream, size, gap):
    """Unpack as the stub does, in one 64 KiB segment: the stream copied to
    100h + gap, the output written from 100h over it. Returns the output, or
    None when a write lands on a byte of the stream not yet read."""
    memory = bytearray(0x100 + max(size, gap + len(stream)) + 1)
    base = 0x100 + gap
    memory[base:base + len(stream)] = stream
    reader = {"pos": base, "tag": 0x80}

    def take():
        reader["pos"] += 1
        return memory[reader["pos"] - 1]

    def bit():
        tag = reader["tag"] << 1
        if tag & 0xFF == 0:
            tag = (take() << 1) | (tag >> 8)
        reader["tag"] = tag & 0xFF
        return tag >> 8

    def number():
        v = 1
        while True:
            v = (v << 1) | bit()
            if not bit():
                return v

    out = 0x100

    def put(b):
        nonlocal out
        if out >= reader["pos"]:
            raise OverflowError
        memory[out] = b
        out += 1

    try:
        while True:
            if not bit():
                put(take())
                continue
            high = number() - 2
            if high == dos_pack.END_HIGH:
                break
            distance = (high << 8) + take() + 1
            for _ in range(number()):
                put(memory[out - distance])
    except OverflowError:
        return None
    return bytes(memory[0x100:out])


def cases():
    rnd = random.Random(26)
    noise = bytes(rnd.randrange(256) for _ in range(65536))
    text = b"".join(b"  Model number        : DRIVE %04d\r\n" % (i * 7 % 1000) for i in range(900))
    return [
        ("empty", b""),
        ("one byte", b"\x5a"),
        ("two equal bytes", b"\x00\x00"),
        ("all zero", bytes(40000)),
        ("random", noise[:30000]),
        ("longest length", bytes(dos_pack.MAX_LENGTH + 1000)),
        ("long runs", b"".join(bytes([i]) * (i * 37 % 400 + 1) for i in range(256))),
        ("text", text),
        # The first bytes again after 64 KiB of noise: only a match from the
        # farthest distance the format holds reaches them.
        ("farthest distance", noise + noise[:400]),
        ("just past the farthest distance", b"\x01" + noise + noise[:400]),
    ]


PACKED = {}


def packed(data):
    if data not in PACKED:
        PACKED[data] = dos_pack.compress(data)
    return PACKED[data]


class PackTest(unittest.TestCase):
    def same(self, got, want):
        # Not assertEqual: a diff of two images says nothing useful.
        if got != want:
            at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b),
                      min(len(got), len(want)))
            self.fail(f"{len(got)} bytes where {len(want)} were packed, "
                      f"the first difference at offset {at:#x}")

    def round_trip(self, data):
        stream = packed(data)
        items = []
        back, margin = dos_pack.decompress(stream, with_margin=True, items=items)
        self.same(back, data)
        return stream, items, margin

    def test_round_trip(self):
        for name, data in cases():
            with self.subTest(name):
                stream, items, _ = self.round_trip(data)
                distances = [d for d, _ in items if d]
                if name == "farthest distance":
                    self.assertIn(dos_pack.MAX_DISTANCE, distances)
                if name == "just past the farthest distance":
                    self.assertLessEqual(max(distances), dos_pack.MAX_DISTANCE)
                if name == "longest length":
                    self.assertEqual(max(n for _, n in items), dos_pack.MAX_LENGTH)
                if name == "all zero":
                    self.assertLess(len(stream), 40)
                if name == "random":
                    # Incompressible data costs a ninth more, no worse.
                    self.assertLessEqual(len(stream), len(data) * 9 // 8 + 8)

    def test_real_images(self):
        if not IMAGES:
            self.skipTest("no image given")
        for path in IMAGES:
            with self.subTest(path):
                with open(path, "rb") as f:
                    data = f.read()
                self.round_trip(data)
                # As the build packs it: the calls filtered up to the end
                # of the code, which the drvscope.elf beside it gives.
                code_end = dos_pack.code_end_beside("nm", path)
                self.assertGreater(code_end, 0, "no drvscope.elf beside the image")
                stream = dos_pack.pack_image(data, code_end)
                self.same(dos_pack.unpack_image(stream, code_end), data)
                self.assertLess(len(stream), len(data))
                # The build packed the same image in another process: the
                # same bytes, or the packer is not deterministic.
                built = os.path.join(os.path.dirname(path), "pack", "packed.bin")
                if os.path.exists(built):
                    with open(built, "rb") as f:
                        self.assertTrue(f.read() == stream,
                                        f"{built} differs from the image packed again")

    def test_in_place_margin_is_the_least(self):
        # At the distance the packer computes, unpacking over the stream
        # gives the data back; one byte closer, some write lands on a byte
        # still to be read.
        images = []
        for path in IMAGES:
            with open(path, "rb") as f:
                images.append((path, f.read()))
        for name, data in cases()[3:8] + images:
            with self.subTest(name):
                stream, _, margin = self.round_trip(data)
                self.same(unpack_in_place(stream, len(data), margin), data)
                if margin > 0:      # 0 is the floor: the stream never starts below 100h
                    self.assertIsNone(unpack_in_place(stream, len(data), margin - 1))

    def test_call_filter(self):
        def call(displacement):
            return b"\x66\xe8" + (displacement & 0xFFFFFFFF).to_bytes(4, "little")

        def field(value):
            return (value & 0xFFFFFFFF).to_bytes(4, "little")

        # (name, image, code end, the image filtered): a displacement
        # becomes displacement + 100h + the position after the call.
        table = [
            ("a call", call(0x10), 6, b"\x66\xe8" + field(0x116)),
            ("a call back, below 0", call(-0x200), 6, b"\x66\xe8" + field(-0x200 + 0x106)),
            ("a call one byte past the code's end", call(0x10), 5, call(0x10)),
            ("after a lone 66h", b"\x66" + call(0), 7, b"\x66\x66\xe8" + field(0x107)),
            ("66h E8h inside a displacement", call(0xE866) + b"\x90", 7,
             b"\x66\xe8" + field(0xE866 + 0x106) + b"\x90"),
            ("two calls in a row", call(1) + call(2), 12,
             b"\x66\xe8" + field(0x107) + b"\x66\xe8" + field(0x10E)),
            ("E8h alone", b"\xe8" + field(5), 5, b"\xe8" + field(5)),
        ]
        for name, image, code_end, filtered in table:
            with self.subTest(name):
                self.assertEqual(dos_pack.filter_calls(image, code_end), filtered)
                self.assertEqual(dos_pack.filter_calls(filtered, code_end, to_addresses=False),
                                 image)

    def test_call_filter_scans_as_the_stub(self):
        # The stub's loop, step by step: REPNE SCASB for 66h over CX
        # positions, E8h after it?, then past the displacement, CX less 5;
        # over bytes rich in 66h and E8h the packer's scan must undo the same.
        def stub_scan(image, code_end):
            d = bytearray(image)
            di, cx = 0, dos_pack.call_scan_count(code_end)
            while cx > 0:
                found = False
                while cx > 0:                   # repne scasb
                    hit = d[di] == 0x66
                    di += 1
                    cx -= 1
                    if hit:
                        found = True
                        break
                if not found:
                    break
                if d[di] != 0xE8:
                    continue
                di += 1
                value = int.from_bytes(d[di:di + 4], "little") - (0x100 + di + 4)
                d[di:di + 4] = (value & 0xFFFFFFFF).to_bytes(4, "little")
                di += 4
                cx -= 5
            return bytes(d)

        rnd = random.Random(35)
        for size in (0, 5, 6, 7, 100, 4000):
            image = bytes(rnd.choice((0x66, 0xE8, 0x00, 0xFF, rnd.randrange(256)))
                          for _ in range(size))
            for code_end in (size, size // 2):
                with self.subTest(size=size, code_end=code_end):
                    filtered = dos_pack.filter_calls(image, code_end)
                    self.assertEqual(stub_scan(filtered, code_end), image)

    def test_broken_streams_are_refused(self):
        data = cases()[7][1]
        stream = packed(data)
        w = dos_pack.BitWriter()
        w.bit(1)                    # a match before any output
        w.number(2)
        w.byte(0)
        w.number(2)
        w.bit(1)
        w.number(dos_pack.END_HIGH + 2)
        for name, broken in [("cut short", stream[:len(stream) // 2]),
                             ("cut before the end marker", stream[:-1]),
                             ("trailing bytes", stream + b"\x00"),
                             ("distance past the output", bytes(w.out))]:
            with self.subTest(name):
                with self.assertRaises(dos_pack.StreamError):
                    dos_pack.decompress(broken)


if __name__ == "__main__":
    IMAGES = sys.argv[1:]
    unittest.main(argv=sys.argv[:1])
