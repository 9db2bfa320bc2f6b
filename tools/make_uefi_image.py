#!/usr/bin/env python3
"""Makes build/uefi/drvscope-uefi.img: a disk image to write onto a USB
stick, with one partition (MBR, type EFh: an EFI system partition) from
1 MiB on, FAT-formatted by dosfstools, holding \\EFI\\BOOT\\BOOTX64.EFI (the
English program), \\DRVSCOPE.EFI, \\DRVSCOFR.EFI and \\README.TXT (CR LF).

    make_uefi_image.py --en EFI --fr EFI --readme TXT --out IMG
"""
import argparse
import os
import subprocess
import sys
import tempfile

SECTOR = 512
IMAGE_MIB = 8
START = 2048  # the partition's first sector: 1 MiB, as partitioning tools align


def mbr(total_sectors):
    """One partition entry of type EFh covering the image from START on."""
    count = total_sectors - START
    entry = bytes([0x00, 0xFE, 0xFF, 0xFF, 0xEF, 0xFE, 0xFF, 0xFF]) + START.to_bytes(4, "little") + \
        count.to_bytes(4, "little")
    sector = bytearray(SECTOR)
    sector[440:444] = (0x44525653).to_bytes(4, "little")  # disk signature "DRVS"
    sector[446:462] = entry
    sector[510:512] = b"\x55\xaa"
    return bytes(sector)


def run(*cmd):
    subprocess.run(cmd, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--en", required=True)
    ap.add_argument("--fr", required=True)
    ap.add_argument("--readme", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    total = IMAGE_MIB * 1024 * 1024 // SECTOR
    with tempfile.TemporaryDirectory() as work:
        part = os.path.join(work, "part.img")
        with open(part, "wb") as f:
            f.truncate((total - START) * SECTOR)
        # -h: the sectors before the partition, as its boot sector must say;
        # -i: a fixed volume ID, so that the same programs give the same image.
        run("mkfs.vfat", "-F", "16", "-s", "2", "-n", "DRVSCOPE", "-h", str(START), "-i", "44525653", part)
        readme = os.path.join(work, "README.TXT")
        with open(args.readme, "rb") as f:
            text = f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        with open(readme, "wb") as f:
            f.write(text)
        run("mmd", "-i", part, "::/EFI", "::/EFI/BOOT")
        for src, dst in ((args.en, "::/EFI/BOOT/BOOTX64.EFI"), (args.en, "::/DRVSCOPE.EFI"),
                         (args.fr, "::/DRVSCOFR.EFI"), (readme, "::/README.TXT")):
            run("mcopy", "-m", "-i", part, src, dst)
        with open(part, "rb") as f:
            body = f.read()
    with open(args.out, "wb") as f:
        f.write(mbr(total))
        f.write(bytes((START - 1) * SECTOR))
        f.write(body)
    return 0


if __name__ == "__main__":
    sys.exit(main())
