#!/usr/bin/env python3
"""The UEFI build refuses a program with a constructor: small programs
compiled and linked with DRVSCOPE.EFI's own flags and its initialiser
markers (platform/uefi/init_sections.cpp), one clean and some with a
namespace-scope object that needs a constructor, then checked by
tools/check_uefi_image.py as the build checks the program. Nothing runs
constructors before efi_main, so the check must fail on every one that
survives the link, even on an object nothing uses; the whole-program
optimisation evaluates some at build time, which then need none.

Usage: no_initialisers_test.py CXX LLD_LINK INIT_SECTIONS_CPP CXXFLAG... -- LDFLAG...
"""

import os
import subprocess
import sys
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(TOP, "tools", "check_uefi_image.py")
CXX = LLD_LINK = INIT_SECTIONS = None
CXXFLAGS, LDFLAGS = [], []

ENTRY = """
extern int Answer();
extern "C" unsigned long long efi_main(void*, void*) { return static_cast<unsigned long long>(Answer()); }
"""

CASES = {
    # name: (sources, passes the check with link-time optimisation?, without?)
    "constant data": ({"a.cpp": "constexpr unsigned char kTable[4] = {1, 2, 3, 4};\n"
                                "int Answer() { return kTable[2]; }\n"}, True, True),
    # The optimiser evaluates a constructor it can see through at build
    # time (the data is then constant): the one of another file's
    # reference only when it sees the whole program; one whose values are
    # all in its file always.
    "a pointer from another file's reference": (
        {"buffer.cpp": "unsigned char Buffer[16];\nunsigned char (&Data)[16] = Buffer;\n",
         "a.cpp": "extern unsigned char (&Data)[16];\n"
                  "const unsigned char* const kData = Data;\n"
                  "int Answer() { return kData[3]; }\n"}, True, False),
    "a class with a constructor": (
        {"a.cpp": "struct Count { Count(); int value; };\n"
                  "Count::Count() : value(7) {}\n"
                  "Count counted;\n"
                  "int Answer() { return counted.value; }\n"}, True, True),
    # What only a run could work out survives either way.
    "a constructor reading the hardware": (
        {"a.cpp": "extern volatile unsigned char port;\nvolatile unsigned char port;\n"
                  "struct Probe { Probe() : value(port) {} int value; };\n"
                  "Probe probe;\n"
                  "int Answer() { return probe.value; }\n"}, False, False),
    "an unused object with a constructor": (
        {"a.cpp": "struct Noisy { Noisy(); };\n"
                  "extern volatile int touched;\n"
                  "volatile int touched;\n"
                  "Noisy::Noisy() { touched = 1; }\n"
                  "Noisy unused;\n"
                  "int Answer() { return 0; }\n"}, False, False),
}


class UefiNoInitialisersTest(unittest.TestCase):
    def build_and_check(self, sources, extra):
        with tempfile.TemporaryDirectory() as d:
            objects = []
            files = dict(sources, **{"entry.cpp": ENTRY})
            for name, text in files.items():
                path = os.path.join(d, name)
                with open(path, "w") as f:
                    f.write(text)
                objects.append(path + ".obj")
                subprocess.run([CXX] + CXXFLAGS + extra + ["-c", path, "-o", objects[-1]], check=True)
            objects.append(os.path.join(d, "init_sections.obj"))
            subprocess.run([CXX] + CXXFLAGS + extra + ["-c", INIT_SECTIONS, "-o", objects[-1]], check=True)
            image, link_map = os.path.join(d, "p.efi"), os.path.join(d, "p.map")
            subprocess.run([LLD_LINK] + LDFLAGS + ["/map:" + link_map, "/out:" + image] + objects, check=True)
            result = subprocess.run([sys.executable, CHECK, "--map", link_map, image],
                                    capture_output=True, text=True, check=False)
            return result.returncode, result.stdout + result.stderr

    def test_cases(self):
        for name, (sources, *passes) in CASES.items():
            for extra, expected in (([], passes[0]), (["-fno-lto"], passes[1])):
                with self.subTest(name, flags=extra or "the program's"):
                    status, output = self.build_and_check(sources, extra)
                    if expected:
                        self.assertEqual(status, 0, output)
                        self.assertIn("no initialiser", output)
                    else:
                        self.assertNotEqual(status, 0, "passed: " + output)
                        self.assertIn("initialisers survive", output)


if __name__ == "__main__":
    args = sys.argv[1:]
    if len(args) < 4 or "--" not in args:
        sys.exit(__doc__)
    CXX, LLD_LINK, INIT_SECTIONS = args[:3]
    split = args.index("--")
    CXXFLAGS, LDFLAGS = args[3:split], args[split + 1:]
    unittest.main(argv=[sys.argv[0]])
