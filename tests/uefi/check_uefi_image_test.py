#!/usr/bin/env python3
"""The index wait's rule of tools/check_uefi_image.py on disassemblies in
GNU objdump's form: the loops the build makes pass, and each thing that
must not enter a loop is refused, as a table of cases."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import check_uefi_image  # noqa: E402

# WaitIndexLevel as clang -Oz -flto makes it: the set level's loop tests
# by shifting, the clear level's copies the flag into the result.
BUILT = """
   140005e63:	mov    %edx,%eax
   140005e65:	mov    %ecx,%edx
   140005e67:	mov    $0x1,%cx
   140005e6b:	test   %al,%al
   140005e6d:	je     0x140005e84
   140005e6f:	in     (%dx),%al
   140005e70:	shr    %al
   140005e72:	and    $0x1,%al
   140005e74:	jne    0x140005e98
   140005e76:	lea    0x1(%rcx),%r8d
   140005e7a:	test   %cx,%cx
   140005e7d:	mov    %r8d,%ecx
   140005e80:	jne    0x140005e6f
   140005e82:	jmp    0x140005e98
   140005e84:	in     (%dx),%al
   140005e85:	test   $0x2,%al
   140005e87:	sete   %al
   140005e8a:	je     0x140005e98
   140005e8c:	lea    0x1(%rcx),%r8d
   140005e90:	test   %cx,%cx
   140005e93:	mov    %r8d,%ecx
   140005e96:	jne    0x140005e84
   140005e98:	ret
"""
# The clear level's loop, where a case puts one instruction more.
CLEAR_TEST = "   140005e85:	test   $0x2,%al\n"


def with_line(extra):
    return BUILT.replace(CLEAR_TEST, CLEAR_TEST + f"   140005e86:	{extra}\n")


def faults(text):
    return check_uefi_image.index_wait_faults(
        check_uefi_image.disassembly(text.splitlines(), 0x140005e63, 0x140005e99))


CASES = [
    # (what, disassembly, a part of the fault, or None when it passes)
    ("the build's loops", BUILT, None),
    ("a loop-free decrement count", BUILT.replace("lea    0x1(%rcx),%r8d", "dec    %r8d"), None),
    ("a call in a loop", with_line("call   0x140001000"), "a call: 0x140005e86: call"),
    ("a memory read in a loop", with_line("mov    0x10(%rip),%eax"), "a memory access"),
    ("a memory write in a loop", with_line("mov    %al,(%rbx)"), "a memory access"),
    ("a second port read", with_line("in     (%dx),%al"), "2 port reads"),
    ("a port write", with_line("out    %al,(%dx)"), "another port access"),
    ("a pause", with_line("pause"), "neither the test, the count nor the branch"),
    ("a read of another width", BUILT.replace("140005e84:	in     (%dx),%al",
                                              "140005e84:	in     (%dx),%ax"), "not one IN AL,DX"),
    ("a loop grown past 8 instructions", with_line("add    $0x0,%r9d"), "9 instructions"),
    ("one level's loop only",
     BUILT.replace("   140005e96:	jne    0x140005e84\n", "   140005e96:	nop\n"),
     "1 polling loop(s)"),
]


class IndexWaitTest(unittest.TestCase):
    def test_cases(self):
        for what, text, fault in CASES:
            with self.subTest(what):
                found = faults(text)
                if fault is None:
                    self.assertEqual(found, [])
                else:
                    self.assertTrue(any(fault in f for f in found), found)

    def test_routine_from_the_map(self):
        link_map = (" 0001:00004e63       ?WaitIndexLevel@@YA_NG_N@Z 0000000140005e63     "
                    "linked.efi.lto.obj\n"
                    " 0001:00004e99       ?Next@@YAXXZ               0000000140005e99     "
                    "linked.efi.lto.obj\n")
        self.assertEqual(check_uefi_image.routine_range(link_map, check_uefi_image.INDEX_WAIT),
                         (0x140005e63, 0x140005e99))
        self.assertIsNone(check_uefi_image.routine_range(link_map.splitlines()[1],
                                                         check_uefi_image.INDEX_WAIT))


if __name__ == "__main__":
    unittest.main()
