#include "connect_controllers.h"

#include "firmware.h"

void ConnectEveryController() {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EfiError(Uefi.boot->LocateHandleBuffer(AllHandles, nullptr, nullptr, &count, &handles))) return;
  for (UINTN i = 0; i < count; ++i) Uefi.boot->ConnectController(handles[i], nullptr, nullptr, 1);
  Uefi.boot->FreePool(handles);
}
