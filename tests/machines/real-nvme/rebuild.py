#!/usr/bin/env python3
"""Writes the real drives' structures of this folder (the controller, the
namespace and the health log, as this program's listings, and a machine
file for each) from the fields smartctl printed for them; each file names
its source. Run it here: python3 rebuild.py"""
import struct, json, os

def le(b, off, v, n):
    b[off:off+n] = v.to_bytes(n, "little")

def text(b, off, n, s):
    b[off:off+n] = s.ljust(n).encode()

def listing(data, header):
    out = [header, ""]
    for line in range(len(data) // 16):
        chunk = data[16*line:16*line+16]
        chars = "".join(chr(c) if 0x20 <= c <= 0xA0 else "." for c in chunk)
        out.append("%04X:  %s   %s" % (16*line, "".join("%02X " % c for c in chunk), chars))
    return "\r\n".join(out) + "\r\n"

DRIVES = {
  "kingston-snv2s2000g": {
    "source": "smartctl 7.3 -x output published at https://linux-hardware.ru/?log=smartctl&probe=7117d51b53 (/dev/nvme0n1)",
    "vendor": 0x2646, "model": "KINGSTON SNV2S2000G", "serial": "0000000000000000", "firmware": "SBK00104",
    "oui": 0x0026b7, "cntlid": 1, "ver": 0x00010400, "mdts": 6, "oacs": 0x0016, "oncs": 0x009f,
    "wctemp": 83, "cctemp": 90, "tnvmcap": 0,
    "ns_bytes": 2000398934016, "formats": [(9, 0, 0)], "nuse_bytes": 0,
    "health": {"temp": 43, "spare": 100, "thresh": 10, "used": 0, "dur": 57, "duw": 64, "hr": 4403, "hw": 2022,
               "busy": 18, "pc": 3, "poh": 22, "unsafe": 1, "media": 0, "errs": 0, "wtime": 0, "ctime": 0},
  },
  "samsung-mzvlb1t0hblr": {
    "source": "smartctl 7.2 -x output published at https://linux-hardware.ru/?log=smartctl&probe=543d2dfef7 (/dev/nvme0n1)",
    "vendor": 0x144d, "model": "SAMSUNG MZVLB1T0HBLR-000H1", "serial": "0000000000000000", "firmware": "HPS0NEXF",
    "oui": 0x002538, "cntlid": 4, "ver": 0x00010300, "mdts": 9, "oacs": 0x0017, "oncs": 0x005f,
    "wctemp": 81, "cctemp": 82, "tnvmcap": 1024209543168,
    "ns_bytes": 1024209543168, "formats": [(9, 0, 0), (12, 0, 0)], "nuse_bytes": 304763396096,
    "health": {"temp": 44, "spare": 100, "thresh": 5, "used": 0, "dur": 1699027, "duw": 17586666, "hr": 16394111,
               "hw": 136342875, "busy": 402, "pc": 381, "poh": 145, "unsafe": 79, "media": 0, "errs": 499,
               "wtime": 0, "ctime": 0},
  },
}

for name, d in DRIVES.items():
    src = "Rebuilt from the " + d["source"] + "; fields smartctl does not print are 0, the serial number (hidden there) made up."
    c = bytearray(4096)
    le(c, 0, d["vendor"], 2); le(c, 2, d["vendor"], 2)
    text(c, 4, 20, d["serial"]); text(c, 24, 40, d["model"]); text(c, 64, 8, d["firmware"])
    le(c, 73, d["oui"], 3); c[77] = d["mdts"]; le(c, 78, d["cntlid"], 2); le(c, 80, d["ver"], 4)
    le(c, 256, d["oacs"], 2); le(c, 266, d["wctemp"] + 273, 2); le(c, 268, d["cctemp"] + 273, 2)
    le(c, 280, d["tnvmcap"], 16); le(c, 516, 1, 4); le(c, 520, d["oncs"], 2)
    n = bytearray(4096)
    blocks = d["ns_bytes"] // 512
    le(n, 0, blocks, 8); le(n, 8, blocks, 8); le(n, 16, d["nuse_bytes"] // 512, 8)
    n[25] = len(d["formats"]) - 1; n[26] = 0
    for i, (lbads, ms, rp) in enumerate(d["formats"]):
        le(n, 128 + 4 * i, ms | lbads << 16 | rp << 24, 4)
    h = bytearray(512)
    H = d["health"]
    le(h, 1, H["temp"] + 273, 2); h[3] = H["spare"]; h[4] = H["thresh"]; h[5] = H["used"]
    for off, key in ((32, "dur"), (48, "duw"), (64, "hr"), (80, "hw"), (96, "busy"), (112, "pc"), (128, "poh"),
                     (144, "unsafe"), (160, "media"), (176, "errs")):
        le(h, off, H[key], 16)
    le(h, 192, H["wtime"], 4); le(h, 196, H["ctime"], 4)
    with open(name + "-controller.txt", "w", newline="", encoding="latin-1") as f:
        f.write(listing(bytes(c), src + "\r\nIdentify Controller:"))
    with open(name + "-namespace.txt", "w", newline="", encoding="latin-1") as f:
        f.write(listing(bytes(n), src + "\r\nIdentify Namespace 1:"))
    with open(name + "-health.txt", "w", newline="", encoding="latin-1") as f:
        f.write(listing(bytes(h), src + "\r\nSMART / health log:"))
    m = {"controller": False,
         "pci": [{"address": "00:02.0", "vendor": "%04x" % d["vendor"], "device": "a808", "class": "010802",
                  "nvme": {"identify": name + "-controller.txt", "health_log": name + "-health.txt",
                           "version": "%d.%d" % (d["ver"] >> 16, (d["ver"] >> 8) & 0xFF),
                           "namespaces": [{"id": 1, "identify": name + "-namespace.txt"}]}}]}
    with open(name + ".json", "w") as f:
        json.dump(m, f, indent=2)
        f.write("\n")
