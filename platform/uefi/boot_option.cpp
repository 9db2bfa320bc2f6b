#include "boot_option.h"

#include "firmware.h"

bool FirstBootOptionPath(BootOptionPath& option) {
  option.path_ = nullptr;
  // BootOrder is read whole (64 options at most): GetVariable writes
  // nothing into a buffer that is too small.
  uint16_t order[64];
  UINTN size = sizeof order;
  const CHAR16 boot_order[] = {'B', 'o', 'o', 't', 'O', 'r', 'd', 'e', 'r', 0};
  EFI_RUNTIME_SERVICES* rt = Uefi.system->RuntimeServices;
  if (EfiError(rt->GetVariable(boot_order, &kGlobalVariableGuid, nullptr, &size, order)) || size < 2) {
    return false;
  }
  CHAR16 name[9];
  BootOptionName(order[0], name);
  size = BootOptionPath::kBytes;
  if (EfiError(rt->GetVariable(name, &kGlobalVariableGuid, nullptr, &size, option.data_))) return false;
  option.path_ = LoadOptionPath(option.data_, size);
  return option.path_ != nullptr;
}
