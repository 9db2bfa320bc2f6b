/* Layout of the packed DRVSCOPE.COM: the unpacking code at 0x100, its
   message, the packed stream and the decoder that follows it in memory.
   The packer defines PACK_PROGRAM_PARAS (the memory the unpacked program
   needs from its PSP on, in paragraphs: its code, data, .bss and stack)
   and PACK_MARGIN (how far above 100h the stream must start so that
   unpacking never overwrites an unread byte of it). */

OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* Room for the stack between the moved workspace and the SP DOS set: the
   saved registers (18 bytes) and two nested calls of the unpacking code,
   and whatever the interrupt handlers of the BIOS and of resident programs
   push on it while the unpacking runs (they run on the interrupted stack). */
PACK_STUB_STACK = 512;

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.text.unpack_entry)) }
  .rodata : { KEEP(*(.rodata.unpack)) }
  .stream : { KEEP(*(.data.unpack_stream)) }
  .decoder : { KEEP(*(.text.unpack_decoder)) }
  /DISCARD/ : { *(.note .note.*) *(.comment) }

  /* The lowest SP that leaves room, while unpacking, for the workspace
     above the output's reach. */
  PACK_WORKSPACE = pack_workspace_end - pack_stream;
  PACK_REQ_SP = MAX(0x100 + PACK_MARGIN, pack_stream) + PACK_WORKSPACE + PACK_STUB_STACK;
}

ASSERT(_start == 0x100, "the unpacking code must be the first byte of the .COM")
ASSERT(ADDR(.rodata) == ADDR(.text) + SIZEOF(.text) &&
       ADDR(.stream) == ADDR(.rodata) + SIZEOF(.rodata) &&
       ADDR(.decoder) == ADDR(.stream) + SIZEOF(.stream),
       "the parts of the .COM must follow each other with no gap")
ASSERT(PACK_REQ_SP <= 0xFFFE, "the packed program cannot unpack inside the 64 KiB segment")
