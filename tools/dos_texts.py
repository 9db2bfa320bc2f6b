#!/usr/bin/env python3
"""The texts of the DOS release artefacts, in code page 437 with CR LF.

  dos_texts.py package-readme README.TXT OUT   the package's README.TXT: the
      floppy's, with the list of the files the package holds in place of the
      floppy's
  dos_texts.py crlf IN OUT                      IN with CR LF line ends
"""
import sys

# The floppy's file lists (English, French) and what the package holds.
FLOPPY_LISTS = [
    ["  EN\\DRVSCOPE.COM   English program",
     "  FR\\DRVSCOPE.COM   French program",
     "  README.TXT        this text",
     "  LICENSE.TXT       the licence (MIT)"],
    ["  EN\\DRVSCOPE.COM   programme anglais",
     "  FR\\DRVSCOPE.COM   programme français",
     "  README.TXT        ce texte",
     "  LICENSE.TXT       la licence (MIT)"],
]
PACKAGE_LISTS = [
    ["  BIN\\DRVSCOPE.COM          English program",
     "  BIN\\DRVSCOFR.COM          French program",
     "  DOC\\DRVSCOPE\\README.TXT   this text",
     "  DOC\\DRVSCOPE\\LICENSE.TXT  the licence (MIT)",
     "  APPINFO\\DRVSCOPE.LSM      the package's description"],
    ["  BIN\\DRVSCOPE.COM          programme anglais",
     "  BIN\\DRVSCOFR.COM          programme français",
     "  DOC\\DRVSCOPE\\README.TXT   ce texte",
     "  DOC\\DRVSCOPE\\LICENSE.TXT  la licence (MIT)",
     "  APPINFO\\DRVSCOPE.LSM      la description du paquet"],
]


def package_readme(text):
    for floppy, package in zip(FLOPPY_LISTS, PACKAGE_LISTS):
        block = "\r\n".join(floppy) + "\r\n"
        if text.count(block) != 1:
            sys.exit("dos_texts.py: README.TXT does not hold the floppy's list:\n" + block)
        text = text.replace(block, "\r\n".join(package) + "\r\n")
    return text


def main(argv):
    if len(argv) != 4 or argv[1] not in ("package-readme", "crlf"):
        sys.exit(__doc__)
    with open(argv[2], "rb") as f:
        data = f.read()
    if argv[1] == "package-readme":
        out = package_readme(data.decode("cp437")).encode("cp437")
    else:
        out = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    with open(argv[3], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv)
