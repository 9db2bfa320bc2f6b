; A small .COM that exercises every DOS service the loader offers, driven by
; its command tail: one letter per action, read left to right, blanks ignored.
;   A      echo the command tail: "[" text "]" then its length in decimal,
;          then "+CR" if a carriage return follows the text
;   I      "char" or "file" from IOCTL 4400h on handle 1, then DX in hex
;   C      "AB" through AH=02h, "CD" through AH=06h, "?" then "-" when
;          AH=06h/DL=FFh reports no key waiting (ZF set)
;   V      set INT 23h to a handler here, read it back, "vec-ok" if it is the
;          same, restore the old one; then "dos5" if AH=30h says 5.x and
;          "drvC" if AH=19h says C:
;   W      ten writes of 10 bytes "0123456789"; end with the sum of the
;          counts returned as exit code, or with AX as exit code as soon as
;          a write returns CF set
;   Ennn   exit code nnn through AH=4Ch
;   T      INT 20h      R   near RET to the PSP      Z   AH=00h
;   U      an INT 21h function the loader does not offer (AH=77h)
; Text goes out through AH=40h on handle 1 unless said otherwise; every
; action ends its text with CR LF. At the end of the tail: AH=4Ch, code 0.
        cpu     386
        bits    16
        org     0x100

start:
        mov     si, 0x81
        movzx   cx, byte [0x80]
next:
        jcxz    done
        lodsb
        dec     cx
        cmp     al, ' '
        je      next
        and     al, 0xDF                ; upper case
        cmp     al, 'A'
        je      do_echo
        cmp     al, 'I'
        je      do_ioctl
        cmp     al, 'C'
        je      do_chars
        cmp     al, 'V'
        je      do_vectors
        cmp     al, 'W'
        je      do_writes
        cmp     al, 'E'
        je      do_exit_code
        cmp     al, 'T'
        je      do_int20
        cmp     al, 'R'
        je      do_ret
        cmp     al, 'Z'
        je      do_ah00
        cmp     al, 'U'
        je      do_unknown
        jmp     next
done:
        mov     ax, 0x4C00
        int     0x21

; ------------------------------------------------------------------ actions
do_echo:
        push    cx
        push    si
        mov     dx, s_open
        mov     cx, 1
        call    write
        movzx   cx, byte [0x80]
        mov     dx, 0x81
        call    write
        mov     dx, s_close
        mov     cx, 1
        call    write
        movzx   ax, byte [0x80]
        call    write_decimal
        movzx   bx, byte [0x80]
        cmp     byte [bx + 0x81], 13
        jne     .no_cr
        mov     dx, s_cr
        mov     cx, 3
        call    write
.no_cr:
        call    newline
        pop     si
        pop     cx
        jmp     next

do_ioctl:
        push    cx
        push    si
        mov     ax, 0x4400
        mov     bx, 1
        int     0x21
        jc      fail
        push    dx
        test    dl, 0x80
        mov     dx, s_char
        jnz     .say
        mov     dx, s_file
.say:
        mov     cx, 5
        call    write
        pop     ax
        call    write_hex_word
        call    newline
        pop     si
        pop     cx
        jmp     next

do_chars:
        mov     ah, 0x02
        mov     dl, 'A'
        int     0x21
        mov     ah, 0x02
        mov     dl, 'B'
        int     0x21
        mov     ah, 0x06
        mov     dl, 'C'
        int     0x21
        mov     ah, 0x06
        mov     dl, 'D'
        int     0x21
        mov     ah, 0x02
        mov     dl, '?'
        int     0x21
        mov     ah, 0x06
        mov     dl, 0xFF
        int     0x21
        jnz     .key
        mov     ah, 0x02
        mov     dl, '-'
        int     0x21
.key:
        push    cx
        push    si
        call    newline
        pop     si
        pop     cx
        jmp     next

do_vectors:
        push    cx
        push    si
        mov     ax, 0x3523              ; old vector -> ES:BX
        int     0x21
        mov     [old23], bx
        mov     [old23 + 2], es
        mov     ax, 0x2523
        mov     dx, break_handler
        int     0x21
        mov     ax, 0x3523
        int     0x21
        mov     ax, es
        mov     cx, cs
        cmp     ax, cx
        jne     .bad
        cmp     bx, break_handler
        jne     .bad
        mov     dx, s_vec_ok
        mov     cx, 6
        call    write
.bad:
        push    ds
        mov     ax, 0x2523
        lds     dx, [old23]
        int     0x21
        pop     ds
        push    cs
        pop     es
        mov     ah, 0x30
        int     0x21
        cmp     al, 5
        jne     .not5
        mov     dx, s_dos5
        mov     cx, 5
        call    write
.not5:
        mov     ah, 0x19
        int     0x21
        cmp     al, 2
        jne     .notc
        mov     dx, s_drvc
        mov     cx, 5
        call    write
.notc:
        call    newline
        pop     si
        pop     cx
        jmp     next

do_writes:
        mov     di, 10
        xor     bp, bp                  ; sum of the counts
.again:
        mov     ah, 0x40
        mov     bx, 1
        mov     cx, 10
        mov     dx, s_digits
        int     0x21
        jc      .failed
        add     bp, ax
        dec     di
        jnz     .again
        mov     ax, bp
        mov     ah, 0x4C
        int     0x21
.failed:
        mov     ah, 0x4C
        int     0x21

do_exit_code:
        xor     bx, bx
.digit:
        jcxz    .go
        mov     al, [si]
        sub     al, '0'
        cmp     al, 9
        ja      .go
        inc     si
        dec     cx
        imul    bx, bx, 10
        movzx   ax, al
        add     bx, ax
        jmp     .digit
.go:
        mov     al, bl
        mov     ah, 0x4C
        int     0x21

do_int20:
        int     0x20

do_ret:
        ret                             ; SP points at the zero word DOS pushed

do_ah00:
        mov     ah, 0x00
        int     0x21

do_unknown:
        mov     ah, 0x77
        int     0x21
        mov     ax, 0x4C00 + 42         ; the loader should never return
        int     0x21

fail:
        mov     ax, 0x4C00 + 254
        int     0x21

break_handler:
        iret

; ------------------------------------------------------------------ helpers
write:                                  ; CX bytes at DS:DX to handle 1
        mov     ah, 0x40
        mov     bx, 1
        int     0x21
        jc      fail
        ret

newline:
        mov     dx, s_crlf
        mov     cx, 2
        jmp     write

write_decimal:                          ; AX, unsigned
        mov     di, numbuf + 6
        mov     bx, 10
.div:
        xor     dx, dx
        div     bx
        add     dl, '0'
        dec     di
        mov     [di], dl
        test    ax, ax
        jnz     .div
        mov     dx, di
        mov     cx, numbuf + 6
        sub     cx, di
        jmp     write

write_hex_word:                         ; AX as four hex digits
        mov     di, numbuf
        mov     cx, 4
.nib:
        rol     ax, 4
        mov     bx, ax
        and     bx, 0x0F
        mov     dl, [hexdigits + bx]
        mov     [di], dl
        inc     di
        loop    .nib
        mov     dx, numbuf
        mov     cx, 4
        jmp     write

s_open          db "["
s_close         db "]"
s_cr            db "+CR"
s_crlf          db 13, 10
s_char          db "char "
s_file          db "file "
s_vec_ok        db "vec-ok"
s_dos5          db "dos5 "
s_drvc          db "drvC "
s_digits        db "0123456789"
hexdigits       db "0123456789ABCDEF"
old23           dd 0
numbuf          times 6 db 0
