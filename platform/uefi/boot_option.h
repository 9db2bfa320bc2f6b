// The device the boot manager boots first: the device path of the load
// option the first entry of BootOrder names (Boot####, an EFI_LOAD_OPTION:
// attributes, path list length, description in UCS-2, the paths).
#pragma once
#include <stdint.h>

#include "efi_types.h"

class BootOptionPath {
 public:
  static constexpr uint16_t kBytes = 512;  // a load option's usual size is a tenth of it
  const EFI_DEVICE_PATH_PROTOCOL* path() const { return path_; }

 private:
  friend bool FirstBootOptionPath(BootOptionPath& option);
  alignas(8) uint8_t data_[kBytes];
  const EFI_DEVICE_PATH_PROTOCOL* path_;
};

// False when there is no BootOrder, or its first option cannot be read.
bool FirstBootOptionPath(BootOptionPath& option);

// The first device path of a load option of `size` bytes, or nullptr when
// the option is malformed: a description without its NUL, a path list
// that runs past the option or does not end with an end node.
const EFI_DEVICE_PATH_PROTOCOL* LoadOptionPath(const uint8_t* option, uint64_t size);

// "Boot####" for option `number`, upper-case hex, NUL-terminated.
void BootOptionName(uint16_t number, CHAR16 name[9]);
