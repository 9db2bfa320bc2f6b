#!/usr/bin/env python3
"""The real-machine link refuses a program with a constructor: small
programs built with the DOS programs' own compiler flags and linker script,
one clean and some with a namespace-scope object that needs a constructor
(the pointer initialised from another file's reference that once made the
DOS program decode its own PSP, and a class with one). Neither DOS nor UEFI
runs constructors, so the link must fail on those, even where --gc-sections
would have dropped the unreferenced initialiser sections.

Usage: no_initialisers_test.py CXX LDFLAG... (the DOS link's flags)"""

import os
import subprocess
import sys
import tempfile
import unittest

CXX = None
LDFLAGS = []

START = """
extern int Answer();
extern "C" [[gnu::section(".text.start"), gnu::used]] void _start() {
  volatile int sink = Answer();
  (void)sink;
  for (;;) {}
}
"""

CASES = {
    # name: (sources, links?)
    "constant data": ({"a.cpp": "constexpr unsigned char kTable[4] = {1, 2, 3, 4};\n"
                                "int Answer() { return kTable[2]; }\n"}, True),
    "a pointer from another file's reference": (
        {"buffer.cpp": "unsigned char Buffer[16];\nunsigned char (&Data)[16] = Buffer;\n",
         "a.cpp": "extern unsigned char (&Data)[16];\n"
                  "const unsigned char* const kData = Data;\n"
                  "int Answer() { return kData[3]; }\n"}, False),
    "a class with a constructor": (
        {"a.cpp": "struct Count { Count(); int value; };\n"
                  "Count::Count() : value(7) {}\n"
                  "Count counted;\n"
                  "int Answer() { return counted.value; }\n"}, False),
    "an unused object with a constructor": (
        {"a.cpp": "struct Noisy { Noisy(); };\n"
                  "extern volatile int touched;\n"
                  "volatile int touched;\n"
                  "Noisy::Noisy() { touched = 1; }\n"
                  "Noisy unused;\n"
                  "int Answer() { return 0; }\n"}, False),
}


class NoInitialisersTest(unittest.TestCase):
    def link(self, sources):
        with tempfile.TemporaryDirectory() as d:
            files = dict(sources, **{"start.cpp": START})
            paths = []
            for name, text in files.items():
                path = os.path.join(d, name)
                with open(path, "w") as f:
                    f.write(text)
                paths.append(path)
            result = subprocess.run([CXX] + LDFLAGS + paths + ["-o", os.path.join(d, "p.elf")],
                                    capture_output=True, text=True, check=False)
            return result.returncode, result.stdout + result.stderr

    def test_cases(self):
        for name, (sources, links) in CASES.items():
            with self.subTest(name):
                status, output = self.link(sources)
                if links:
                    self.assertEqual(status, 0, output)
                else:
                    self.assertNotEqual(status, 0, "linked: " + output)
                    self.assertIn("needs a constructor", output)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    CXX, LDFLAGS = sys.argv[1], sys.argv[2:]
    unittest.main(argv=[sys.argv[0]])
