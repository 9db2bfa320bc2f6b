// The first code of the packed DRVSCOPE.COM: it unpacks the program over
// itself at 100h and starts it as DOS started this file.
//
// It runs before the processor test of start.S, so it is 8086 code only. It
// touches no port and calls DOS only to say that memory is short and leave.
//
// Memory while unpacking (one segment, CS = DS = ES = SS = the PSP):
//   100h            the output grows upward from here, over this code
//   W               the packed stream, then the decoder (moved up here)
//   W + workspace   PACK_STUB_STACK bytes for this code's stack and interrupts
//   SP              the stack DOS set, with the saved registers below it
// W is as high as the memory allows (SP, or the end of the program's block
// when that is lower). The packer checked, by running the
// decoder, that at the lowest W accepted here (PACK_REQ_SP) every byte is
// written below the next byte of the stream still to read.

        .code16
        .arch i8086

        .section .text.unpack_entry, "ax", @progbits
        .globl _start
_start:
        // The registers as DOS left them, under a slot that becomes the
        // address 100h for the final RET (8086: no PUSH of an immediate).
        push    %ax
        pushf
        push    %ax
        push    %bx
        push    %cx
        push    %dx
        push    %si
        push    %di
        push    %bp
        mov     %sp, %bp
        movw    $0x100, 16(%bp)
        cld

        // The top of the memory to use: SP as DOS set it, less one (an SP
        // of 0 is the top of the segment), but no higher than the memory DOS
        // gave the program: the paragraphs from the PSP to the memory-top
        // word at offset 2, 1000h or more being the whole segment. Some DOS
        // set SP to FFFEh even in a smaller block; the workspace must not
        // land in memory that belongs to someone else.
        lea     17(%bp), %ax
        mov     2, %dx
        mov     %cs, %bx
        sub     %bx, %dx
        // The unpacked program's code, data, .bss and stack, which it puts
        // in segments of its own from the PSP on, must fit in the block.
        cmp     $PACK_PROGRAM_PARAS, %dx
        jb      .Lno_memory
        cmp     $0x1000, %dx
        jae     1f
        mov     $4, %cl
        shl     %cl, %dx
        sub     $3, %dx                 // as if SP were 2 below the block's end
        cmp     %dx, %ax
        jbe     1f
        mov     %dx, %ax
1:      cmp     $PACK_REQ_SP - 1, %ax
        jb      .Lno_memory

        // Move the stream and the decoder up, last byte first (the two
        // places may overlap and the destination is the higher one).
        mov     %ax, %di
        sub     $PACK_STUB_STACK, %di
        mov     $pack_workspace_end - 1, %si
        mov     $pack_workspace_end, %cx
        sub     $pack_stream, %cx
        std
        rep movsb
        cld
        inc     %di                     // W: the stream's new place
        mov     %di, %si
        lea     pack_next(%di), %bx     // the decoder's entry, moved as far
        sub     $pack_stream, %bx
        mov     $0x100, %di
        mov     $0x80, %al              // no bit left: the first reads a byte
        jmp     *%bx

.Lno_memory:
        mov     $0x40, %ah              // write to a handle
        mov     $1, %bx                 // standard output
        mov     $.Lmessage, %dx
        mov     $.Lmessage_end - .Lmessage, %cx
        int     $0x21
        mov     $0x4C01, %ax            // exit with code 1
        int     $0x21

        .section .rodata.unpack, "a", @progbits
.Lmessage:
#ifdef DRVSCOPE_FRENCH
        .ascii  "M\x82moire insuffisante pour DRVSCOPE."
#else
        .ascii  "Not enough memory for DRVSCOPE."
#endif
        .byte   0x0D, 0x0A
.Lmessage_end:

// The stream, then the decoder: both are moved as one block, and the
// decoder uses relative jumps and calls only, so it runs wherever it lands.
        .section .data.unpack_stream, "a", @progbits
        .globl pack_stream
pack_stream:
        .incbin PACKED_DATA

        .section .text.unpack_decoder, "ax", @progbits
// In: SI = the stream, DI = 100h, AL = the flag byte with its sentinel bit,
// DS = ES, DF = 0. AL holds the bits of the current flag byte, shifted up,
// with a 1 below them: when only that 1 is left, the next byte is read.
// The next bit goes to CF. Written out where it is used: a call and a return
// would cost twice as much as the read itself, on every bit of the stream.
.macro  next_bit
        add     %al, %al
        jnz     1f
        lodsb
        adc     %al, %al
1:
.endm

pack_literal:
        movsb
        .globl pack_next
pack_next:
        next_bit
        jnc     pack_literal
        call    pack_number             // the distance's high part, plus 2
        dec     %cx
        dec     %cx
        test    %ch, %ch                // 256: the end of the stream
        jnz     pack_done
        mov     %cl, %ch
        mov     (%si), %cl
        inc     %si
        mov     %cx, %dx                // the distance less one
        call    pack_number             // the length
        push    %si
        mov     %di, %si
        sub     %dx, %si
        dec     %si
        rep movsb                       // byte by byte: a run copies itself
        pop     %si
        jmp     pack_next

// The calls: the packer stored the address each 32-bit near call (66h E8h,
// then a 32-bit displacement) reaches in place of its displacement. The
// same scan as the packer's, over the PACK_CALL_SCAN positions from 100h
// that a whole call fits after, below the end of the code: at 66h E8h the
// displacement becomes the address less the offset of the next
// instruction, and the scan goes on after it. REPNE SCASB finds each 66h.
pack_done:
        mov     $0x100, %di
        mov     $PACK_CALL_SCAN, %cx
        mov     $0x66, %al
        jcxz    5f
3:      repne scasb                     // DI: past the 66h; CX: positions left
        jne     5f                      // no 66h left
        cmpb    $0xE8, (%di)
        jne     3b                      // with CX = 0 the scan does nothing: ZF stays clear
        inc     %di                     // the displacement
        lea     4(%di), %dx             // the next instruction
        sub     %dx, (%di)
        sbbw    $0, 2(%di)
        add     $4, %di
        sub     $5, %cx                 // the positions of E8h and the displacement
        ja      3b
5:      pop     %bp
        pop     %di
        pop     %si
        pop     %dx
        pop     %cx
        pop     %bx
        pop     %ax
        popf
        cld
        ret                             // to 100h, SP as DOS set it

// A number: a leading 1, then each digit followed by a bit that says
// whether another one follows.
pack_number:
        mov     $1, %cx
2:      next_bit
        adc     %cx, %cx
        next_bit
        jc      2b
        ret
        .globl pack_workspace_end
pack_workspace_end:

        .section .note.GNU-stack, "", @progbits
