#!/usr/bin/env python3
"""Static checks of a linked real-mode DRVSCOPE program.

Reads the 16-bit disassembly of the ELF's .text and its symbol table and
fails when
  - a symbol is left undefined (nothing resolves it at run time under DOS),
  - an x87 (or MMX/SSE) instruction appears: the program must run on an
    80386 without a coprocessor,
  - a loop that waits for the index pulse (reads the status port and tests
    bit 0x02) does anything besides the port read, the bit test, the count
    of its read budget and the branch: no memory access, no call, no other
    instruction (the loop's speed is what bounds the measurement),
  - such a loop reads another port than the status port of one of the IDE
    channels given (by default the primary's 0x1F7 and the secondary's
    0x177): the port in DX before the loop is either such a constant or the
    routine's first argument (in EAX: the program is compiled with
    -mregparm=3; moves between registers are followed), and then every call
    of the routine that passes a constant port passes one of them (a port
    computed from the caller's channel value is not a constant and passes),
  - fewer than two such loops are found (the speed measurement waits for the
    index bit to be set, then for it to be clear),
  - a 32-bit port access (IN EAX,DX / OUT DX,EAX: the PCI configuration
    registers) reaches another port than the PCI address register 0xCF8
    (written and read) or the data register 0xCFC (read only: the program
    never writes configuration space), or stands outside a stretch with
    interrupts off (after a CLI, before the POPF or STI that ends it), or
    its port in DX is not such a constant,
  - a byte or word OUT writes into 0xCF8-0xCFF (0xCF9 is the reset control
    register of many chipsets),
  - an instruction of flat real mode appears outside the routine that needs
    it: the mode switch (LGDT, SGDT, LIDT, SIDT, LMSW, a move to or from a
    control register) outside DosEnterFlatRealMode, SMSW outside the
    virtual-8086 test, any use of GS (the segment that reaches all of
    memory) outside the mode switch and the two physical-memory accesses,
    the A20 gate's port 92h outside the routines that turn A20 on and off,
  - the .COM that ships is larger than 32 KiB: the packed file when
    --packed is given (the positional .COM is then the unpacked image),
  - with --stub-elf, the unpacking code that runs first, before the
    processor test, uses an instruction the 8086 lacks (a 32-bit register or
    prefix, FS or GS, PUSH of an immediate, a shift by an immediate count,
    PUSHA, ENTER...), touches a port, writes a segment register, leaves its
    segment, or calls anything but INT 21h with AH = 40h (write) or 4Ch
    (exit): it runs on any processor and only ever says that memory is
    short,
  - with --packed, the packed file does not unpack (by the unpacking code's
    algorithm, tools/dos_pack.py) to the unpacked image byte for byte.
It prints the sizes and the index-wait loops it found.
"""

import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dos_pack  # noqa: E402

SIZE_LIMIT = 32 * 1024
CHANNEL_BASES = (0x1F0, 0x170)  # command blocks of the primary and secondary channels
STATUS_OFFSET = 7
INDEX_MASK = 0x02

PREFIXES = {"addr32", "data32", "addr16", "data16", "rep", "repz", "repe", "repnz", "repne",
            "lock", "cs", "ds", "es", "fs", "gs", "ss", "notrack", "bnd"}

INSN_RE = re.compile(r"^\s*([0-9a-f]+):\s*(.*)$")
FUNC_RE = re.compile(r"^([0-9a-f]+) <(.+)>:$")
TARGET_RE = re.compile(r"^([0-9a-f]+)(?:\s+<.*>)?$")


class Insn:
    def __init__(self, addr, text):
        self.addr = addr
        self.text = text.strip()
        words = self.text.split(None, 1)
        while words and words[0] in PREFIXES:
            words = words[1].split(None, 1) if len(words) > 1 else []
        self.mnemonic = words[0] if words else ""
        self.operands = words[1].strip() if len(words) > 1 else ""

    def is_branch(self):
        return self.mnemonic.startswith("j") or self.mnemonic.startswith("loop")

    def branch_target(self):
        m = TARGET_RE.match(self.operands)
        return int(m.group(1), 16) if m else None

    def __str__(self):
        return f"{self.addr:8x}:  {self.text}"


def disassemble(objdump, elf):
    out = subprocess.run([objdump, "-d", "-j", ".text", "-m", "i8086", "--no-show-raw-insn",
                          "-w", elf], check=True, capture_output=True, text=True).stdout
    functions = []  # (name, [Insn])
    for line in out.splitlines():
        f = FUNC_RE.match(line)
        if f:
            functions.append((f.group(2), []))
            continue
        m = INSN_RE.match(line)
        if m and functions and m.group(2).strip():
            functions[-1][1].append(Insn(int(m.group(1), 16), m.group(2)))
    return functions


def undefined_symbols(nm, elf):
    out = subprocess.run([nm, "-u", elf], check=True, capture_output=True, text=True).stdout
    return [line.split()[-1] for line in out.splitlines() if line.strip()]


def is_float_insn(insn):
    if insn.mnemonic.startswith("f") or insn.mnemonic in ("wait", "emms", "femms"):
        return True
    return re.search(r"%(st|mm|xmm|ymm)", insn.operands) is not None


# The program is compiled with -mregparm=3: the first three arguments of a
# call travel in EAX, EDX and ECX. Registers are followed by family (EAX,
# AX, AL and AH are all "a").
FAMILY = {}
for _f in "abcd":
    for _r in (f"e{_f}x", f"{_f}x", f"{_f}l", f"{_f}h"):
        FAMILY[_r] = _f
for _f in ("si", "di", "bp", "sp"):
    FAMILY[f"e{_f}"] = FAMILY[_f] = _f
REG_OPERAND_RE = re.compile(r"%([a-z]+)")


def family_of(operand):
    m = re.fullmatch(r"%([a-z]+)", operand)
    return FAMILY.get(m.group(1)) if m else None


def written_families(insn):
    """The register families an instruction may write (conservatively)."""
    ops = operands_of(insn)
    mnem = insn.mnemonic
    if mnem.startswith("call"):
        return {"a", "c", "d"}  # the registers a called routine may change
    if mnem.startswith(("cltd", "cwtd", "cwd", "cdq")):
        return {"d"}
    if mnem.startswith(("cwtl", "cbtw", "cbw", "cwde", "lods", "in")):
        return {"a"}
    if mnem.startswith(("mul", "div", "idiv")) or (mnem.startswith("imul") and len(ops) == 1):
        return {"a", "d"}
    if mnem.startswith("xchg"):
        return {f for f in (family_of(o) for o in ops) if f}
    if mnem.startswith(("cmp", "test", "push", "j", "ret", "out", "stos", "bt")):
        return set()
    if ops:
        f = family_of(ops[-1])
        return {f} if f else set()
    return set()


def trace_register(insns, before, family, depth=0):
    """Where the register family holds its value from at index `before`:
    ("constant", value), ("argument", None) when it is EAX as the routine
    was entered (its first argument), or None for anything else. Moves
    between registers are followed back."""
    for index in range(before - 1, -1, -1):
        insn = insns[index]
        if family not in written_families(insn):
            continue
        ops = operands_of(insn)
        if insn.mnemonic.startswith("mov") and len(ops) == 2:
            m = re.fullmatch(r"\$0x([0-9a-f]+)", ops[0])
            if m:
                return ("constant", int(m.group(1), 16))
            source = family_of(ops[0])
            if source and depth < 8:
                return trace_register(insns, index, source, depth + 1)
        return None
    return ("argument", None) if family == "a" else None


def port_in_dx(insns, before):
    """Where DX comes from at index `before`: ("constant", value),
    ("argument", None) for the routine's own first argument, or None for
    anything else."""
    return trace_register(insns, before, "d")


def constant_ports_passed(functions, callee):
    """The constant first arguments passed for each call of `callee`: what
    EAX holds at the call, followed back through register moves."""
    passed = []
    for name, insns in functions:
        for i, insn in enumerate(insns):
            if not insn.mnemonic.startswith("call") or f"<{callee}>" not in insn.operands:
                continue
            value = trace_register(insns, i, "a")
            if value and value[0] == "constant":
                passed.append((name, insn, value[1]))
    return passed


def is_port_read(insn):
    return insn.mnemonic in ("in", "inb") and insn.operands == "(%dx),%al"


def is_index_test(insn):
    return insn.mnemonic in ("test", "testb") and insn.operands == f"${INDEX_MASK:#x},%al"


REG = r"%(e?[abcd]x|[abcd]l|[abcd]h|e?si|e?di|e?bp)"


def is_budget_count(insn):
    if insn.mnemonic in ("dec", "decw", "decl", "inc", "incw", "incl"):
        return re.fullmatch(REG, insn.operands) is not None
    if insn.mnemonic in ("sub", "subw", "subl", "add", "addw", "addl"):
        return re.fullmatch(r"\$0x[0-9a-f]+," + REG, insn.operands) is not None
    return False


def operands_of(insn):
    """The operands, split at the commas that are not inside parentheses."""
    parts, depth, current = [], 0, ""
    for ch in insn.operands:
        if ch == "," and depth == 0:
            parts.append(current)
            current = ""
            continue
        depth += (ch == "(") - (ch == ")")
        current += ch
    if current:
        parts.append(current)
    return [p.strip() for p in parts]


def has_memory_operand(insn):
    """An operand that is neither an immediate nor a register: (reg), a
    displacement, a direct address such as 0x1234, or an indirect *target."""
    if insn.is_branch() and TARGET_RE.match(insn.operands):
        return False
    for operand in operands_of(insn):
        if operand.startswith("$") or re.fullmatch(r"%[a-z0-9]+", operand):
            continue
        return True
    return False


def index_wait_loops(functions):
    """Innermost loops (a backward branch and the code up to it) that read the
    status port and test the index bit."""
    loops = []
    for name, insns in functions:
        by_addr = {insn.addr: i for i, insn in enumerate(insns)}
        for end, insn in enumerate(insns):
            if not insn.is_branch():
                continue
            target = insn.branch_target()
            if target is None or target > insn.addr or target not in by_addr:
                continue
            start = by_addr[target]
            body = insns[start:end + 1]
            if not any(is_port_read(i) for i in body) or not any(is_index_test(i) for i in body):
                continue
            loops.append((name, insns, start, end))
    # The pulse loop around the two waits reads the port too: keep only the
    # innermost loops, those that hold no other candidate.
    innermost = []
    for name, insns, start, end in loops:
        if not any(n == name and start <= s and e <= end and (s, e) != (start, end)
                   for n, _, s, e in loops):
            innermost.append((name, insns, start, insns[start:end + 1]))
    return innermost


def loop_faults(functions, name, insns, start, body, status_ports):
    faults = []
    port = port_in_dx(insns, start)
    names = ", ".join(f"{p:#x}" for p in status_ports)
    if port is None:
        faults.append(f"the port in DX is loaded neither with a status port ({names}) nor "
                      "from the routine's argument before the loop")
    elif port[0] == "constant" and port[1] not in status_ports:
        faults.append(f"the loop reads port {port[1]:#x}, not a channel's status port ({names})")
    elif port[0] == "argument":
        for caller, push, value in constant_ports_passed(functions, name):
            if value not in status_ports:
                faults.append(f"{caller} passes port {value:#x}, not a channel's status port "
                              f"({names}): {push}")
    for insn in body:
        if is_port_read(insn) or is_index_test(insn) or is_budget_count(insn):
            continue
        if insn.mnemonic.startswith("call"):
            faults.append(f"call inside the loop: {insn}")
        elif has_memory_operand(insn):
            faults.append(f"memory access inside the loop: {insn}")
        elif not insn.is_branch():
            faults.append(f"extra instruction inside the loop: {insn}")
    if not any(is_budget_count(i) for i in body):
        faults.append("no count of the read budget in the loop")
    return faults


def is_mode_switch(insn):
    return (re.match(r"^(lgdt|sgdt|lidt|sidt|lmsw)[wl]?$", insn.mnemonic) is not None or
            re.search(r"%cr[0-9]", insn.operands) is not None)


def is_smsw(insn):
    return re.match(r"^smsw[wl]?$", insn.mnemonic) is not None


def uses_gs(insn):
    return "%gs" in insn.text


def uses_port92(insn):
    return insn.mnemonic in ("in", "inb", "out", "outb") and "$0x92" in insn.operands


# What flat real mode needs, and the routines (by a part of their symbol
# name: C++ names are mangled) that may do it.
FLAT_RULES = [
    ("mode switch", is_mode_switch, ("DosEnterFlatRealMode",)),
    ("processor mode query (SMSW)", is_smsw, ("ProcessorInVirtual8086",)),
    ("use of GS, the flat segment", uses_gs,
     ("DosEnterFlatRealMode", "PhysicalReadDword", "PhysicalWriteDword")),
    ("A20 gate (port 92h)", uses_port92, ("MemoryAccessBegin", "MemoryAccessEnd")),
]


def flat_mode_faults(functions):
    faults = []
    for name, insns in functions:
        for what, matches, allowed in FLAT_RULES:
            if any(a in name for a in allowed):
                continue
            for insn in insns:
                if matches(insn):
                    faults.append(f"{what} outside {', '.join(allowed)}: {name}: {insn}")
    return faults


PCI_ADDRESS = 0xCF8
PCI_DATA = 0xCFC
DWORD_PORTS = {"in": (PCI_ADDRESS, PCI_DATA), "out": (PCI_ADDRESS,)}


def port_access(insn):
    """("in"|"out", width) of a port access through DX, else None."""
    widths = {"%al": 8, "%ax": 16, "%eax": 32}
    if insn.mnemonic in ("in", "inb", "inw", "inl"):
        m = re.fullmatch(r"\(%dx\),(%e?ax|%al)", insn.operands)
        return ("in", widths[m.group(1)]) if m else None
    if insn.mnemonic in ("out", "outb", "outw", "outl"):
        m = re.fullmatch(r"(%e?ax|%al),\(%dx\)", insn.operands)
        return ("out", widths[m.group(1)]) if m else None
    return None


def dword_port_faults(functions):
    """The 32-bit accesses found, and the faults of every access to the PCI
    configuration ports."""
    found, faults = [], []
    for name, insns in functions:
        masked = False
        for i, insn in enumerate(insns):
            if insn.mnemonic == "cli":
                masked = True
            elif insn.mnemonic in ("sti", "popf", "popfw", "popfl"):
                masked = False
            access = port_access(insn)
            if access is None:
                continue
            direction, width = access
            port = port_in_dx(insns, i)
            constant = port[1] if port and port[0] == "constant" else None
            if width != 32:
                if direction == "out" and constant is not None and 0xCF8 <= constant <= 0xCFF:
                    faults.append(f"{name}: a {width}-bit write into the PCI configuration "
                                  f"ports, {constant:#x}: {insn}")
                continue
            found.append((name, insn, constant))
            allowed = DWORD_PORTS[direction]
            names = " or ".join(f"{p:#x}" for p in allowed)
            if constant not in allowed:
                where = f"port {constant:#x}" if constant is not None else "a port that is no constant"
                faults.append(f"{name}: 32-bit {direction.upper()} to {where}, not {names}: {insn}")
            if not masked:
                faults.append(f"{name}: 32-bit {direction.upper()} with interrupts on: {insn}")
    return found, faults


# The instructions of the 8086 (and 8088), as objdump names them in 16-bit
# code; anything else in the unpacking code is a fault.
I8086 = set("""
aaa aad aam aas adc add and call cbw clc cld cli cmc cmp cmpsb cmpsw cwd daa das dec div
hlt idiv imul inc int iret ja jae jb jbe jc jcxz je jg jge jl jle jmp jna jnae jnb jnbe
jnc jne jng jnge jnl jnle jno jnp jns jnz jo jp jpe jpo js jz lahf lds lea les lods lodsb
lodsw loop loope loopne loopnz loopz mov movsb movsw movs mul neg nop not or pop popf push
pushf rcl rcr ret rol ror sahf sal sar sbb scas scasb scasw shl shr stc std sti stos stosb
stosw sub test xchg xlat xor
""".split())
I8086_WITH_SIZE = {m + suffix for m in I8086 for suffix in ("w", "b")}
STUB_DOS_FUNCTIONS = (0x40, 0x4C)   # write to a handle, exit
SEGMENT_REGISTERS = ("%cs", "%ds", "%es", "%ss")
AH_WRITE_RE = re.compile(r",%(ah|ax)$")


def stub_ah_before(insns, index):
    """The constant AH holds at insns[index], from the last write to AH or
    AX before it, or None."""
    for insn in reversed(insns[:index]):
        if AH_WRITE_RE.search(insn.operands) or insn.mnemonic in ("lodsw", "cbw", "cwd") or (
                insn.mnemonic.startswith("pop") and insn.operands == "%ax"):
            m = re.fullmatch(r"\$0x([0-9a-f]+),%(ah|ax)", insn.operands)
            if not insn.mnemonic.startswith("mov") or not m:
                return None
            value = int(m.group(1), 16)
            return value if m.group(2) == "ah" else value >> 8
    return None


def stub_faults(objdump, stub_elf):
    out = subprocess.run([objdump, "-d", "-m", "i8086", "--no-show-raw-insn", "-w", stub_elf],
                         check=True, capture_output=True, text=True).stdout
    insns = [Insn(int(m.group(1), 16), m.group(2)) for m in map(INSN_RE.match, out.splitlines())
             if m and m.group(2).strip()]
    faults = []
    if not insns:
        faults.append("no unpacking code found")
    for i, insn in enumerate(insns):
        where = f"unpacking code: {insn}"
        words = insn.text.split()
        if insn.mnemonic not in I8086 and insn.mnemonic not in I8086_WITH_SIZE:
            faults.append(f"not an 8086 instruction: {where}")
        elif any(w in ("data32", "addr32", "fs", "gs", "lock") for w in words) or \
                re.search(r"%(e(ax|bx|cx|dx|si|di|bp|sp|ip)|fs|gs|cr\d|dr\d)", insn.operands):
            faults.append(f"not 8086 code (32-bit register, prefix, FS or GS): {where}")
        elif insn.mnemonic.startswith(("push", "shl", "shr", "sal", "sar", "rol", "ror", "rcl",
                                       "rcr", "imul")) and ("$" in insn.operands or
                                                            insn.operands.count(",") > 1):
            faults.append(f"an immediate form the 8086 lacks: {where}")
        if insn.mnemonic.startswith(("ljmp", "lcall", "lret", "iret")) or (
                insn.mnemonic in ("jmp", "call") and insn.operands.startswith("*") and
                ":" in insn.operands):
            faults.append(f"leaves its segment: {where}")
        ops = operands_of(insn)
        if ops and ops[-1] in SEGMENT_REGISTERS and (insn.mnemonic.startswith(("mov", "pop"))):
            faults.append(f"writes a segment register: {where}")
        if insn.mnemonic.startswith(("in", "out")) and not insn.mnemonic.startswith("int") and \
                not insn.mnemonic.startswith("inc"):
            faults.append(f"touches a port: {where}")
        if insn.mnemonic in ("hlt", "cli", "sti"):
            faults.append(f"changes the machine's state: {where}")
        if insn.mnemonic.startswith("int"):
            ah = stub_ah_before(insns, i)
            if insn.operands != "$0x21":
                faults.append(f"calls another interrupt than INT 21h: {where}")
            elif ah not in STUB_DOS_FUNCTIONS:
                said = "no constant" if ah is None else f"{ah:#x}"
                faults.append(f"INT 21h with AH = {said}, not 40h (write) or 4Ch (exit): {where}")
    return faults


def packed_faults(nm, stub_elf, packed_path, image_path):
    table = dos_pack.symbols(nm, stub_elf)
    with open(packed_path, "rb") as f:
        packed = f.read()
    with open(image_path, "rb") as f:
        image = f.read()
    try:
        start, end = table["pack_stream"] - 0x100, table["pack_literal"] - 0x100
        code_end = table["PACK_CODE_END"] - 0x100
    except KeyError as missing:
        return [f"{stub_elf}: no symbol {missing}"]
    try:
        unpacked = dos_pack.unpack_image(packed[start:end], code_end)
    except dos_pack.StreamError as e:
        return [f"{packed_path}: the packed stream is broken: {e}"]
    if unpacked != image:
        same = next((i for i, (a, b) in enumerate(zip(unpacked, image)) if a != b),
                    min(len(unpacked), len(image)))
        return [f"{packed_path} unpacks to {len(unpacked)} bytes that differ from "
                f"{image_path} ({len(image)} bytes) from offset {same:#x}"]
    print(f"{packed_path}: unpacks to {image_path}; needs SP >= {table['PACK_REQ_SP']:#x}")
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", default="objdump")
    parser.add_argument("--nm", default="nm")
    parser.add_argument("--min-loops", type=int, default=2)
    parser.add_argument("--channels", default=",".join(f"{b:#x}" for b in CHANNEL_BASES),
                        help="command-block bases of the IDE channels, comma-separated")
    parser.add_argument("--stub-elf", help="the linked unpacking code of the packed .COM")
    parser.add_argument("--packed", help="the packed .COM; the positional .COM is then the "
                                         "unpacked image (needs --stub-elf)")
    parser.add_argument("elf")
    parser.add_argument("com", nargs="?")
    args = parser.parse_args()

    failures = []
    undefined = undefined_symbols(args.nm, args.elf)
    if undefined:
        failures.append("undefined symbols: " + ", ".join(undefined))

    functions = disassemble(args.objdump, args.elf)
    if not functions:
        failures.append("no code found in .text")
    floats = [f"{name}: {insn}" for name, insns in functions for insn in insns
              if is_float_insn(insn)]
    if floats:
        failures.append("floating-point instructions:\n    " + "\n    ".join(floats[:20]))

    failures.extend(flat_mode_faults(functions))

    status_ports = [int(b, 0) + STATUS_OFFSET for b in args.channels.split(",")]
    loops = index_wait_loops(functions)
    for name, insns, start, body in loops:
        print(f"index-wait loop in {name}:")
        for insn in body:
            print(f"    {insn}")
        for fault in loop_faults(functions, name, insns, start, body, status_ports):
            failures.append(f"index-wait loop at {body[0].addr:#x} in {name}: {fault}")
    if len(loops) < args.min_loops:
        failures.append(f"{len(loops)} index-wait loop(s) found (a read of a status port and a test "
                        f"of bit 0x02 in a loop), expected at least {args.min_loops}")

    dword_accesses, dword_faults = dword_port_faults(functions)
    for name, insn, port in dword_accesses:
        where = f"{port:#x}" if port is not None else "?"
        print(f"32-bit port access in {name} (port {where}): {insn}")
    failures += dword_faults

    if args.stub_elf:
        failures += stub_faults(args.objdump, args.stub_elf)
    if args.packed:
        if not args.stub_elf or not args.com:
            parser.error("--packed needs --stub-elf and the unpacked image")
        failures += packed_faults(args.nm, args.stub_elf, args.packed, args.com)
        print(f"{args.com}: {os.path.getsize(args.com)} bytes unpacked")

    shipped = args.packed or args.com
    if shipped:
        size = os.path.getsize(shipped)
        print(f"{shipped}: {size} bytes (limit {SIZE_LIMIT})")
        if size > SIZE_LIMIT:
            failures.append(f"{shipped} is {size} bytes, more than {SIZE_LIMIT}")

    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
