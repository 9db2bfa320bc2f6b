#!/usr/bin/env python3
"""A drive's identify data decoded two ways: by drvscope-en (through a machine
file holding the dump in `hdparm --Istdout` text form) and by `hdparm --Istdin`.
The geometry, capacity in MiB, cache, serial number, firmware and model must
agree. The dump is the answer of QEMU's emulated IDE disk, taken with /L512."""
import re
import subprocess
import sys

drvscope, machine, dump = sys.argv[1:4]

ours = subprocess.run([drvscope, "--machine", machine, "/D0"], capture_output=True, check=True)
text = ours.stdout.decode("cp437")


def field(label):
    m = re.search(r"  %s +: (.*)\r\n" % re.escape(label), text)
    if not m:
        sys.exit("no %r line in drvscope's output:\n%s" % (label, text))
    return m.group(1)


with open(dump, "rb") as f:
    theirs = subprocess.run(["hdparm", "--Istdin"], stdin=f, capture_output=True, check=True)
hd = theirs.stdout.decode("ascii", "replace")


def hd_field(pattern):
    m = re.search(pattern, hd)
    if not m:
        sys.exit("hdparm printed no %r:\n%s" % (pattern, hd))
    return m.group(1).strip()


checks = [
    ("model", field("Model"), hd_field(r"Model Number:\s*(.*)")),
    ("serial", field("Serial number"), hd_field(r"Serial Number:\s*(.*)")),
    ("firmware", field("Reference"), hd_field(r"Firmware Revision:\s*(.*)")),
    ("geometry", field("Physical geometry"),
     "%s cylinders, %s heads, %s sectors." % (hd_field(r"cylinders\s+(\d+)"),
                                              hd_field(r"heads\s+(\d+)"),
                                              hd_field(r"sectors/track\s+(\d+)"))),
    ("MiB", re.search(r"\((\d+) MB\)", field("Formated capacity")).group(1),
     hd_field(r"device size with M = 1024\*1024:\s*(\d+) MBytes")),
    ("cache", field("Cache memory"), hd_field(r"cache/buffer size\s*=\s*(\d+) KBytes") + " KB"),
]
failed = False
for name, got, want in checks:
    status = "ok" if got == want else "MISMATCH"
    failed |= got != want
    print("%-9s drvscope %-40r hdparm %-40r %s" % (name, got, want, status))
sys.exit(1 if failed else 0)
