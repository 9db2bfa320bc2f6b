#!/usr/bin/env python3
"""Counts a CTest run by test set (label): how many tests of each passed.

    test_sets.py BUILD_DIR JUNIT_XML PREFIX [CTEST_SELECTION ...]

Reads the labels of the tests selected (the same -L, -R ... as the run)
from `ctest --show-only=json-v1` in BUILD_DIR and the
results from the JUnit file that `ctest --output-junit` wrote. A CTest
test that runs a share of a Google Test program's cases (its environment
names a GTEST_OUTPUT XML file) counts as the cases that file lists, each
under the test's prefix ("en.", "unit."), as when every case was a CTest
test of its own; a share that failed, or left no file, with no failing
case in it counts as one failure under its own name. Prints one
line per set, "<PREFIX><label> <passed>" or, for a set with a failure,
"<PREFIX><label>: <failed> of <count> failed (<first failing test> first)",
the failing sets last. Exits 1 when a test failed or did not run.
"""

import json
import subprocess
import sys
import xml.etree.ElementTree as ET


def selected_tests(build_dir, selection):
    """Each selected CTest test's labels and the case file it writes, if any."""
    out = subprocess.run(["ctest", "--test-dir", build_dir, "-N", "--show-only=json-v1", *selection],
                         check=True, capture_output=True, text=True).stdout
    tests = {}
    for test in json.loads(out)["tests"]:
        labels, cases = ["unlabelled"], None
        for prop in test.get("properties", []):
            if prop["name"] == "LABELS":
                labels = prop["value"]
            elif prop["name"] == "ENVIRONMENT":
                for setting in prop["value"]:
                    if setting.startswith("GTEST_OUTPUT=xml:"):
                        cases = setting[len("GTEST_OUTPUT=xml:"):]
        tests[test["name"]] = (labels, cases)
    return tests


def share_name_prefix(name):
    """"en.share3" -> "en.": the prefix its cases are known by."""
    return name[:name.rindex(".") + 1] if "." in name else ""


def case_results(name, status, cases_file):
    """The cases of one share as (name, status) pairs, status as in JUnit."""
    try:
        root = ET.parse(cases_file).getroot()
    except (OSError, ET.ParseError):
        return [(name, "notrun" if status == "run" else status)]
    prefix, results = share_name_prefix(name), []
    for case in root.iter("testcase"):
        case_name = f"{prefix}{case.get('classname')}.{case.get('name')}"
        if case.find("failure") is not None or case.find("error") is not None:
            results.append((case_name, "fail"))
        elif case.get("status") == "notrun":
            results.append((case_name, "disabled"))
        elif case.get("result") == "skipped" or case.find("skipped") is not None:
            results.append((case_name, "skipped"))
        else:
            results.append((case_name, "run"))
    # The process failed (a crash after the file, a leak report at exit)
    # with every case it wrote passing: the share itself is the failure.
    if status != "run" and not any(result == "fail" for _, result in results):
        results.append((name, status))
    return results


def set_lines(tests, results, prefix):
    """The summary's lines for the tests selected ({name: (labels, case
    file or None)}) and CTest's results ({name: JUnit status}), and whether
    any test failed."""
    sets = {}
    for name, (test_labels, cases_file) in tests.items():
        status = results.get(name, "notrun")
        outcomes = case_results(name, status, cases_file) if cases_file else [(name, status)]
        for label in test_labels:
            entry = sets.setdefault(label, {"passed": 0, "skipped": 0, "failed": []})
            for case_name, case_status in outcomes:
                if case_status == "run":
                    entry["passed"] += 1
                elif case_status in ("skipped", "disabled"):
                    entry["skipped"] += 1
                else:
                    entry["failed"].append(case_name)
    # The quick set first, as a reader knows it; a failing set last.
    known = ["quick", "tools", "dosbox", "emulator", "fuzz"]
    order = sorted(sets, key=lambda label: (bool(sets[label]["failed"]),
                                            known.index(label) if label in known else len(known), label))
    lines = []
    for label in order:
        entry = sets[label]
        skipped = f" ({entry['skipped']} skipped)" if entry["skipped"] else ""
        if entry["failed"]:
            count = entry["passed"] + entry["skipped"] + len(entry["failed"])
            lines.append(f"{prefix}{label}: {len(entry['failed'])} of {count} failed ({entry['failed'][0]} first)")
        else:
            lines.append(f"{prefix}{label} {entry['passed']}{skipped}")
    return lines, any(sets[label]["failed"] for label in sets)


def main():
    build_dir, junit, prefix = sys.argv[1], sys.argv[2], sys.argv[3]
    tests = selected_tests(build_dir, sys.argv[4:])
    results = {case.get("name"): case.get("status") for case in ET.parse(junit).getroot().iter("testcase")}
    lines, failed = set_lines(tests, results, prefix)
    for line in lines:
        print(line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
