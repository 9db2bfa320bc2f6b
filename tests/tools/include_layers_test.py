#!/usr/bin/env python3
"""The core's folders include one another only downwards: each folder may
include the headers of the folders listed for it and of no other, so that,
for one, the console writer in common/ cannot come to depend on hardware
access again, and nothing of the core on the simulated PC or a back end.
The core is built for real mode without a C or C++ library: of the system
headers it may use only those the compiler itself provides without any
library behind them (fixed-width integers, sizes, limits). A header named
without its folder ("x.h") is a fault too: it would be found wherever the
include path happens to lead.

Usage: include_layers_test.py [--top DIR]   (exit 0 when every include keeps its layer)
"""
import argparse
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
# The compiler's own headers, which need no library: declarations and
# constants only.
SYSTEM_HEADERS = {"stdint.h", "stddef.h", "limits.h", "stdbool.h", "cstdint", "cstddef", "climits"}
# Where a core file may take a header of a back end: the port interface
# takes the rest of the port operations from the back end's
# platform_ports.h, found on each build's include path (the DOS back end's
# defines them inline, the simulated PC's adds nothing).
BACK_END_HEADERS = {("hw/platform.h", "platform_ports.h")}

QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANGLED = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)


def faults_in(top):
    faults = []
    for folder, allowed in MAY_INCLUDE.items():
        base = os.path.join(top, folder)
        if not os.path.isdir(base):
            continue
        for name in sorted(os.listdir(base)):
            path = folder + "/" + name
            if not os.path.isfile(os.path.join(base, name)):
                continue
            with open(os.path.join(base, name), encoding="utf-8") as f:
                text = f.read()
            for header in QUOTED.findall(text):
                if "/" not in header:
                    faults.append('%s includes "%s", a header named without its folder'
                                  % (path, header))
                    continue
                used = header.split("/", 1)[0]
                if used != folder and used not in allowed:
                    faults.append("%s includes a header of %s/" % (path, used))
            for header in ANGLED.findall(text):
                if header in SYSTEM_HEADERS or (path, header) in BACK_END_HEADERS:
                    continue
                faults.append("%s includes <%s>, which the real-mode build has no library for"
                              % (path, header))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--top", default=TOP, help="the top of the source tree")
    args = parser.parse_args()
    faults = faults_in(args.top)
    for fault in faults:
        print("FAIL", fault)
    print("%d include(s) out of their layer" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
