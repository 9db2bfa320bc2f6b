#!/usr/bin/env python3
"""Tests of tools/check_dos_image.py on small 16-bit objects assembled here:
each case is a fragment of code that the check must accept or reject."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "tools", "check_dos_image.py")
CXX = os.environ.get("CXX_FOR_DOS", "g++")

# The two waits as the compiler writes them: the port loaded once before the
# loops, then nothing in each loop but IN, TEST, the count and the branch.
WAIT_SET = """
        mov     $0x1f7, %edx
        xor     %ecx, %ecx
1:      in      (%dx), %al
        test    $0x2, %al
        jne     2f
        dec     %cx
        jne     1b
2:
"""
WAIT_CLEAR = """
        xor     %ecx, %ecx
3:      in      (%dx), %al
        test    $0x2, %al
        je      4f
        dec     %cx
        jne     3b
4:
"""
OUTER = """
        mov     $200, %bx
5:
""" + WAIT_SET + WAIT_CLEAR + """
        dec     %bx
        jne     5b
        retl
"""

# One wait-for-level routine that takes the status port as its argument, as
# the compiler writes it with -mregparm=3 (the first argument in EAX), and a
# caller that passes the port in EAX.
ROUTINE = """
        retl
wait_level:
        mov     %eax, %edx
        xor     %ecx, %ecx
6:      in      (%dx), %al
        test    $0x2, %al
        jne     7f
        dec     %cx
        jne     6b
7:      xor     %ecx, %ecx
8:      in      (%dx), %al
        test    $0x2, %al
        je      9f
        dec     %cx
        jne     8b
9:      retl
"""
CALLER = """
        mov     $0x1, %edx
        mov     $0x1f7, %eax
        calll   wait_level
""" + ROUTINE

# The flat-real-mode routines, in the form the image check allows.
FLAT_SWITCH = """
DosEnterFlatRealMode:
        lgdtl   (%esp)
        mov     %cr0, %eax
        or      $1, %al
        mov     %eax, %cr0
        mov     %bx, %gs
        retl
ProcessorInVirtual8086:
        smsw    %ax
        retl
"""
FLAT_READ = """
PhysicalReadDword:
        mov     %dx, %gs
        mov     %gs:(%eax), %eax
        retl
"""

# One PCI configuration read as the compiler writes it: interrupts off, the
# address register saved, the address written, the data read, the address
# register put back, the flags restored. Appended to OUTER, which holds the
# two index waits every image must have.
PCI_READ = """
        pushf
        pop     %si
        cli
        mov     $0xcf8, %edx
        in      (%dx), %eax
        mov     %eax, %ecx
        mov     $0x80000008, %eax
        out     %eax, (%dx)
        mov     $0xcfc, %edx
        in      (%dx), %eax
        mov     %ecx, %eax
        mov     $0xcf8, %edx
        out     %eax, (%dx)
        push    %si
        popf
        retl
"""

CASES = [
    # name, code, exit status, text the report must hold
    ("tight loops inside the pulse loop", OUTER, 0, "index-wait loop in measure"),
    ("budget kept in memory", WAIT_SET.replace("dec     %cx", "decw    budget") + WAIT_CLEAR,
     1, "memory access inside the loop"),
    ("memory read through a register",
     WAIT_SET.replace("dec     %cx", "mov     (%bx), %ah\n        dec %cx") + WAIT_CLEAR, 1,
     "memory access inside the loop"),
    ("budget counted by a subtraction", WAIT_SET.replace("dec     %cx", "sub     $1, %cx")
     + WAIT_CLEAR, 0, "index-wait loop in measure"),
    ("call inside the loop", WAIT_SET.replace("dec     %cx", "calll   helper\n        dec %cx")
     + WAIT_CLEAR, 1, "call inside the loop"),
    ("port loaded inside the loop", WAIT_SET.replace("1:      in", "1:      mov $0x1f7, %dx\n        in")
     + WAIT_CLEAR, 1, "extra instruction inside the loop"),
    ("another port", WAIT_SET.replace("0x1f7", "0x1f6") + WAIT_CLEAR, 1,
     "reads port 0x1f6, not a channel's status port (0x1f7, 0x177)"),
    ("the secondary channel's status port", WAIT_SET.replace("0x1f7", "0x177") + WAIT_CLEAR, 0,
     "index-wait loop in measure"),
    ("only one wait", WAIT_SET, 1, "1 index-wait loop(s) found"),
    ("port taken from the routine's argument", CALLER, 0, "index-wait loop in wait_level"),
    ("a caller passing another port", CALLER.replace("$0x1f7", "$0x3f6"), 1,
     "passes port 0x3f6, not a channel's status port (0x1f7, 0x177)"),
    ("a caller passing the secondary channel's port", CALLER.replace("$0x1f7", "$0x177"), 0,
     "index-wait loop in wait_level"),
    ("a caller passing the port of its channel value",
     CALLER.replace("mov     $0x1f7, %eax", "mov     (%bx), %ax\n        add     $0x7, %ax"), 0,
     "index-wait loop in wait_level"),
    ("a constant port moved through another register by the caller",
     CALLER.replace("mov     $0x1f7, %eax", "mov     $0x3f6, %ebx\n        mov     %ebx, %eax"), 1,
     "passes port 0x3f6, not a channel's status port (0x1f7, 0x177)"),
    ("the argument moved through another register",
     CALLER.replace("mov     %eax, %edx", "mov     %eax, %ecx\n        mov     %ecx, %edx"), 0,
     "index-wait loop in wait_level"),
    ("port from another register", CALLER.replace("%eax, %edx", "%bx, %dx"), 1,
     "loaded neither with a status port (0x1f7, 0x177) nor from the routine's argument"),
    ("EAX no longer the argument", CALLER.replace("mov     %eax, %edx", "mov     (%bx), %eax\n        mov     %eax, %edx"), 1,
     "loaded neither with a status port (0x1f7, 0x177) nor from the routine's argument"),
    ("no count", WAIT_SET.replace("dec     %cx\n        jne     1b", "jmp     1b") + WAIT_CLEAR,
     1, "no count of the read budget"),
    ("a PCI configuration read", OUTER + PCI_READ, 0, "32-bit port access in measure (port 0xcfc)"),
    ("a dword written to the PCI data register",
     OUTER + PCI_READ.replace("mov     %ecx, %eax\n", "out     %eax, (%dx)\n        mov     %ecx, %eax\n"),
     1, "32-bit OUT to port 0xcfc, not 0xcf8"),
    ("a dword access with interrupts on", OUTER + PCI_READ.replace("        cli\n", ""), 1,
     "32-bit IN with interrupts on"),
    ("a dword access after the flags are restored",
     OUTER + PCI_READ.replace("        retl\n", "        in      (%dx), %eax\n        retl\n"), 1,
     "32-bit IN with interrupts on"),
    ("a dword read of another port", OUTER + PCI_READ.replace("$0xcfc", "$0x1f0"), 1,
     "32-bit IN to port 0x1f0, not 0xcf8 or 0xcfc"),
    ("a dword port that is no constant", OUTER + PCI_READ.replace("mov     $0xcfc, %edx", "mov     %bx, %dx"),
     1, "32-bit IN to a port that is no constant"),
    ("a byte written to the reset control register",
     OUTER + "\n        mov     $0xcf9, %edx\n        mov     $0x6, %al\n        out     %al, (%dx)\n", 1,
     "8-bit write into the PCI configuration ports, 0xcf9"),
    ("x87 instruction", OUTER + "\n        fld1\n", 1, "floating-point instructions"),
    ("undefined symbol", OUTER + "\n        calll   not_defined_anywhere\n", 1,
     "undefined symbols: not_defined_anywhere"),
    # Flat real mode: each instruction only in the routine that needs it.
    ("the mode switch in its routine", OUTER + FLAT_SWITCH, 0, "index-wait loop in measure"),
    ("lgdt elsewhere", OUTER.replace("retl", "lgdtl (%esp)\n        retl"), 1,
     "mode switch outside DosEnterFlatRealMode: measure"),
    ("a control register elsewhere", OUTER.replace("retl", "mov %cr0, %eax\n        retl"), 1,
     "mode switch outside DosEnterFlatRealMode: measure"),
    ("smsw elsewhere", OUTER.replace("retl", "smsw %ax\n        retl"), 1,
     "processor mode query (SMSW) outside ProcessorInVirtual8086: measure"),
    ("a flat access in its routine", OUTER + FLAT_READ, 0, "index-wait loop in measure"),
    ("a flat access elsewhere", OUTER.replace("retl", "mov %gs:(%esi), %eax\n        retl"), 1,
     "use of GS, the flat segment outside"),
    ("GS loaded elsewhere", OUTER.replace("retl", "mov %ax, %gs\n        retl"), 1,
     "use of GS, the flat segment outside"),
    ("port 92h elsewhere", OUTER.replace("retl", "in $0x92, %al\n        retl"), 1,
     "A20 gate (port 92h) outside"),
]


# The unpacking code that runs before the processor test: 8086 code that
# touches no port and calls DOS only to write and to exit.
STUB_OK = """
        push    %ax
        mov     2, %ax
        mov     %cs, %bx
        sub     %bx, %ax
        std
        rep movsb
        cld
        shl     %ax
        jmp     *%bx
        mov     $0x40, %ah
        int     $0x21
        mov     $0x4c01, %ax
        int     $0x21
        ret
"""
STUB_CASES = [
    ("the stub as written", STUB_OK, 0, ""),
    ("32-bit register", "mov %eax, %ebx\n", 1, "not 8086 code"),
    ("386 instruction", "movzwl %sp, %esp\n", 1, "not an 8086 instruction"),
    ("operand-size prefix", "data32 push %ax\n", 1, "not 8086 code"),
    ("FS", "mov (%si), %ax\nmov %fs:(%si), %ax\n", 1, "not 8086 code"),
    ("push of an immediate", "push $0x100\n", 1, "an immediate form the 8086 lacks"),
    ("shift by a count", "shl $4, %ax\n", 1, "an immediate form the 8086 lacks"),
    ("PUSHA", "pusha\n", 1, "not an 8086 instruction"),
    ("port read", "in $0x60, %al\n", 1, "touches a port"),
    ("port write", "mov $0x80, %dx\nout %al, (%dx)\n", 1, "touches a port"),
    ("BIOS call", "int $0x10\n", 1, "another interrupt than INT 21h"),
    ("other DOS function", "mov $0x4a, %ah\nint $0x21\n", 1, "AH = 0x4a"),
    ("AH not known", "mov (%si), %ax\nint $0x21\n", 1, "AH = no constant"),
    ("segment register written", "mov %ax, %ds\n", 1, "writes a segment register"),
    ("far jump", "ljmp $0, $0x100\n", 1, "leaves its segment"),
    ("interrupts off", "cli\n", 1, "changes the machine's state"),
]


class CheckDosImageTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def assemble(self, code):
        source = os.path.join(self.dir.name, "case.S")
        obj = os.path.join(self.dir.name, "case.o")
        with open(source, "w") as f:
            f.write("        .code16\n        .text\n        .globl measure\nmeasure:\n" + code +
                    "\nhelper: retl\n        .data\nbudget: .word 0\n")
        subprocess.run([CXX, "-m16", "-c", source, "-o", obj], check=True)
        return obj

    def check(self, obj, com=None):
        command = [sys.executable, CHECK, obj] + ([com] if com else [])
        result = subprocess.run(command, capture_output=True, text=True, check=False)
        return result.returncode, result.stdout + result.stderr

    def test_cases(self):
        for name, code, status, text in CASES:
            with self.subTest(name):
                returncode, report = self.check(self.assemble(code))
                self.assertEqual(returncode, status, report)
                self.assertIn(text, report)

    def test_stub_rules(self):
        obj = self.assemble(OUTER)
        stub_source = os.path.join(self.dir.name, "stub.S")
        stub = os.path.join(self.dir.name, "stub.o")
        for name, code, status, text in STUB_CASES:
            with self.subTest(name):
                with open(stub_source, "w") as f:
                    f.write("        .code16\n        .text\n" + code)
                subprocess.run([CXX, "-m16", "-c", stub_source, "-o", stub], check=True)
                result = subprocess.run([sys.executable, CHECK, "--stub-elf", stub, obj],
                                        capture_output=True, text=True, check=False)
                report = result.stdout + result.stderr
                self.assertEqual(result.returncode, status, report)
                self.assertIn(text, report)

    def test_size_limit(self):
        obj = self.assemble(OUTER)
        com = os.path.join(self.dir.name, "DRVSCOPE.COM")
        for size, status in [(32768, 0), (32769, 1)]:
            with self.subTest(size=size):
                with open(com, "wb") as f:
                    f.write(b"\x90" * size)
                returncode, report = self.check(obj, com)
                self.assertEqual(returncode, status, report)
                self.assertIn(f"{size} bytes", report)


if __name__ == "__main__":
    unittest.main()
