; A small .COM that checks the loader keeps the registers as DOS does: each
; service it offers is called with a distinct value in every 32-bit general
; register and in DS, ES, FS and GS, and afterwards every register must hold
; the same value, except the low 16 bits of those the service returns a
; value in (and ES where it returns a segment). The upper halves must come
; back unchanged everywhere: real DOS never touches them.
;
; Services, in order: AH=40h (a whole write, then as many more as it takes
; to meet a disk-full limit or a write error when the runner sets one),
; AX=4400h on handle 1 and on handle 9 (an error), AH=02h, AH=06h writing
; and AH=06h with DL=FFh, AX=2523h, AX=3523h, AH=30h, AH=19h.
;
; Each difference is written as a line "AH=40h ESI" (service, register);
; the last line is "registers kept" when there was none. The exit code is
; the number of differences, so the verdict also survives a full disk.
        cpu     386
        bits    16
        org     0x100

; Slots of the PUSHAD image, from its lowest address.
S_EDI   equ 0
S_ESI   equ 1
S_EBP   equ 2
S_ESP   equ 3
S_EBX   equ 4
S_EDX   equ 5
S_ECX   equ 6
S_EAX   equ 7

; Bits of a service's result mask: the registers whose low 16 bits it may
; return a value in.
R_EDI   equ 1 << S_EDI
R_ESI   equ 1 << S_ESI
R_EBP   equ 1 << S_EBP
R_EBX   equ 1 << S_EBX
R_EDX   equ 1 << S_EDX
R_ECX   equ 1 << S_ECX
R_EAX   equ 1 << S_EAX
R_ES    equ 1 << 8

; Distinct values in every register, with the given low 16 bits of EAX,
; EBX, ECX and EDX (the service's arguments).
%macro load 4
        mov     eax, 0xA1A10000 + %1
        mov     ebx, 0xB2B20000 + %2
        mov     ecx, 0xC3C30000 + %3
        mov     edx, 0xD4D40000 + %4
        mov     esi, 0x51E55E15
        mov     edi, 0xD1ED1ED1
        mov     ebp, 0xB0EBBE0B
%endmacro

; Call the service with the registers as loaded, then compare; %1 is its
; name, %2 its result mask.
%macro service 2
        call    snapshot_before
        int     0x21
        call    snapshot_after
        push    cs                      ; the program's own segments again
        pop     ds
        push    cs
        pop     es
        mov     si, %%name
        mov     bx, %2
        call    compare
        jmp     %%done
%%name  db      %1, 0
%%done:
%endmacro

start:
        cld
        mov     ax, 0x1234              ; FS and GS: values no service has
        mov     fs, ax
        mov     ax, 0x5678
        mov     gs, ax

        ; Writes: the first is whole; under a disk-full limit the later
        ; ones are cut short or fail, which take the loader's other paths.
        mov     word [count], 4
.write:
        load    0x4000, 1, text_len, text
        service "AH=40h", R_EAX
        dec     word [count]
        jnz     .write

        load    0x4400, 1, 0, 0
        service "AX=4400h", R_EAX | R_EDX
        load    0x4400, 9, 0, 0
        service "AX=4400h handle 9", R_EAX

        load    0x0200, 0, 0, '+'
        service "AH=02h", R_EAX
        load    0x0600, 0, 0, '+'
        service "AH=06h", R_EAX
        load    0x0600, 0, 0, 0xFF
        service "AH=06h DL=FFh", R_EAX
        call    newline

        ; AH=25h with INT 23h's own vector, so nothing changes.
        mov     ax, 0x3523
        int     0x21
        mov     [old23], bx
        mov     [old23 + 2], es
        push    cs
        pop     es
        load    0x2523, 0, 0, 0
        mov     dx, [old23]
        mov     ds, [old23 + 2]
        service "AX=2523h", 0

        load    0x3523, 0, 0, 0
        service "AX=3523h", R_EBX | R_ES
        load    0x3000, 0, 0, 0
        service "AH=30h", R_EAX | R_EBX | R_ECX
        load    0x1900, 0, 0, 0
        service "AH=19h", R_EAX

        cmp     word [failures], 0
        jne     .end
        mov     dx, s_kept
        mov     cx, s_kept_len
        call    write
        call    newline
.end:
        mov     al, [failures]
        mov     ah, 0x4C
        int     0x21

; ------------------------------------------------------------------ helpers

; Copy the PUSHAD image and DS, ES, FS, GS into before/after through CS
; (DS need not be the program's segment here). The image is taken on
; entry, so it holds the caller's registers (ESP aside); POPAD puts them
; back.
snapshot_before:
        pushad
        mov     di, before
        jmp     snapshot
snapshot_after:
        pushad
        mov     di, after
snapshot:
        mov     bp, sp
        mov     cx, 8
        xor     si, si
.copy:
        mov     eax, [ss:bp + si]
        mov     [cs:di], eax
        add     si, 4
        add     di, 4
        loop    .copy
        mov     [cs:di], ds
        mov     [cs:di + 2], es
        mov     [cs:di + 4], fs
        mov     [cs:di + 6], gs
        popad
        ret

; Compare before and after. SI = the service's name, BX = its result mask.
compare:
        xor     bp, bp                  ; slot
.slot:
        cmp     bp, S_ESP
        je      .next
        mov     di, bp
        shl     di, 2
        mov     eax, [before + di]
        xor     eax, [after + di]
        bt      bx, bp
        jnc     .whole
        and     eax, 0xFFFF0000
.whole:
        test    eax, eax
        jz      .next
        mov     di, bp
        shl     di, 2
        lea     di, [reg_names + di]
        call    report
.next:
        inc     bp
        cmp     bp, 8
        jb      .slot
        ; segments: DS, ES, FS, GS after the eight slots
        xor     bp, bp
.segment:
        mov     di, bp
        add     di, di
        mov     ax, [before + 32 + di]
        cmp     ax, [after + 32 + di]
        je      .same
        cmp     bp, 1
        jne     .differs
        test    bx, R_ES
        jnz     .same
.differs:
        mov     di, bp
        shl     di, 2
        lea     di, [seg_names + di]
        call    report
.same:
        inc     bp
        cmp     bp, 4
        jb      .segment
        ret

; A line "<service> <register>": SI = service, DI = four-byte name.
report:
        inc     word [failures]
        push    bx
        push    si
        mov     dx, si
        xor     cx, cx
.len:
        cmp     byte [si], 0
        je      .got
        inc     si
        inc     cx
        jmp     .len
.got:
        call    write
        mov     dx, s_blank
        mov     cx, 1
        call    write
        mov     dx, di
        mov     cx, 4
        call    write
        call    newline
        pop     si
        pop     bx
        ret

write:                                  ; CX bytes at DS:DX to handle 1
        mov     ah, 0x40
        mov     bx, 1
        int     0x21
        ret

newline:
        mov     dx, s_crlf
        mov     cx, 2
        jmp     write

text            db "written", 13, 10
text_len        equ $ - text
s_kept          db "registers kept"
s_kept_len      equ $ - s_kept
s_blank         db " "
s_crlf          db 13, 10
reg_names       db "EDI ESI EBP ESP EBX EDX ECX EAX "
seg_names       db "DS  ES  FS  GS  "
count           dw 0
failures        dw 0
old23           dd 0
before          times 40 db 0
after           times 40 db 0
