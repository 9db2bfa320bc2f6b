"""The terminal as a DOS PC's text screen: the program's bytes, in code page
437, turned into the UTF-8 that draws the same glyphs. The glyph table is
the one the Linux programs compile in (platform/sim/cp437_glyphs.inc).

Bell, backspace, tab, line feed and carriage return pass unchanged: the
terminal acts on them as DOS's console does. Every other byte, NUL, ESC and
7Fh included, becomes its glyph, so no text can send an escape sequence.
"""

import os
import re

TABLE = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                     "platform", "sim", "cp437_glyphs.inc")
CONSOLE_ACTS_ON = frozenset(b"\a\b\t\n\r")

_glyphs = None


def glyphs():
    """The 256 code points of the table, byte 00h first."""
    global _glyphs
    if _glyphs is None:
        with open(TABLE, encoding="ascii") as f:
            text = re.sub(r"//[^\n]*|/\*.*?\*/", "", f.read(), flags=re.S)
        points = [int(h, 16) for h in re.findall(r"0x([0-9A-Fa-f]+)", text)]
        if len(points) != 256:
            raise ValueError("%s holds %d glyphs, not 256" % (TABLE, len(points)))
        _glyphs = points
    return _glyphs


def screen_bytes(data):
    """What the terminal must receive for the program's bytes `data`."""
    table = glyphs()
    return "".join(chr(b) if b in CONSOLE_ACTS_ON else chr(table[b]) for b in data).encode("utf-8")
