#include "report_file.h"

#include "firmware.h"

namespace {
constexpr CHAR16 kName[] = {'\\', 'D', 'R', 'V', 'S', 'C', 'O', 'P', 'E', '.', 'T', 'X', 'T', 0};
constexpr uint64_t kOpen = kFileModeRead | kFileModeWrite | kFileModeCreate;
}  // namespace

bool WriteReportFile(const uint8_t* data, uint32_t length) {
  if (Uefi.loaded == nullptr) return false;
  auto* fs = ProtocolOf<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(Uefi.loaded->DeviceHandle, kSimpleFileSystemProtocolGuid);
  EFI_FILE_PROTOCOL* root = nullptr;
  if (fs == nullptr || EfiError(fs->OpenVolume(fs, &root))) return false;
  EFI_FILE_PROTOCOL* file = nullptr;
  bool done = false;
  // A report from an earlier run is deleted first: writing over it would
  // leave its tail when the new one is shorter.
  if (!EfiError(root->Open(root, &file, kName, kOpen, 0))) {
    file->Delete(file);  // closes it too
    file = nullptr;
  }
  if (!EfiError(root->Open(root, &file, kName, kOpen, 0))) {
    UINTN size = length;
    done = !EfiError(file->Write(file, &size, data)) && size == length;
    done = !EfiError(file->Flush(file)) && done;
    file->Close(file);
  }
  root->Close(root);
  return done;
}
