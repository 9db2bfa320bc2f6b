/* Layout of DRVSCOPE.COM: one 64 KiB segment shared by code, data and
   stack. DOS puts the program segment prefix in the first 256 bytes and the
   file right after it, so the image is linked at 0x100 with the entry code
   first. The .COM file is this layout from .text to the end of .data;
   .bss follows in memory, cleared by the start-up code. */

OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* Room kept for the stack above .bss. DOS sets SP near the top of the
   segment. The deepest call chain GCC's call graph shows (tools/
   dos_stack_depth.py, with -fcallgraph-info=su at the link) needs about
   2.2 KiB: an IDE drive's extended block under /A, 2228 bytes as now
   built; the rest is for the BIOS's interrupt handlers, which run on the
   program's stack, and the few calls through a pointer the graph does not
   follow. */
STACK_RESERVE = 0xC00;

SECTIONS
{
  . = 0x100;

  .text : {
    KEEP(*(.text.start))
    *(.text.startup .text.startup.*)
    *(.text .text.*)
  }

  .rodata : {
    *(.rodata .rodata.*)
  }

  .data : {
    *(.data .data.*)
  }
  __image_end = .;

  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  }

  INCLUDE no_initialisers.ld

  /* Tables of dynamic linking, which a static image without ifuncs leaves
     empty; the linker creates them anyway. */
  .dynamic_leftovers : {
    *(.got) *(.got.plt) *(.igot.plt) *(.iplt) *(.plt) *(.rel.*) *(.rela.*)
  }

  /DISCARD/ : {
    *(.note .note.*)
    *(.comment)
    *(.eh_frame .eh_frame_hdr .eh_frame.*)
  }
}

ASSERT(_start == 0x100, "the entry code must be the first byte of the .COM image")
ASSERT(SIZEOF(.dynamic_leftovers) == 0, "the image needs relocation or a PLT, which DOS does not provide")
ASSERT(__bss_end + STACK_RESERVE <= 0xFFFE, "image, .bss and stack do not fit in the 64 KiB segment")
