// Entry point of DRVSCOPE.COM. DOS loads the image at offset 0x100 of one
// segment with CS = DS = ES = SS = the program segment prefix, SP near the
// top of the segment, and jumps to the first byte.
//
// The program's data has a segment of its own, right after the code
// (drvscope.ld): this code loads DS = ES = SS = CS + __data_paras and puts
// the stack at the top of that segment, so that code and data each have
// up to 64 KiB.
//
// The first instructions must run on any processor from the 8086 on: they
// find out whether this is an 80386 or later, and if not they print one line
// and leave with exit code 1 before anything else happens (no port is
// touched). The compiled code uses 32-bit registers and operand prefixes,
// so it must never be reached on an older processor.

// The preprocessor predefines i386 as 1 on this target.
#undef i386

        .code16
        .arch i8086

        .section .text.start, "ax", @progbits
        .globl _start
_start:
        // FLAGS bits 12-15: always set on the 8086/8088/80186, always clear
        // in real mode on the 80286; on the 80386 they can be changed.
        pushf
        pop     %ax
        mov     %ax, %cx                // the flags as DOS left them
        and     $0x0FFF, %ax            // try to clear bits 12-15
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xF000, %ax
        cmp     $0xF000, %ax
        je      .Lold_processor         // they stayed set: 8086 or 80186
        mov     %cx, %ax
        or      $0x7000, %ax            // try to set NT and IOPL
        push    %ax
        popf
        pushf
        pop     %ax
        test    $0x7000, %ax
        jz      .Lold_processor         // they stayed clear: 80286
        push    %cx                     // put the flags back
        popf
        jmp     .Lprocessor_ok

// Also the way in for the test that runs this path on a newer processor.
        .globl DosOldProcessor
DosOldProcessor:
.Lold_processor:
        push    %cx
        popf
        // The message is a catalogue entry in the data segment: a 32-bit
        // pointer to the bytes (its low word is the offset in that
        // segment) and a length byte after it.
        mov     %cs, %ax
        add     $__data_paras, %ax
        mov     %ax, %ds
        mov     $0x4000, %ax            // write to a handle
        mov     $1, %bx                 // standard output
        mov     MsgNeeds386, %dx
        mov     MsgNeeds386+4, %cl
        xor     %ch, %ch
        int     $0x21
        mov     $0x4000, %ax
        mov     $1, %bx
        mov     $.Lcrlf, %dx
        mov     $2, %cx
        int     $0x21
        mov     $0x4C01, %ax            // exit with code 1
        int     $0x21

        .arch i386
.Lprocessor_ok:
        // The data segment, and the stack at its top: FFFEh, or 2 below the
        // end of the memory DOS gave the program (the memory-top word at
        // PSP offset 2) when that comes first. The unpacking code made sure
        // the block holds the code, the data, .bss and STACK_RESERVE.
        mov     %cs, %bx
        add     $__data_paras, %bx
        mov     %cs:2, %dx
        sub     %bx, %dx                // paragraphs from DS to the block's end
        mov     $0xFFFE, %ax
        cmp     $0x1000, %dx
        jae     1f
        shl     $4, %dx
        sub     $2, %dx
        mov     %dx, %ax
1:      mov     %bx, %ds
        mov     %bx, %es
        cli
        mov     %bx, %ss
        mov     %ax, %sp
        sti
        // DOS guarantees neither the direction flag nor the upper half of
        // ESP; the compiled code relies on both (addresses are 32-bit).
        cld
        movzwl  %sp, %esp
        // .bss is not in the file and DOS does not clear it. ES = DS here.
        mov     $__bss_start, %di
        mov     $__bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb
        // The compiled code is called with 32-bit near calls and returns
        // with retl. DrvscopeMain ends the program itself.
        calll   _Z12DrvscopeMainv
        mov     $0x4CFF, %ax
        int     $0x21

// Ctrl-C / Ctrl-Break: DOS calls INT 23h with the program's CS (DS and the
// stack may belong to DOS). End at once with exit code 255; DOS puts the
// vectors it saved in the program segment prefix back on the way out.
// Before that, the A20 gate goes back off if the program turned it on to
// reach an AHCI controller: that runs compiled code, so it gets the
// segments and flags the compiled code expects, on a stack of its own
// (the handler never returns, so nothing of the interrupted one is needed).
        .globl DosBreakHandler
DosBreakHandler:
        cli
        mov     %cs, %ax
        add     $__data_paras, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %ss
        mov     $break_stack_top, %esp
        sti
        cld
        calll   DosBreakCleanup
        mov     $0x4CFF, %ax
        int     $0x21

        .section .rodata
.Lcrlf:
        .byte   0x0D, 0x0A

        .section .bss
        .balign 4
break_stack:
        .skip   256
break_stack_top:

        .section .note.GNU-stack, "", @progbits
