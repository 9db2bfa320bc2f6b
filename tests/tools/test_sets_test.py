#!/usr/bin/env python3
"""The whole run's summary counts: a share of a test program's cases counts
as the cases its XML file lists, and a share that fails is never counted as
passing, whether a case failed, the file is missing or the process failed
after writing it."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import test_sets  # noqa: E402

PASSING = """<testsuites><testsuite name="Speed">
<testcase name="Rpm/5400" status="run" result="completed" classname="Speeds/Speed"/>
<testcase name="Stops" status="run" result="completed" classname="Speed"/>
</testsuite></testsuites>"""
ONE_FAILS = """<testsuites><testsuite name="Speed">
<testcase name="Stops" status="run" result="completed" classname="Speed"/>
<testcase name="Late" status="run" result="completed" classname="Speed"><failure message="x"/></testcase>
</testsuite></testsuites>"""
SKIPS = """<testsuites><testsuite name="Speed">
<testcase name="Stops" status="run" result="completed" classname="Speed"/>
<testcase name="NeedsHdparm" status="run" result="skipped" classname="Speed"><skipped message=""/></testcase>
<testcase name="DISABLED_Old" status="notrun" result="suppressed" classname="Speed"/>
</testsuite></testsuites>"""


class SetLinesTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def file(self, name, text):
        path = os.path.join(self.dir.name, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def test_cases(self):
        missing = os.path.join(self.dir.name, "never-written.xml")
        rows = [
            # (share's case file, CTest's status of the share, lines, failed)
            ("passing", PASSING, "run", ["quick 3"], False),
            ("a case fails", ONE_FAILS, "fail", ["quick: 1 of 3 failed (en.Speed.Late first)"], True),
            ("skipped and disabled", SKIPS, "run", ["quick 2 (2 skipped)"], False),
            # Crashed before writing its file: the share is the failure.
            ("no file", None, "fail", ["quick: 1 of 2 failed (en.share1 first)"], True),
            # CTest says it passed, yet there is no file to count.
            ("passed, no file", None, "run", ["quick: 1 of 2 failed (en.share1 first)"], True),
            # Every case passed, the process did not (a leak found at exit).
            ("failed after its cases", PASSING, "fail", ["quick: 1 of 4 failed (en.share1 first)"], True),
            ("not a file of cases", "not xml", "fail", ["quick: 1 of 2 failed (en.share1 first)"], True),
        ]
        for name, text, status, lines, failed in rows:
            with self.subTest(name):
                cases = self.file(name + ".xml", text) if text is not None else missing
                tests = {"hdparm_crosscheck": (["quick"], None), "en.share1": (["quick"], cases)}
                results = {"hdparm_crosscheck": "run", "en.share1": status}
                self.assertEqual(test_sets.set_lines(tests, results, ""), (lines, failed))

    def test_sets_in_order_failing_last_with_prefix(self):
        tests = {"fuzz.a": (["fuzz"], None), "tool": (["tools"], None),
                 "en.share0": (["quick"], self.file("p.xml", PASSING)), "emu": (["emulator"], None)}
        results = {"fuzz.a": "run", "tool": "run", "en.share0": "run", "emu": "fail"}
        self.assertEqual(test_sets.set_lines(tests, results, "sanitize "),
                         (["sanitize quick 2", "sanitize tools 1", "sanitize fuzz 1",
                           "sanitize emulator: 1 of 1 failed (emu first)"], True))


if __name__ == "__main__":
    unittest.main()
