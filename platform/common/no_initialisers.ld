/* Included inside the SECTIONS of a real-machine program's linker script.
   Neither DOS nor UEFI runs constructors, so a namespace-scope object
   that needs one is left as the loader found it (zero) and the program
   reads that instead. The compiler puts every such constructor's address
   in one of these sections; nothing references them, so --gc-sections
   would drop them silently. Kept here, they reach the assertions below,
   and the link fails while any initialiser survives. */
.init_array : {
  KEEP(*(.preinit_array .preinit_array.*))
  KEEP(*(.init_array .init_array.* .ctors .ctors.*))
  KEEP(*(.init .init.*))
}
.fini_array : {
  KEEP(*(.fini_array .fini_array.* .dtors .dtors.*))
  KEEP(*(.fini .fini.*))
}
ASSERT(SIZEOF(.init_array) == 0, "a namespace-scope object needs a constructor, which never runs on DOS or UEFI: make it constexpr or compute it where it is used")
ASSERT(SIZEOF(.fini_array) == 0, "a namespace-scope object needs a destructor, which never runs on DOS or UEFI")
