; Boot loader and minimal DOS services for running a .COM program on an
; emulated PC that has a real IDE controller but no DOS (QEMU, Bochs).
;
; Floppy image layout, written by the runner (tools/qemu-run, tools/bochs-run):
;   sector 0                      this file's first sector (boot sector)
;   sectors 1 .. LOADER_SECTORS-1 the rest of this file
;   sector LOADER_SECTORS         run parameters (layout at "params" below)
;   following sectors             the .COM image
;
; The program runs at PSP_SEG:0100 with a PSP holding the command tail given
; in the parameters. INT 20h and INT 21h are served by this file. Everything
; the program writes to standard output goes to the debug console port 0xE9
; unchanged; the loader's own messages (start, exit code, errors) go to a
; second debug console. Under Bochs only port 0xE9 exists, so both streams
; are multiplexed on it in frames (see out_frame).
;
; Assemble: nasm -f bin -o loader.bin loader.asm

        cpu     386
        bits    16
        org     0x7C00

PSP_SEG         equ 0x1000      ; program segment: 64 KiB at linear 0x10000
DISK_BUFFER_SEG equ 0x0900      ; a sector read after the program, at 0x9000
STDOUT_PORT     equ 0xE9        ; QEMU isa-debugcon / Bochs port_e9_hack
CONTROL_PORT    equ 0xEA        ; second isa-debugcon under QEMU
EXIT_PORT       equ 0xF4        ; QEMU isa-debug-exit
BOCHS_SHUTDOWN  equ 0x8900      ; Bochs: "Shutdown" written here ends the run

FLAG_FILE       equ 0x01        ; standard output is a file, not a device
FLAG_MUX        equ 0x02        ; frame both streams on port 0xE9 (Bochs)
FLAG_BOCHS_EXIT equ 0x04        ; leave through Bochs's shutdown port
FLAG_READ_DISK  equ 0x08        ; at the end, read disk 80h's sector 0 by INT 13h
FLAG_A20_OFF    equ 0x10        ; start the program with A20 off; report it after

FRAME_START     equ 0x02        ; frame bytes never written raw in mux mode
FRAME_END       equ 0x03

SPT             equ 18          ; 1.44 MB floppy: 18 sectors, 2 heads
HEADS           equ 2

; ---------------------------------------------------------------- sector 0
boot:
        cli
        xor     ax, ax
        mov     ds, ax
        mov     es, ax
        mov     ss, ax
        mov     sp, 0x7C00
        sti
        cld
        jmp     0:.flat                 ; some BIOSes enter at 07C0:0000
.flat:
        mov     [boot_drive], dl
        ; the rest of the loader and the parameter sector
        mov     ax, 1
        mov     cx, LOADER_SECTORS      ; LOADER_SECTORS-1 code + 1 params
        mov     bx, 0x07E0
        call    read_sectors
        jmp     stage2

; Read CX sectors from LBA AX of the boot floppy to BX:0000 onwards.
; One sector per call: each lands on a 512-byte boundary, so no transfer
; crosses a 64 KiB DMA page.
read_sectors:
        jcxz    .done
.next:
        push    ax
        push    bx
        push    cx
        mov     es, bx
        call    read_one
        pop     cx
        pop     bx
        pop     ax
        inc     ax
        add     bx, 512 / 16
        loop    .next
.done:
        xor     ax, ax
        mov     es, ax
        ret

read_one:
        xor     dx, dx
        mov     di, SPT
        div     di                      ; AX = track index, DX = sector - 1
        mov     cl, dl
        inc     cl
        xor     dx, dx
        mov     di, HEADS
        div     di                      ; AX = cylinder, DX = head
        mov     ch, al
        mov     dh, dl
        mov     dl, [boot_drive]
        mov     si, 4                   ; tries: floppy reads may need a reset
.try:
        mov     ax, 0x0201
        xor     bx, bx
        push    cx
        push    dx
        int     0x13
        pop     dx
        pop     cx
        jnc     .ok
        xor     ax, ax
        int     0x13
        dec     si
        jnz     .try
        ; No loader services yet: say it on the control port and stop QEMU.
        mov     si, msg_floppy
        mov     dx, CONTROL_PORT
.say:
        lodsb
        test    al, al
        jz      .stop
        out     dx, al
        jmp     .say
.stop:
        mov     al, 0
        out     EXIT_PORT, al
        cli
        hlt
        jmp     .stop
.ok:
        ret

msg_floppy      db "ERR floppy read failed", 10, 0
boot_drive      db 0

        times 510 - ($ - $$) db 0
        dw      0xAA55

; ---------------------------------------------------------------- stage 2
stage2:
        mov     si, msg_boot
        call    control_text

        cmp     dword [params.magic], PARAMS_MAGIC
        je      .params_ok
        mov     si, msg_bad_params
        jmp     loader_error
.params_ok:
        ; Interrupt vectors: DOS services, termination, Ctrl-Break and the
        ; processor faults a broken program would most likely hit.
        cli
        mov     word [0x20 * 4], int20
        mov     word [0x20 * 4 + 2], 0
        mov     word [0x21 * 4], int21
        mov     word [0x21 * 4 + 2], 0
        mov     word [0x22 * 4], int22
        mov     word [0x22 * 4 + 2], 0
        mov     word [0x23 * 4], int23
        mov     word [0x23 * 4 + 2], 0
        mov     word [0x24 * 4], int24
        mov     word [0x24 * 4 + 2], 0
        mov     word [0x00 * 4], int00
        mov     word [0x00 * 4 + 2], 0
        mov     word [0x06 * 4], int06
        mov     word [0x06 * 4 + 2], 0
        sti

        ; Program segment prefix: zeroed, then the fields a .COM may read.
        mov     ax, PSP_SEG
        mov     es, ax
        xor     di, di
        xor     ax, ax
        mov     cx, 0x100 / 2
        rep     stosw
        mov     word [es:0x00], 0x20CD          ; INT 20h
        mov     word [es:0x02], 0xA000          ; first segment past the program
        mov     dword [es:0x0A], int22          ; saved INT 22h/23h/24h (seg 0)
        mov     dword [es:0x0E], int23
        mov     dword [es:0x12], int24
        mov     word [es:0x2C], 0               ; no environment
        mov     word [es:0x50], 0x21CD          ; INT 21h, RETF
        mov     byte [es:0x52], 0xCB
        mov     di, 0x5D                        ; two unopened FCBs: blank names
        mov     al, ' '
        mov     cx, 11
        rep     stosb
        mov     di, 0x6D
        mov     cx, 11
        rep     stosb
        mov     si, params.tail                 ; length byte, text, CR
        mov     di, 0x80
        mov     cx, 128
        rep     movsb
        xor     ax, ax
        mov     es, ax

        ; The program itself, at PSP_SEG:0100.
        mov     ax, LOADER_SECTORS + 1
        mov     cx, [params.com_sectors]
        mov     bx, PSP_SEG + 0x10
        call    read_sectors

        ; Leave drive 0 of the primary IDE channel selected, as a DOS booted
        ; from that disk would. The BIOS leaves the last drive it probed
        ; selected, often an absent slave, whose status reads as 0 under
        ; QEMU: a soft reset issued then looks finished at once while QEMU
        ; still holds BSY on the channel (it completes the reset later, on
        ; its main loop) and ignores the drive select written meanwhile.
        mov     dx, 0x1F6
        mov     al, 0xA0
        out     dx, al

        ; A20 off for the program, as some BIOSes leave it: through the
        ; BIOS, else port 92h bit 1 (bit 0 would reset the machine).
        test    byte [params.flags], FLAG_A20_OFF
        jz      .a20_done
        mov     ax, 0x2400
        int     0x15
        call    a20_is_on
        jnc     .a20_done
        in      al, 0x92
        and     al, 0xFC
        out     0x92, al
        call    a20_is_on
        jnc     .a20_done
        mov     si, msg_a20_stuck
        jmp     loader_error
.a20_done:

        mov     si, msg_start
        call    control_text
        call    bios_ticks
        mov     [cs:start_ticks], ax

        ; Registers as DOS leaves them for a .COM: all segments on the PSP,
        ; a zero word on the stack so that a near RET reaches INT 20h.
        cli
        mov     ax, PSP_SEG
        mov     ds, ax
        mov     es, ax
        mov     ss, ax
        mov     sp, 0xFFFE
        mov     word [ss:0xFFFE], 0
        xor     ax, ax
        xor     bx, bx
        mov     cx, 0x00FF
        mov     dx, PSP_SEG
        xor     si, si
        xor     di, di
        xor     bp, bp
        sti
        cld
        push    ds
        push    word 0x0100
        retf

; ------------------------------------------------------------- the streams

; Write AL to the program's standard output stream.
out_stdout:
        test    byte [cs:params.flags], FLAG_MUX
        jnz     .mux
        out     STDOUT_PORT, al
        ret
.mux:
        push    ax
        mov     al, 'O'
        call    out_frame_start
        pop     ax
        push    ax
        call    out_hex_byte
        call    out_frame_end
        pop     ax
        ret

; Write AL to the loader's control stream.
out_control:
        test    byte [cs:params.flags], FLAG_MUX
        jnz     .mux
        out     CONTROL_PORT, al
        ret
.mux:
        push    ax
        push    ax
        mov     al, 'C'
        call    out_frame_start
        pop     ax
        call    out_hex_byte
        call    out_frame_end
        pop     ax
        ret

; Frames on port 0xE9 for mux mode: FRAME_START, a type letter, the byte in
; two hexadecimal digits, FRAME_END. Bochs mixes its own text into the same
; standard output; the frame bytes and the fixed length make ours findable.
out_frame_start:
        push    ax
        mov     al, FRAME_START
        out     STDOUT_PORT, al
        pop     ax
        out     STDOUT_PORT, al
        ret

out_frame_end:
        mov     al, FRAME_END
        out     STDOUT_PORT, al
        ret

out_hex_byte:                           ; AL as two hex digits on port 0xE9
        push    ax
        shr     al, 4
        call    hex_digit
        out     STDOUT_PORT, al
        pop     ax
        call    hex_digit
        out     STDOUT_PORT, al
        ret

; AL's low nibble as its hexadecimal digit (uppercase), in AL.
hex_digit:
        and     al, 0x0F
        add     al, '0'
        cmp     al, '9'
        jbe     .done
        add     al, 'A' - '9' - 1
.done:
        ret

; Control text at CS:SI, NUL-terminated.
control_text:
        push    ax
        push    si
.next:
        mov     al, [cs:si]
        inc     si
        test    al, al
        jz      .done
        call    out_control
        jmp     .next
.done:
        pop     si
        pop     ax
        ret

; AX = the low word of the BIOS tick count (0040:006C).
bios_ticks:
        push    ds
        push    word 0x40
        pop     ds
        mov     ax, [0x6C]
        pop     ds
        ret

; AX as four hex digits on the control stream.
control_hex_word:
        push    ax
        push    cx
        mov     cx, 4
.next:
        rol     ax, 4
        push    ax
        and     al, 0x0F
        add     al, '0'
        cmp     al, '9'
        jbe     .out
        add     al, 'A' - '9' - 1
.out:
        call    out_control
        pop     ax
        loop    .next
        pop     cx
        pop     ax
        ret

; AL in decimal on the control stream.
control_decimal:
        push    ax
        push    bx
        push    cx
        xor     ah, ah
        mov     bl, 10
        xor     cx, cx
.divide:
        div     bl
        push    ax                      ; AH = digit
        inc     cx
        xor     ah, ah
        test    al, al
        jnz     .divide
.print:
        pop     ax
        mov     al, ah
        add     al, '0'
        call    out_control
        loop    .print
        pop     cx
        pop     bx
        pop     ax
        ret

; ------------------------------------------------------ ending the machine

; Terminate with exit code AL: report the BIOS ticks the program ran for
; and its exit code, then switch the emulator off.
terminate:
        test    byte [cs:params.flags], FLAG_A20_OFF
        jz      .a20_reported
        push    ax
        push    si
        mov     si, msg_a20_on
        call    a20_is_on
        jc      .a20_say
        mov     si, msg_a20_off
.a20_say:
        call    control_text
        pop     si
        pop     ax
.a20_reported:
        test    byte [cs:params.flags], FLAG_READ_DISK
        jz      .report
        push    ax
        call    read_disk_after
        pop     ax
.report:
        cli
        push    ax
        mov     si, msg_ticks
        call    control_text
        call    bios_ticks
        sub     ax, [cs:start_ticks]
        call    control_hex_word
        mov     al, 10
        call    out_control
        pop     ax
        mov     si, msg_exit
        call    control_text
        call    control_decimal
        mov     al, 10
        call    out_control
power_off:
        cli
        test    byte [cs:params.flags], FLAG_BOCHS_EXIT
        jnz     .bochs
        mov     al, 0
        out     EXIT_PORT, al
        jmp     .halt
.bochs:
        mov     dx, BOCHS_SHUTDOWN
        mov     si, msg_shutdown
.say:
        mov     al, [cs:si]
        inc     si
        test    al, al
        jz      .halt
        out     dx, al
        jmp     .say
.halt:
        hlt
        jmp     .halt

; After the program: does the BIOS still read the first hard disk? Sector 0
; of disk 80h through INT 13h AH=02h, sent on the control stream as
; "DISK80 " and 512 bytes in hexadecimal, or "DISK80 ERR " and AH.
read_disk_after:
        sti
        push    es
        mov     si, msg_disk
        call    control_text
        mov     ax, DISK_BUFFER_SEG
        mov     es, ax
        xor     bx, bx
        mov     ax, 0x0201              ; read one sector
        mov     cx, 0x0001              ; cylinder 0, sector 1
        mov     dx, 0x0080              ; head 0, disk 80h
        int     0x13
        jc      .failed
        xor     si, si
        mov     cx, 512
.byte:
        mov     al, [es:si]
        call    control_hex_byte
        inc     si
        loop    .byte
        jmp     .done
.failed:
        mov     si, msg_disk_err
        call    control_text
        mov     al, ah
        call    control_hex_byte
.done:
        mov     al, 10
        call    out_control
        pop     es
        ret

; Carry set when A20 is on: the word at 0000:0500 is written with a
; pattern and read back at FFFF:0510, 1 MiB higher, then put back; with A20
; off both are the same memory. Twice, with two patterns.
a20_is_on:
        push    ax
        push    bx
        push    ds
        push    es
        pushf
        cli
        xor     ax, ax
        mov     ds, ax
        dec     ax
        mov     es, ax
        mov     bx, [0x500]
        mov     ax, 0x5AA5
        call    .probe
        jne     .on
        mov     ax, 0xC33C
        call    .probe
        jne     .on
        popf
        clc
        jmp     .done
.on:
        popf
        stc
.done:
        pop     es
        pop     ds
        pop     bx
        pop     ax
        ret
.probe:                                 ; ZF set when FFFF:0510 shows AX
        mov     [0x500], ax
        cmp     [es:0x510], ax
        mov     [0x500], bx
        ret

; AL as two hex digits on the control stream.
control_hex_byte:
        push    ax
        push    ax
        shr     al, 4
        call    hex_digit
        call    out_control
        pop     ax
        call    hex_digit
        call    out_control
        pop     ax
        ret

; A fault of the loader or an unsupported request: the runner reports the
; text at CS:SI (a line) as a failure of the tool.
loader_error:
        cli
        push    si
        mov     si, msg_err
        call    control_text
        pop     si
        call    control_text
        mov     al, 10
        call    out_control
        jmp     power_off

; Same, with " AX=xxxx at CS:IP" from the interrupt frame at [BP].
; Expects the frame of int_frame_error's callers: BP+2 = IP, BP+4 = CS.
frame_error:
        cli
        push    si
        mov     si, msg_err
        call    control_text
        pop     si
        call    control_text
        mov     si, msg_ax
        call    control_text
        call    control_hex_word
        mov     si, msg_at
        call    control_text
        mov     ax, [bp + 4]
        call    control_hex_word
        mov     al, ':'
        call    out_control
        mov     ax, [bp + 2]
        call    control_hex_word
        mov     al, 10
        call    out_control
        jmp     power_off

; ------------------------------------------------------- interrupt handlers

int20:
        xor     al, al
        jmp     terminate

int22:                                  ; nothing to return to
        mov     si, msg_int22
        jmp     loader_error

int23:                                  ; DOS's own Ctrl-Break action: end
        mov     al, 0xFF
        jmp     terminate

int24:                                  ; no disk I/O is offered
        push    bp
        mov     bp, sp
        mov     si, msg_int24
        jmp     frame_error

int00:
        push    bp
        mov     bp, sp
        mov     si, msg_int00
        jmp     frame_error

int06:
        push    bp
        mov     bp, sp
        mov     si, msg_int06
        jmp     frame_error

; INT 21h. Frame: [BP] = caller's BP, [BP+2] = IP, [BP+4] = CS,
; [BP+6] = FLAGS (CF is bit 0 of the low byte).
int21:
        push    bp
        mov     bp, sp
        sti
        cld
        cmp     ah, 0x40
        je      dos_write
        cmp     ax, 0x4400
        je      dos_ioctl_info
        cmp     ah, 0x02
        je      dos_char_out
        cmp     ah, 0x06
        je      dos_direct_io
        cmp     ah, 0x25
        je      dos_set_vector
        cmp     ah, 0x35
        je      dos_get_vector
        cmp     ah, 0x4C
        je      dos_exit
        cmp     ah, 0x00
        je      dos_exit_zero
        cmp     ah, 0x30
        je      dos_version
        cmp     ah, 0x19
        je      dos_current_drive
        mov     si, msg_unknown
        jmp     frame_error

ok_return:                              ; CF clear
        and     byte [bp + 6], 0xFE
        pop     bp
        iret

error_return:                           ; CF set, AX = error code
        or      byte [bp + 6], 0x01
        pop     bp
        iret

; AH=40h: write CX bytes from DS:DX to handle BX. Only handle 1 exists.
; A full disk is simulated by a byte limit: the write that reaches it is
; cut short (AX < CX, CF clear) and every later write writes 0 bytes; or,
; when an error code is configured, the write that would pass the limit
; fails as a whole with CF set and AX = that code (a later, smaller write
; may still fit under the limit).
dos_write:
        cmp     bx, 1
        je      .stdout
        mov     si, msg_bad_handle
        jmp     frame_error
.stdout:
        ; Ctrl-Break typed during the N-th write: DOS sees it while it
        ; serves the call and runs the program's INT 23h handler first. A
        ; handler that returns lets the write go on.
        inc     word [cs:write_calls]
        push    ax
        mov     ax, [cs:params.break_at]
        test    ax, ax
        jz      .no_break
        cmp     ax, [cs:write_calls]
        jne     .no_break
        pop     ax
        int     0x23
        push    ax
.no_break:
        pop     ax
        ; DOS keeps every register it returns nothing in, all 32 bits of
        ; it: a program may hold a value in the upper half of ESI or EDI
        ; across a write.
        push    bx
        push    cx
        push    esi
        push    edi
        ; EDI = bytes still allowed (limit - written), CX = bytes to write
        mov     edi, [cs:params.limit]
        sub     edi, [cs:written]
        movzx   esi, cx
        cmp     esi, edi
        jbe     .fits
        mov     si, [cs:params.error_code]
        test    si, si
        jz      .short
        mov     ax, si                  ; fail as a whole
        pop     edi
        pop     esi
        pop     cx
        pop     bx
        jmp     error_return
.short:
        mov     cx, di
.fits:
        mov     si, dx
        push    cx
        jcxz    .written
.copy:
        lodsb
        call    out_stdout
        loop    .copy
.written:
        pop     ax                      ; AX = bytes written
        movzx   edi, ax
        add     [cs:written], edi
        pop     edi
        pop     esi
        pop     cx
        pop     bx
        jmp     ok_return

; One character to standard output through the same limit; a character
; past a full disk is lost, as DOS loses it.
put_char_limited:
        push    eax
        mov     eax, [cs:written]
        cmp     eax, [cs:params.limit]
        jae     .lost
        inc     dword [cs:written]
        pop     eax
        push    eax
        call    out_stdout
.lost:
        pop     eax
        ret

; AH=02h: character DL to standard output; AL = the character.
dos_char_out:
        mov     al, dl
        call    put_char_limited
        jmp     ok_return

; AH=06h: DL = FFh asks for input (none here: ZF set, AL = 0); any other DL
; is written out.
dos_direct_io:
        cmp     dl, 0xFF
        je      .input
        mov     al, dl
        call    put_char_limited
        jmp     ok_return
.input:
        xor     al, al
        or      byte [bp + 6], 0x40     ; ZF: no character ready
        jmp     ok_return

; AX=4400h: device information of handle BX. Handle 1 is the console device
; (bit 7 set: character device; bits 0/1: standard input/output) or a file
; on drive C: (bits 0-5 = drive number 2).
dos_ioctl_info:
        cmp     bx, 2
        jbe     .known
        mov     ax, 6                   ; invalid handle
        jmp     error_return
.known:
        mov     dx, 0x80D3
        cmp     bx, 1
        jne     .done
        test    byte [cs:params.flags], FLAG_FILE
        jz      .done
        mov     dx, 0x0002
.done:
        mov     ax, dx
        jmp     ok_return

; AH=25h: vector AL := DS:DX.
dos_set_vector:
        push    bx
        push    es
        xor     bx, bx
        mov     es, bx
        mov     bl, al
        shl     bx, 2
        cli
        mov     [es:bx], dx
        mov     [es:bx + 2], ds
        sti
        pop     es
        pop     bx
        jmp     ok_return

; AH=35h: ES:BX := vector AL.
dos_get_vector:
        push    ds
        xor     bx, bx
        mov     ds, bx
        mov     bl, al
        shl     bx, 2
        les     bx, [bx]
        pop     ds
        jmp     ok_return

dos_exit:                               ; AH=4Ch: exit code AL
        jmp     terminate

dos_exit_zero:                          ; AH=00h: terminate, code 0
        xor     al, al
        jmp     terminate

dos_version:                            ; AH=30h: DOS 5.0
        mov     ax, 0x0005
        mov     bx, 0xFF00
        xor     cx, cx
        jmp     ok_return

dos_current_drive:                      ; AH=19h: C:
        mov     al, 2
        jmp     ok_return

; ------------------------------------------------------------------ data

written         dd 0                    ; bytes written to standard output
write_calls     dw 0                    ; AH=40h calls on standard output
start_ticks     dw 0                    ; BIOS tick count when the program started

msg_boot        db "BOOT", 10, 0
msg_start       db "START", 10, 0
msg_exit        db "EXIT ", 0
msg_ticks       db "TICKS ", 0
msg_err         db "ERR ", 0
msg_ax          db " AX=", 0
msg_at          db " at ", 0
msg_bad_params  db "no run parameters after the loader", 0
msg_unknown     db "unsupported DOS call INT 21h", 0
msg_bad_handle  db "write to a handle other than 1, INT 21h", 0
msg_int00       db "divide error (INT 0)", 0
msg_int06       db "invalid opcode (INT 6)", 0
msg_int22       db "INT 22h reached", 0
msg_int24       db "critical error handler (INT 24h) called", 0
msg_shutdown    db "Shutdown", 0
msg_disk        db "DISK80 ", 0
msg_a20_on      db "A20 on", 10, 0
msg_a20_off     db "A20 off", 10, 0
msg_a20_stuck   db "A20 would not turn off for the program", 0
msg_disk_err    db "ERR ", 0

        align   512, db 0
LOADER_SECTORS  equ ($ - $$) / 512

; ------------------------------------------- run parameters (next sector)
; Filled in by the runner; this file only reserves the layout.
PARAMS_MAGIC    equ 'DRVL'
params:
.magic          equ params + 0          ; dd PARAMS_MAGIC
.com_sectors    equ params + 4          ; dw sectors of the .COM image
.flags          equ params + 6          ; db FLAG_*
.limit          equ params + 8          ; dd bytes before the disk is full
.error_code     equ params + 12         ; dw 0: short write; else CF + AX
.break_at       equ params + 14         ; dw Ctrl-Break at this write call, 0 never
.tail           equ params + 16         ; 128 bytes: PSP 80h..FFh
