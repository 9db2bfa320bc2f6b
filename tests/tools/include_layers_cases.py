#!/usr/bin/env python3
"""The layer check on small source trees it must accept or reject."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_layers_test  # noqa: E402


class IncludeLayers(unittest.TestCase):
    def faults(self, files):
        with tempfile.TemporaryDirectory() as top:
            for path, text in files.items():
                os.makedirs(os.path.join(top, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(top, path), "w", encoding="utf-8") as f:
                    f.write(text)
            return include_layers_test.faults_in(top)

    def test_cases(self):
        cases = [
            ("a header of a lower folder", "report/a.cpp", '#include "hw/ata.h"\n', None),
            ("a header of its own folder", "hw/a.cpp", '#include "hw/ata.h"\n', None),
            ("the compiler's integer types", "common/a.h", "#include <stdint.h>\n", None),
            ("a header of a higher folder", "common/a.cpp", '#include "report/rate.h"\n',
             "includes a header of report/"),
            ("the simulated PC", "driver/a.cpp", '#include "sim/machine.h"\n',
             "includes a header of sim/"),
            ("the C library's stdio", "common/a.cpp", "#include <cstdio>\n", "<cstdio>"),
            ("a container", "report/a.cpp", "  #  include <vector>\n", "<vector>"),
            ("the C library's string functions", "hw/a.h", "#include <string.h>\n", "<string.h>"),
            ("a back-end header outside the port interface", "hw/ata.cpp",
             "#include <platform_ports.h>\n", "<platform_ports.h>"),
            ("the port interface's back-end header", "hw/platform.h", "#include <platform_ports.h>\n",
             None),
            ("a header without its folder", "report/a.cpp", '#include "rate.h"\n',
             "without its folder"),
        ]
        for name, path, text, fault in cases:
            with self.subTest(name):
                found = self.faults({path: text})
                if fault is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    self.assertIn(path, found[0])
                    self.assertIn(fault, found[0])

    def test_the_tree_itself_passes(self):
        self.assertEqual(include_layers_test.faults_in(include_layers_test.TOP), [])


if __name__ == "__main__":
    unittest.main()
