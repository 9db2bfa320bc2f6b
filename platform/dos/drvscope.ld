/* Layout of DRVSCOPE.COM: two segments, one for the code and one for the
   data and the stack, each up to 64 KiB. DOS puts the program segment
   prefix in the first 256 bytes of the program's segment and the file right
   after it, so the code is linked at 0x100 with the entry code first, and
   runs with CS = the PSP. The data follows the code in the file, from the
   next paragraph on; its segment starts DATA_BASE bytes before that
   paragraph, so that no object sits at offset 0 (a null pointer), and
   start.S loads DS = ES = SS = CS + __data_paras. The compiled code reads
   data through DS and SS (and writes blocks through ES) and calls near,
   through CS, so each half has a segment of its own. The .COM file is this
   layout from .text to the end of .data; .bss follows .data in the data
   segment, cleared by the start-up code, and the stack is at that
   segment's top. The two halves' addresses overlap (they are offsets in
   different segments): the link runs with --no-check-sections, and the
   assertions below check what that check would have. */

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

/* The data segment's offset of the first byte of .rodata. */
DATA_BASE = 0x10;

SECTIONS
{
  . = 0x100;

  .text : {
    KEEP(*(.text.start))
    *(.text.startup .text.startup.*)
    *(.text .text.*)
  }

  __text_end = .;

  /* In the file (load addresses, offsets in the PSP's segment): the data
     from the paragraph after the code. In memory (addresses): offsets in
     the data segment. */
  __data_load = ALIGN(16);
  __data_paras = (__data_load - DATA_BASE) / 16;
  .rodata DATA_BASE : AT(__data_load) {
    *(.rodata .rodata.*)
  }

  .data : AT(LOADADDR(.rodata) + SIZEOF(.rodata)) {
    *(.data .data.*)
  }
  /* The end of the file's image, as an offset in the PSP's segment (no
     padding after the code when there is no data). */
  __image_end = SIZEOF(.rodata) + SIZEOF(.data) == 0 ? __text_end
                                                     : LOADADDR(.data) + SIZEOF(.data);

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
ASSERT(__data_load >= __text_end && LOADADDR(.data) == LOADADDR(.rodata) + SIZEOF(.rodata),
       "the data must follow the code in the file")
ASSERT(__text_end <= 0x10000, "the code does not fit in its 64 KiB segment")
ASSERT(__bss_end + STACK_RESERVE <= 0xFFFE, "data, .bss and stack do not fit in the 64 KiB data segment")

/* The memory the program needs, in paragraphs from its PSP: the code, the
   data, .bss and the stack it keeps (start.S puts SP 2 below the block's
   end when the block ends inside the data segment). */
__program_paras = __data_paras + (__bss_end + STACK_RESERVE + 2 + 15) / 16;
