#!/usr/bin/env python3
"""Checks the DOS release artefacts against the programs they were made from.

  floppy image: 1.44 MB FAT12, EN\\DRVSCOPE.COM, FR\\DRVSCOPE.COM, README.TXT,
                LICENSE.TXT
  package zip:  APPINFO\\DRVSCOPE.LSM, BIN\\DRVSCOPE.COM (English),
                BIN\\DRVSCOFR.COM (French), DOC\\DRVSCOPE\\README.TXT,
                DOC\\DRVSCOPE\\LICENSE.TXT
Every file must be byte for byte the one it was copied from; each README.TXT
must be code page 437 text with CR LF line ends and no line over 79
characters, whose file lists name exactly the files beside it (the floppy's
or the package's).
"""

import argparse
import re
import subprocess
import sys
import zipfile

FLOPPY_BYTES = 1474560


def readme_faults(data):
    faults = []
    if b"\n" in data.replace(b"\r\n", b""):
        faults.append("README.TXT has a line end that is not CR LF")
    if b"\r" in data.replace(b"\r\n", b""):
        faults.append("README.TXT has a lone CR")
    try:
        data.decode("utf-8")
        if any(b >= 0x80 for b in data):
            faults.append("README.TXT looks like UTF-8, not code page 437")
    except UnicodeDecodeError:
        pass
    text = data.decode("cp437")
    if "é" not in text:
        faults.append("README.TXT has no French accented letter in code page 437")
    # TYPE and an editor on an 80-column screen: a longer line wraps.
    for number, line in enumerate(text.split("\r\n"), 1):
        if len(line) > 79:
            faults.append(f"README.TXT line {number} is {len(line)} characters, over 79")
    return faults


# A line of a README's file list: two blanks, a DOS path, blanks, what it is.
LISTED_FILE = re.compile(r"^  ([A-Z0-9_]+(?:\\[A-Z0-9_]+)*\.(?:COM|TXT|LSM)) +\S")


def listed_files(readme):
    """The files a README's lists name, as paths with "/"."""
    names = set()
    for line in readme.decode("cp437").split("\r\n"):
        m = LISTED_FILE.match(line)
        if m:
            names.add(m.group(1).replace("\\", "/"))
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mtools-dir", default="", help="where mcopy and mdir are")
    parser.add_argument("floppy")
    parser.add_argument("package")
    parser.add_argument("english_com")
    parser.add_argument("french_com")
    parser.add_argument("readme", help="the floppy's README.TXT")
    parser.add_argument("package_readme", help="the package's README.TXT")
    parser.add_argument("license", help="LICENSE.TXT")
    args = parser.parse_args()
    mcopy = (args.mtools_dir + "/" if args.mtools_dir else "") + "mcopy"
    mdir = (args.mtools_dir + "/" if args.mtools_dir else "") + "mdir"

    english = open(args.english_com, "rb").read()
    french = open(args.french_com, "rb").read()
    readme = open(args.readme, "rb").read()
    package_readme = open(args.package_readme, "rb").read()
    license_txt = open(args.license, "rb").read()
    failures = readme_faults(readme) + ["package " + f for f in readme_faults(package_readme)]
    if not license_txt.startswith(b"MIT License\r\n"):
        failures.append("LICENSE.TXT is not the MIT licence with CR LF line ends")

    floppy = open(args.floppy, "rb").read()
    if len(floppy) != FLOPPY_BYTES:
        failures.append(f"{args.floppy} is {len(floppy)} bytes, not {FLOPPY_BYTES}")
    if floppy[0x36:0x3E] != b"FAT12   ":
        failures.append(f"{args.floppy} is not FAT12 (type field {floppy[0x36:0x3E]!r})")
    listing = subprocess.run([mdir, "-/", "-b", "-i", args.floppy, "::"], capture_output=True,
                             text=True, check=False).stdout.split()
    expected_names = {"::/EN/DRVSCOPE.COM", "::/FR/DRVSCOPE.COM", "::/README.TXT",
                      "::/LICENSE.TXT"}
    files = {name for name in listing if not name.endswith("/")}
    if files != expected_names:
        failures.append(f"floppy holds {sorted(files)}, expected {sorted(expected_names)}")
    named = {"::/" + name for name in listed_files(readme)}
    if named != files:
        failures.append(f"the floppy's README.TXT names {sorted(named)}, the floppy holds {sorted(files)}")
    for name, want in [("::EN/DRVSCOPE.COM", english), ("::FR/DRVSCOPE.COM", french),
                       ("::README.TXT", readme), ("::LICENSE.TXT", license_txt)]:
        got = subprocess.run([mcopy, "-n", "-i", args.floppy, name, "-"], capture_output=True,
                             check=False).stdout
        if got != want:
            failures.append(f"floppy {name}: {len(got)} bytes, not the {len(want)} expected")

    with zipfile.ZipFile(args.package) as package:
        names = {n for n in package.namelist() if not n.endswith("/")}
        expected = {"APPINFO/DRVSCOPE.LSM": None, "BIN/DRVSCOPE.COM": english,
                    "BIN/DRVSCOFR.COM": french, "DOC/DRVSCOPE/README.TXT": package_readme,
                    "DOC/DRVSCOPE/LICENSE.TXT": license_txt}
        if names != set(expected):
            failures.append(f"package holds {sorted(names)}, expected {sorted(expected)}")
        named = listed_files(package_readme)
        if named != names:
            failures.append(f"the package's README.TXT names {sorted(named)}, the package holds "
                            f"{sorted(names)}")
        for name, want in expected.items():
            if name not in names:
                continue
            got = package.read(name)
            if want is not None and got != want:
                failures.append(f"package {name} differs from its source")
        if "APPINFO/DRVSCOPE.LSM" in names:
            lsm = package.read("APPINFO/DRVSCOPE.LSM").decode("ascii", "replace")
            lines = lsm.split("\r\n")
            if lines[0] != "Begin3" or "End" not in lines:
                failures.append("DRVSCOPE.LSM is not an LSM record (Begin3 ... End, CR LF)")
            for field in ("Title:", "Version:", "Description:", "Platforms:", "Copying-policy:"):
                if not any(line.startswith(field) for line in lines):
                    failures.append(f"DRVSCOPE.LSM has no {field} line")

    print(f"{args.floppy}: {len(floppy)} bytes; {args.package}: "
          f"{len(open(args.package, 'rb').read())} bytes")
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
