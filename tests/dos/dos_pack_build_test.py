#!/usr/bin/env python3
"""tools/dos_pack.py pack, end to end on small images linked with the
program's own linker script: a packed file that unpacks to its image, with
the stub's layout symbols in their places, and a refusal (the build step
fails) for an image that could not unpack inside the 64 KiB segment."""

import os
import random
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools"))
import dos_pack  # noqa: E402

CXX = os.environ.get("CXX_FOR_DOS", "g++")
OBJCOPY = os.environ.get("OBJCOPY", "objcopy")
NM = os.environ.get("NM", "nm")
DOS = os.path.join(ROOT, "platform", "dos")

def linker_stack_reserve():
    """The stack the linker script keeps above .bss (STACK_RESERVE)."""
    import re
    with open(os.path.join(DOS, "drvscope.ld")) as f:
        return int(re.search(r"^STACK_RESERVE = (0x[0-9A-Fa-f]+|\d+);", f.read(), re.M).group(1), 0)


STACK_RESERVE = linker_stack_reserve()


class PackBuildTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def pack(self, body, bss=0):
        """Link an image holding `body` (and `bss` bytes of .bss) with
        drvscope.ld and pack it. Returns (status, output, image, packed)."""
        d = self.dir.name
        body_file = os.path.join(d, "body.bin")
        with open(body_file, "wb") as f:
            f.write(body)
        source = os.path.join(d, "image.S")
        with open(source, "w") as f:
            f.write(f"""        .code16
        .section .text.start, "ax", @progbits
        .globl _start
_start: ret
        .section .rodata
        .incbin "{body_file}"
        .section .bss
        .skip {max(bss, 1)}
        .section .note.GNU-stack, "", @progbits
""")
        elf = os.path.join(d, "image.elf")
        image = os.path.join(d, "IMAGE.BIN")
        out = os.path.join(d, "PACKED.COM")
        subprocess.run([CXX, "-m16", "-nostdlib", "-static", "-no-pie", "-Wl,--build-id=none",
                        "-Wl,--no-warn-rwx-segments", "-Wl,--no-check-sections",
                        "-Wl,-L," + os.path.join(ROOT, "platform", "common"),
                        "-Wl,-T," + os.path.join(DOS, "drvscope.ld"),
                        source, "-o", elf], check=True)
        subprocess.run([OBJCOPY, "-O", "binary", "-j", ".text", "-j", ".rodata", "-j", ".data",
                        elf, image], check=True)
        result = subprocess.run(
            [sys.executable, os.path.join(ROOT, "tools", "dos_pack.py"), "pack",
             "--cxx", CXX, "--objcopy", OBJCOPY, "--nm", NM, "--elf", elf, "--image", image,
             "--stub", os.path.join(DOS, "unpack.S"), "--ld", os.path.join(DOS, "unpack.ld"),
             "--work", os.path.join(d, "pack"), "--out", out, "--", "-m16"],
            capture_output=True, text=True, check=False)
        with open(image, "rb") as f:
            image_bytes = f.read()
        packed = None
        if os.path.exists(out):
            with open(out, "rb") as f:
                packed = f.read()
        return result.returncode, result.stdout + result.stderr, image_bytes, packed

    def test_packs_and_unpacks(self):
        rnd = random.Random(3)
        text = b"".join(b"line %d of the image\r\n" % rnd.randrange(50) for _ in range(800))
        for name, body, bss in [("text", text, 0), ("one byte", b"\xc3", 0),
                                ("large .bss", text, 40000)]:
            with self.subTest(name):
                status, output, image, packed = self.pack(body, bss)
                self.assertEqual(status, 0, output)
                stub = dos_pack.symbols(NM, os.path.join(self.dir.name, "pack", "unpack.elf"))
                start = stub["pack_stream"] - 0x100
                end = stub["pack_literal"] - 0x100
                self.assertEqual(dos_pack.decompress(packed[start:end]), image)
                self.assertEqual(packed[:1], b"\x50", "the stub's first byte (PUSH AX) at 100h")
                self.assertEqual(image[:1], b"\xc3", "the image's entry (RET) at 100h")
                # The least memory accepted covers the program's image, .bss
                # and stack, which it spreads over its code and data segments.
                program = 0x100 + len(image) + max(bss, 1) + STACK_RESERVE
                self.assertGreaterEqual(stub["PACK_PROGRAM_PARAS"] * 16, program)
                # And the least SP covers the workspace above the output.
                self.assertGreater(stub["PACK_REQ_SP"], 0x100 + len(image))

    def test_image_check_compares_the_packed_file(self):
        # The image check unpacks the shipped file and compares it with the
        # image: a changed byte of the stream or of the image is a fault.
        text = b"".join(b"entry %d\r\n" % (i % 97) for i in range(2000))
        status, output, image, packed = self.pack(text)
        self.assertEqual(status, 0, output)
        d = self.dir.name
        stub = dos_pack.symbols(NM, os.path.join(d, "pack", "unpack.elf"))
        at = stub["pack_stream"] - 0x100 + 40
        changed_stream = bytearray(packed)
        changed_stream[at] ^= 0x10
        changed_image = bytearray(image)
        changed_image[len(image) // 2] ^= 0x01
        for name, com, img, status, text in [
                ("as built", packed, image, 0, "unpacks to"),
                ("a stream byte changed", bytes(changed_stream), image, 1, "FAIL"),
                ("an image byte changed", packed, bytes(changed_image), 1, "differ")]:
            with self.subTest(name):
                com_path = os.path.join(d, "CHECKED.COM")
                img_path = os.path.join(d, "CHECKED.BIN")
                with open(com_path, "wb") as f:
                    f.write(com)
                with open(img_path, "wb") as f:
                    f.write(img)
                result = subprocess.run(
                    [sys.executable, os.path.join(ROOT, "tools", "check_dos_image.py"),
                     "--nm", NM, "--min-loops", "0", "--stub-elf",
                     os.path.join(d, "pack", "unpack.elf"), "--packed", com_path,
                     os.path.join(d, "image.elf"), img_path],
                    capture_output=True, text=True, check=False)
                report = result.stdout + result.stderr
                self.assertEqual(result.returncode, status, report)
                self.assertIn(text, report)

    def test_refuses_what_cannot_unpack_in_the_segment(self):
        # Noise does not pack: stream, decoder and stack room come to more
        # than the segment holds above 100h, where the unpacking code works.
        rnd = random.Random(4)
        status, output, _, _ = self.pack(bytes(rnd.randrange(256) for _ in range(59000)))
        self.assertNotEqual(status, 0, output)
        self.assertIn("cannot unpack inside the 64 KiB segment", output)


if __name__ == "__main__":
    unittest.main()
