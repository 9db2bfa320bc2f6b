#!/usr/bin/env python3
"""Identify data decoded two ways: by drvscope-en with /X (on a simulated PC
whose master answers with the identify file) and by `hdparm --Istdin`.

Usage: hdparm_crosscheck.py DRVSCOPE-EN IDENTIFY-FILE...

Every field that both print must agree: the text fields and geometry of the
summary, and of the extended block the LBA28 and LBA48 sectors, the capacity
in MiB, the logical and physical sector sizes, the buffer, the ATA major
versions, the PIO, multiword DMA and Ultra DMA modes with the active one, the
nominal rotation rate, the world wide name and the checksum. A field that one
of them prints and the other leaves out is a mismatch too, so the validity
rules (word 53, word 83, word 87, word 106, word 217, word 255) are checked
as well as the values."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile


def words_of(path):
    text = open(path, "rb").read()
    try:
        words = [int(w, 16) for w in text.decode("ascii").split()]
        if len(words) == 256:
            return words
    except (UnicodeDecodeError, ValueError):
        pass
    return [text[2 * k] | text[2 * k + 1] << 8 for k in range(256)]


def run_drvscope(drvscope, identify):
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy(identify, os.path.join(tmp, "drive.hex"))
        machine = os.path.join(tmp, "machine.json")
        with open(machine, "w") as f:
            json.dump({"controller": True, "master": {"identify": "drive.hex"}, "slave": None}, f)
        out = subprocess.run([drvscope, "--machine", machine, "--output", "raw", "/D0", "/X"],
                             capture_output=True, check=True)
    text = out.stdout.decode("cp437")
    # Continuation lines belong to the line above.
    fields = {}
    last = None
    for line in text.split("\r\n"):
        m = re.match(r"  (\S.*?) +: (.*)$", line)
        if m:
            last = m.group(1)
            fields[last] = m.group(2)
        elif last and line.startswith(" " * 24) and line.strip():
            fields[last] += " " + line.strip()
        else:
            last = None
    return text, fields


class Check:
    def __init__(self, name):
        self.name = name
        self.failed = False

    def same(self, what, got, want):
        ok = got == want
        self.failed |= not ok
        print("  %-16s drvscope %-34r hdparm %-34r %s" % (what, got, want, "ok" if ok else "MISMATCH"))


def crosscheck(drvscope, identify):
    words = words_of(identify)
    if words[0] & 0xC000 == 0x8000:
        # IDENTIFY PACKET DEVICE data: a packet device answers IDENTIFY
        # DEVICE with an error, so this block never reaches the ATA report.
        print("%s: packet device, not an ATA drive: left to the packet tests" % os.path.basename(identify))
        return True
    text, ours = run_drvscope(drvscope, identify)
    with open(identify, "rb") as f:
        hd = subprocess.run(["hdparm", "--Istdin"], stdin=f, capture_output=True,
                            check=True).stdout.decode("ascii", "replace")

    def hd_field(pattern):
        m = re.search(pattern, hd)
        return m.group(1).strip() if m else None

    c = Check(os.path.basename(identify))
    print(c.name)
    # hdparm keeps a run of blanks inside a text; TrimText makes it one.
    hd_model = hd_field(r"Model Number:[ \t]*(.*)")
    c.same("model", ours.get("Model"), re.sub(" +", " ", hd_model) if hd_model else None)
    c.same("serial", ours.get("Serial number"), hd_field(r"Serial Number:[ \t]*(.*)"))
    # hdparm leaves out the line of a blank firmware revision.
    c.same("firmware", ours.get("Reference"), hd_field(r"Firmware Revision:[ \t]*(.*)") or "")
    c.same("geometry", ours.get("Physical geometry"),
           "%s cylinders, %s heads, %s sectors." % (hd_field(r"cylinders\s+(\d+)"),
                                                    hd_field(r"heads\s+(\d+)"),
                                                    hd_field(r"sectors/track\s+(\d+)")))
    # The summary's capacity and cache follow word 5; they can agree with
    # hdparm only for a drive that fills word 5 with 512 and has no LBA.
    if words[5] == 512 and not words[49] & 0x0200:
        c.same("summary MiB", re.search(r"\((\d+) MB\)", ours["Formated capacity"]).group(1),
               hd_field(r"device size with M = 1024\*1024:\s*(\d+) MBytes"))

    current = ours.get("Current geometry")
    hd_current = None
    if hd_field(r"CHS current addressable sectors:\s*(\d+)") is not None:
        hd_current = "%s cylinders, %s heads, %s sectors." % tuple(
            hd_field(r"%s\s+\d+\s+(\d+)" % k) for k in ("cylinders", "heads", "sectors/track"))
    c.same("current CHS", current, hd_current)
    c.same("LBA28 sectors", ours.get("LBA28 sectors"),
           hd_field(r"LBA    user addressable sectors:\s*(\d+)"))
    c.same("LBA48 sectors", ours.get("LBA48 sectors"),
           hd_field(r"LBA48  user addressable sectors:\s*(\d+)"))
    capacity = ours.get("Capacity")
    # The extended block writes the bytes and their decimal size: the bytes
    # in whole millions are hdparm's size with M = 1000*1000.
    c.same("capacity MB", str(int(re.match(r"(\d+) bytes", capacity).group(1)) // 1000000) if capacity else None,
           hd_field(r"device size with M = 1000\*1000:\s*(\d+) MBytes"))

    sizes = re.match(r"(\d+) bytes logical, (\d+) bytes physical", ours["Sector size"]).groups()
    both = hd_field(r"Logical/Physical Sector size:\s*(\d+) bytes")
    hd_sizes = (both, both) if both else (hd_field(r"Logical  Sector size:\s*(\d+) bytes"),
                                          hd_field(r"Physical Sector size:\s*(\d+) bytes"))
    c.same("sector sizes", sizes, hd_sizes)
    buffer = ours.get("Buffer")
    c.same("buffer KiB", buffer[:-3] if buffer else None,
           hd_field(r"cache/buffer size\s*=\s*(\d+) KBytes"))

    # hdparm names the highest versions and leaves out the oldest ones, so
    # its list must be the top of ours.
    versions = ours.get("ATA versions", "").split()
    hd_versions = (hd_field(r"Supported:\s*([\d ]+)") or "").split()
    c.same("ATA versions", versions[len(versions) - len(hd_versions):][::-1], hd_versions)

    dma = hd_field(r"DMA: (.*)") or ""
    pio = hd_field(r"PIO: (.*)") or ""
    c.same("PIO modes", ours.get("PIO modes"), " ".join(re.findall(r"pio(\d)", pio)))

    def modes(kind, line):
        supported = " ".join(re.findall(r"%s(\d)" % kind, dma))
        active = re.findall(r"\*%s(\d)" % kind, dma)
        if not supported:
            # Without DMA (word 49 bit 8) the Ultra DMA line still stands
            # when word 53 declares word 88 valid, and says so.
            ultra_line = dma == "not supported" and words[53] & 0x0004
            return "none" if kind == "mdma" or ultra_line else None
        return supported + (", mode %s active" % active[0] if active else "")

    c.same("multiword DMA", ours.get("Multiword DMA"), modes("mdma", dma))
    c.same("Ultra DMA", ours.get("Ultra DMA"), modes("udma", dma))

    rate = hd_field(r"Nominal Media Rotation Rate:[ \t]*(.*)")
    want_rate = None
    if rate == "Solid State Device":
        want_rate = "non-rotating (solid state)"
    elif rate is not None:
        want_rate = rate + " rpm"
    c.same("rotation rate", ours.get("Nominal speed"), want_rate)
    wwn = hd_field(r"WWN Device Identifier:\s*([0-9a-fA-F]+)")
    c.same("WWN", ours.get("World wide name"), wwn.upper() if wwn else None)

    if "Integrity word not set" in hd:
        want_sum = "not provided"
    elif re.search(r"Checksum: correct", hd):
        want_sum = "correct"
    elif re.search(r"Checksum: incorrect", hd):
        want_sum = "wrong"
    else:
        # Silent on a drive that names no ATA version: no signature either.
        want_sum = "not provided" if words[255] & 0xFF != 0xA5 else "?"
    c.same("checksum", ours.get("Checksum"), want_sum)

    too_long = [line for line in text.split("\r\n") if len(line.rstrip("\x08")) > 79
                and "\x08" not in line]
    c.same("lines over 79", too_long, [])
    return not c.failed


def main():
    drvscope = sys.argv[1]
    files = sys.argv[2:]
    if not files:
        sys.exit("no identify file given")
    results = [crosscheck(drvscope, f) for f in files]
    print("%d identify files, %d agree with hdparm" % (len(results), sum(results)))
    sys.exit(0 if all(results) else 1)


if __name__ == "__main__":
    main()
