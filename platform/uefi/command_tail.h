// The DOS command tail the core reads, from the UEFI Shell's arguments:
// one blank before each argument after the program's name, as COMMAND.COM
// passes what was typed after the name; characters in code page 437; at
// most 126 of them, as DOS keeps. The Shell has already taken out its own
// redirections (`>`, `>a`) and split the line at the blanks.
#pragma once
#include <stdint.h>

#include "efi_types.h"

void TailFromArguments(const CHAR16* const* argv, UINTN argc, uint8_t tail[256]);

// The tail the program runs with when the boot manager starts it, with no
// arguments: the whole report with the SMART sections.
void BootManagerTail(uint8_t tail[256]);
