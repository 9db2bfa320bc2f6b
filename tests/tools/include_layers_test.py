#!/usr/bin/env python3
"""The core's folders include one another only downwards: each folder may
include the headers of the folders listed for it and of no other, so that,
for one, the console writer in common/ cannot come to depend on hardware
access again, and nothing of the core on the simulated PC or a back end.

Usage: include_layers_test.py   (exit 0 when every include keeps its layer)
"""
import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Lowest first: a folder may include itself and those named here.
MAY_INCLUDE = {
    "os": set(),
    "common": {"os"},
    "hw": {"common", "os"},
    "messages": {"common"},
    "report": {"messages", "hw", "common", "os"},
    "driver": {"report", "messages", "hw", "common", "os"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)


def main():
    faults = []
    for folder, allowed in MAY_INCLUDE.items():
        for name in sorted(os.listdir(os.path.join(TOP, folder))):
            path = os.path.join(folder, name)
            with open(os.path.join(TOP, path), encoding="utf-8") as f:
                text = f.read()
            for used in INCLUDE.findall(text):
                if used != folder and used not in allowed:
                    faults.append("%s includes a header of %s/" % (path, used))
    for fault in faults:
        print("FAIL", fault)
    print("%d include(s) out of their layer" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
