/*
 * Sleeps on the console's key event and reads the stroke after it, going back to sleep when the
 * read yields no key.
 */
#include "key_wait.h"

#include "debug_port.h"
#include "firmware.h"

EFI_INPUT_KEY WaitForKey() {
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* in = Uefi.system->ConIn;
  DebugControl("KEY");
  EFI_INPUT_KEY key{};
  for (;;) {
    UINTN index;
    Uefi.boot->WaitForEvent(1, &in->WaitForKey, &index);
    if (!EfiError(in->ReadKeyStroke(in, &key))) return key;
  }
}

void DropTypedKeys() { Uefi.system->ConIn->Reset(Uefi.system->ConIn, 0); }
