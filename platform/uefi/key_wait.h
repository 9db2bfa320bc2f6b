// Waits for one key on the firmware's console input and returns it. Says
// on the debug port's control stream that it waits ("KEY"), so that a test
// runner knows when to send one.
#pragma once
#include "efi_types.h"

EFI_INPUT_KEY WaitForKey();
// Drops keys typed before the program asked for any.
void DropTypedKeys();
