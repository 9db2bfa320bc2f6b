#!/usr/bin/env python3
"""tools/uefi_size_report.py and the check's size line on small EFI
applications linked here, whose relocations, symbols and layout are known:
the parts add up to the file, the base relocations are those of the
image's absolute addresses, a symbol's bytes run to the next one, and the
check prints what is left of the limit. Usage: uefi_size_report_test.py
CLANG++ LLD-LINK."""

import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "..", "tools")
sys.path.insert(0, TOOLS)
import uefi_size_report  # noqa: E402

CXX = sys.argv[1] if len(sys.argv) > 2 else "clang++"
LLD_LINK = sys.argv[2] if len(sys.argv) > 2 else "lld-link"
del sys.argv[1:3]

CXXFLAGS = ["--target=x86_64-unknown-windows", "-ffreestanding", "-fno-exceptions", "-fno-rtti",
            "-mno-red-zone", "-mgeneral-regs-only", "-Oz", "-ffunction-sections", "-fdata-sections"]
MARKERS = """
#pragma section(".CRT$XCA", read)
#pragma section(".CRT$XCZ", read)
using Initializer = void (*)();
extern "C" {
extern const Initializer drvscope_initializers_first, drvscope_initializers_last;
__declspec(allocate(".CRT$XCA")) const Initializer drvscope_initializers_first = nullptr;
__declspec(allocate(".CRT$XCZ")) const Initializer drvscope_initializers_last = nullptr;
}
"""
# A table of absolute addresses, one base relocation each, whatever the
# count; the entry picks one so that the table is kept.
PROGRAM = """
extern "C" {{
const char* const kWords[{count}] = {{ {words} }};
char kSpare[3000] = {{1}};
unsigned long long __attribute__((ms_abi)) efi_main(void*, void* system) {{
  return reinterpret_cast<unsigned long long>(kWords[reinterpret_cast<unsigned long long>(system) % {count}])
      + kSpare[reinterpret_cast<unsigned long long>(system) % 3000];
}}
}}
"""


class SizeReportTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def link(self, count, filealign):
        d = self.dir.name
        with open(os.path.join(d, "program.cpp"), "w") as f:
            f.write(PROGRAM.format(count=count, words=", ".join(f'"w{i}"' for i in range(count))))
        with open(os.path.join(d, "markers.cpp"), "w") as f:
            f.write(MARKERS)
        objs = []
        for name in ("program", "markers"):
            obj = os.path.join(d, name + ".obj")
            subprocess.run([CXX, *CXXFLAGS, "-c", os.path.join(d, name + ".cpp"), "-o", obj],
                           check=True)
            objs.append(obj)
        image, link_map = os.path.join(d, "linked.efi"), os.path.join(d, "linked.map")
        subprocess.run([LLD_LINK, "/subsystem:efi_application", "/entry:efi_main",
                        "/nodefaultlib", "/machine:x64", "/opt:ref",
                        "/include:drvscope_initializers_first",
                        "/include:drvscope_initializers_last", "/merge:.CRT=.rdata",
                        f"/filealign:{filealign}", f"/map:{link_map}", f"/out:{image}", *objs],
                       check=True, capture_output=True)
        with open(image, "rb") as f:
            data = f.read()
        with open(link_map, encoding="latin-1") as f:
            text = f.read()
        return image, link_map, data, text

    def test_layout_and_relocations(self):
        for count, filealign in ((2, 512), (7, 512), (40, 32), (600, 32)):
            with self.subTest(count=count, filealign=filealign):
                _, _, data, text = self.link(count, filealign)
                layout = uefi_size_report.pe_layout(data)
                self.assertEqual(layout["file_alignment"], filealign)
                self.assertEqual(layout["section_alignment"], 4096)
                # The headers and the sections' bytes in the file are the file.
                self.assertEqual(layout["headers"] + sum(s["raw"] for s in layout["sections"]),
                                 len(data))
                entries, pages, padding = uefi_size_report.base_relocations(data, layout)
                self.assertEqual(entries, count)
                # 4800 bytes of pointers cross a page; 8 bytes of header a page,
                # padded to a multiple of 4 bytes.
                self.assertEqual(pages, 2 if count * 8 > 4096 else 1)
                self.assertEqual(8 * pages + 2 * (entries + padding), layout["reloc"][1])
                lines = uefi_size_report.report(data, text, 65536, 5)
                total = next(line for line in lines if line.startswith("| the file |"))
                self.assertEqual(int(total.split("|")[2]), len(data))
                self.assertIn(f"Limit 65536 bytes: {65536 - len(data)} left.", lines)
                self.assertIn(f"Base relocations: {count} 64-bit addresses on {pages} pages", "\n".join(lines))

    def test_symbols_and_objects(self):
        _, _, data, text = self.link(40, 32)
        groups, symbols = uefi_size_report.read_map(text)
        sized = {name: (obj, group, size)
                 for name, obj, group, size in uefi_size_report.symbol_sizes(groups, symbols)}
        # The table of 40 addresses runs to the next symbol of .rdata or the
        # end of its group: at least its 320 bytes, less than those and its
        # strings' alignment.
        obj, group, size = sized["kWords"]
        self.assertEqual((obj, group), ("program.obj", ".rdata"))
        self.assertGreaterEqual(size, 320)
        obj, group, size = sized["kSpare"]
        self.assertEqual((obj, group), ("program.obj", ".data"))
        self.assertGreaterEqual(size, 3000)
        self.assertEqual(sized["drvscope_initializers_first"][1:], (".CRT$XCA", 8))
        lines = uefi_size_report.report(data, text, 65536, 3)
        largest = lines[lines.index("| Symbol (largest 3) | Group | Bytes |") + 2:]
        self.assertEqual(len(largest), 3)
        self.assertIn("kSpare", largest[0])

    def test_the_check_prints_what_is_left(self):
        image, link_map, data, _ = self.link(7, 32)
        out = subprocess.run([sys.executable, os.path.join(TOOLS, "check_uefi_image.py"),
                              "--map", link_map, "--max-bytes", "65536", image],
                             check=True, capture_output=True, text=True).stdout
        self.assertEqual(out.strip(), f"{image}: {len(data)} bytes of 65536, no initialiser; "
                                      f"left: {65536 - len(data)} bytes of the 65536 of the file")
        # Over the limit, the check fails and says by how much.
        over = subprocess.run([sys.executable, os.path.join(TOOLS, "check_uefi_image.py"),
                               "--map", link_map, "--max-bytes", str(len(data) - 1), image],
                              capture_output=True, text=True)
        self.assertEqual(over.returncode, 1)
        self.assertIn(f"{len(data)} bytes, more than {len(data) - 1}", over.stderr)


if __name__ == "__main__":
    unittest.main()
