#!/usr/bin/env python3
"""The programs in a real terminal: tmux with a UTF-8 locale runs them on a
pane of its own, and the test reads back what the pane shows. Every French
letter must be there, the speed line whole (written over the progress text
through backspaces), and an identify text holding ESC [ 2 J must leave the
screen as it was.

Usage: terminal_test.py --build-dir DIR linux|qemu
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import uuid

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MACHINES = os.path.join(TOP, "tests", "machines")
SKIP = 77
ENV = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def on_screen(command, work, width=100, height=40, timeout=60):
    """Runs `command` (a list) in a fresh tmux pane and returns the pane's
    text once it has ended."""
    sock = os.path.join(work, "tmux-%s" % uuid.uuid4().hex[:8])
    tmux = ["tmux", "-S", sock, "-f", "/dev/null"]
    channel = "done-%s" % uuid.uuid4().hex[:8]
    script = "%s; tmux -S %s wait-for -S %s; sleep 600" % (
        " ".join("'%s'" % a.replace("'", "'\\''") for a in command), sock, channel)
    subprocess.run(tmux + ["new-session", "-d", "-x", str(width), "-y", str(height), "sh", "-c", script],
                   check=True, env=ENV)
    try:
        subprocess.run(tmux + ["wait-for", channel], check=True, timeout=timeout, env=ENV)
        res = subprocess.run(tmux + ["capture-pane", "-p", "-t", "0"], check=True, env=ENV,
                             stdout=subprocess.PIPE)
        return res.stdout.decode("utf-8")
    finally:
        subprocess.run(tmux + ["kill-server"], env=ENV, stderr=subprocess.DEVNULL)


def lines_of(screen):
    return [line.rstrip() for line in screen.splitlines()]


def expect_lines(screen, wanted, what):
    """Each of `wanted` (a regular expression) is one whole line on screen."""
    lines = lines_of(screen)
    for pattern in wanted:
        check(any(re.fullmatch(pattern, line) for line in lines),
              "%s: no line %r on the screen:\n%s" % (what, pattern, screen))


def escape_machine(work):
    """The example drive with ESC [ 2 J in its model text."""
    with open(os.path.join(MACHINES, "example.hex")) as f:
        words = [int(w, 16) for w in f.read().split()]
    model = ("EVIL \x1b[2J DRIVE").ljust(40)
    for k in range(20):
        words[27 + k] = ord(model[2 * k]) << 8 | ord(model[2 * k + 1])
    with open(os.path.join(work, "escape.hex"), "w") as f:
        f.write("\n".join(" ".join("%04x" % w for w in words[i:i + 8]) for i in range(0, 256, 8)))
    path = os.path.join(work, "escape.json")
    with open(path, "w") as f:
        f.write('{"master": {"identify": "escape.hex", "rpm": 5400}}')
    return path


def linux(build, work):
    en = os.path.join(build, "platform", "linux", "drvscope-en")
    fr = os.path.join(build, "platform", "linux", "drvscope-fr")
    screen = on_screen([fr, "/D0"], work)
    expect_lines(screen, [r"DRVSCOPE : Identificateur de type de disque dur {14}\(.{16}\)",
                          "  NB : Les disques durs n'ont pas besoin d'avoir été déclarés dans le setup",
                          "       pour pouvoir être identifiés.",
                          "Disque physique 0 : Identification terminée.",
                          "  Dimensions physiques  : 1024 cylindres, 16 têtes, 63 secteurs.",
                          r"  Capacité non formatée : 611057664 octets \(582 Mo\), 592 octets par secteur",
                          "  Numéro de série       : ABC0001234",
                          "  Modèle                : EXAMPLE DRIVE 540A",
                          "  Codes divers          : Média = 5Ah,  Tolérance = 04h",
                          r"  Vitesse de rotation   : 54\d\d tr/mn, à 0\.5% près\."], "drvscope-fr")
    screen = on_screen([en, "/D0"], work)
    expect_lines(screen, ["Physical disk 0 : End of identification.",
                          r"  Rotational speed    : 54\d\d rpm \(within 0\.5%\)\."], "drvscope-en")
    # A drive that gives no pulses: the failed line covers the progress text.
    screen = on_screen([en, "--machine", os.path.join(MACHINES, "no-controller.json"), "/D1"], work)
    expect_lines(screen, [r"  Rotational speed    : Couldn't measure\."], "drvscope-en, no controller")
    for program, lang in ((en, "en"), (fr, "fr")):
        screen = on_screen([program, "--machine", escape_machine(work), "/D0"], work)
        lines = lines_of(screen)
        check(lines and lines[0].startswith("DRVSCOPE : "),
              "drvscope-%s: the title is gone after ESC [ 2 J:\n%s" % (lang, screen))
        check(any("EVIL ?[2J DRIVE" in line for line in lines),
              "drvscope-%s: ESC not shown as '?':\n%s" % (lang, screen))


def qemu(build, work):
    if not shutil.which("qemu-system-i386"):
        print("qemu-system-i386 not installed")
        sys.exit(SKIP)
    run = os.path.join(TOP, "tools", "qemu-run")
    screen = on_screen([run, "--build-dir", build, "--lang", "fr", "/D0"], work)
    expect_lines(screen, ["Disque physique 0 : Identification terminée.",
                          "  Dimensions physiques  : 1024 cylindres, 16 têtes, 63 secteurs.",
                          r"  Vitesse de rotation   : Mesure impossible\.Contrôleur certainement Local Bus\."],
                 "qemu-run --lang fr")
    screen = on_screen([run, "--build-dir", build, "/D0"], work)
    expect_lines(screen, [r"  Rotational speed    : Couldn't measure\.",
                          # Said on the terminal before the emulator starts.
                          "qemu-run: booting QEMU; the report follows when the program has ended"],
                 "qemu-run")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("case", choices=["linux", "qemu"])
    args = parser.parse_args()
    check_tmux = shutil.which("tmux")
    if not check_tmux:
        print("tmux not installed (tools/install-deps installs it)")
        return 1
    with tempfile.TemporaryDirectory(prefix="drvscope-terminal-") as work:
        try:
            (linux if args.case == "linux" else qemu)(os.path.abspath(args.build_dir), work)
        except Failure as e:
            print("FAIL:", e)
            return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
