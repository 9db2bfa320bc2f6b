#!/usr/bin/env python3
"""Counts a CTest run by test set (label): how many tests of each passed.

    test_sets.py BUILD_DIR JUNIT_XML PREFIX [CTEST_SELECTION ...]

Reads the labels of the tests selected (the same -L, -R ... as the run)
from `ctest --show-only=json-v1` in BUILD_DIR and the
results from the JUnit file that `ctest --output-junit` wrote. Prints one
line per set, "<PREFIX><label> <passed>" or, for a set with a failure,
"<PREFIX><label>: <failed> of <count> failed (<first failing test> first)",
the failing sets last. Exits 1 when a test failed or did not run.
"""

import json
import subprocess
import sys
import xml.etree.ElementTree as ET


def labels_of(build_dir, selection):
    out = subprocess.run(["ctest", "--test-dir", build_dir, "-N", "--show-only=json-v1", *selection],
                         check=True, capture_output=True, text=True).stdout
    labels = {}
    for test in json.loads(out)["tests"]:
        for prop in test.get("properties", []):
            if prop["name"] == "LABELS":
                labels[test["name"]] = prop["value"]
        labels.setdefault(test["name"], ["unlabelled"])
    return labels


def main():
    build_dir, junit, prefix = sys.argv[1], sys.argv[2], sys.argv[3]
    labels = labels_of(build_dir, sys.argv[4:])
    results = {case.get("name"): case.get("status") for case in ET.parse(junit).getroot().iter("testcase")}
    sets = {}
    for name, test_labels in labels.items():
        for label in test_labels:
            entry = sets.setdefault(label, {"passed": 0, "skipped": 0, "failed": []})
            status = results.get(name, "notrun")
            if status == "run":
                entry["passed"] += 1
            elif status in ("skipped", "disabled"):
                entry["skipped"] += 1
            else:
                entry["failed"].append(name)
    # The quick set first, as a reader knows it; a failing set last.
    known = ["quick", "tools", "dosbox", "emulator", "fuzz"]
    order = sorted(sets, key=lambda label: (bool(sets[label]["failed"]),
                                            known.index(label) if label in known else len(known), label))
    for label in order:
        entry = sets[label]
        skipped = f" ({entry['skipped']} skipped)" if entry["skipped"] else ""
        if entry["failed"]:
            count = entry["passed"] + entry["skipped"] + len(entry["failed"])
            print(f"{prefix}{label}: {len(entry['failed'])} of {count} failed ({entry['failed'][0]} first)")
        else:
            print(f"{prefix}{label} {entry['passed']}{skipped}")
    return 1 if any(sets[label]["failed"] for label in sets) else 0


if __name__ == "__main__":
    sys.exit(main())
