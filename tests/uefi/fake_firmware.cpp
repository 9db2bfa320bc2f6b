/*
 * Puts a scripted firmware behind the global Uefi: the FakeFirmware constructor fills the protocol
 * tables with the free functions here, and those reach the live object through a file-wide
 * pointer. A program finds the start medium through HandleProtocol, opens its root with OpenVolume
 * and its files with Open. What it writes lands in the object's files map, what it prints in
 * screen, and its keys come from the two queues. One object can serve at a time, since a second
 * constructor takes over both the pointer and Uefi.
 */
#include "fake_firmware.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "firmware.h"

namespace {

FakeFirmware* fake = nullptr;
int device_handle;  // the start medium's handle: only its address counts

// One open file of the start medium: the root, or a file by its name.
struct FakeFile {
  EFI_FILE_PROTOCOL protocol;
  std::u16string name;  // empty for the root
};
// Owns the handles NewFile gives out. The unique_ptr keeps a FakeFile at its address while the
// vector grows; Close frees nothing, so a handle lasts until the destructor clears the list.
std::vector<std::unique_ptr<FakeFile>> open_files;

// The cast relies on protocol being FakeFile's first member.
FakeFile* Of(EFI_FILE_PROTOCOL* self) { return reinterpret_cast<FakeFile*>(self); }

EFI_STATUS EFIAPI Close(EFI_FILE_PROTOCOL*) { return kEfiSuccess; }
EFI_STATUS EFIAPI Delete(EFI_FILE_PROTOCOL* self) {
  fake->files.erase(Of(self)->name);
  return kEfiSuccess;
}
EFI_STATUS EFIAPI Write(EFI_FILE_PROTOCOL* self, UINTN* size, const void* data) {
  if (fake->writes_fail) return kEfiErrorBit | 8;  // EFI_DEVICE_ERROR
  // Appends to whatever the map holds, so an existing file keeps its old bytes in front unless it
  // is deleted first.
  fake->files[Of(self)->name].append(static_cast<const char*>(data), *size);
  return kEfiSuccess;
}
EFI_STATUS EFIAPI Flush(EFI_FILE_PROTOCOL*) { return kEfiSuccess; }

EFI_FILE_PROTOCOL* NewFile(const std::u16string& name);

EFI_STATUS EFIAPI Open(EFI_FILE_PROTOCOL*, EFI_FILE_PROTOCOL** file, const CHAR16* name, uint64_t mode, uint64_t) {
  std::u16string n(reinterpret_cast<const char16_t*>(name));
  // Names are compared whole, whichever handle they are opened on, so the key includes the leading
  // backslash.
  if (fake->files.count(n) == 0) {
    if ((mode & kFileModeCreate) == 0) return kEfiNotFound;
    fake->files[n];
  }
  *file = NewFile(n);
  return kEfiSuccess;
}

EFI_FILE_PROTOCOL* NewFile(const std::u16string& name) {
  auto f = std::make_unique<FakeFile>();
  f->protocol.Open = Open;
  f->protocol.Close = Close;
  f->protocol.Delete = Delete;
  f->protocol.Write = Write;
  f->protocol.Flush = Flush;
  f->name = name;
  open_files.push_back(std::move(f));
  return &open_files.back()->protocol;
}

EFI_STATUS EFIAPI OpenVolume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL*, EFI_FILE_PROTOCOL** root) {
  *root = NewFile(u"");
  return kEfiSuccess;
}

EFI_STATUS EFIAPI HandleProtocol(EFI_HANDLE handle, const EFI_GUID* guid, void** interface) {
  if (handle == &device_handle && SameGuid(*guid, kSimpleFileSystemProtocolGuid) && fake->has_file_system) {
    *interface = &fake->fs;
    return kEfiSuccess;
  }
  return kEfiUnsupported;
}
EFI_STATUS EFIAPI AllocatePool(EFI_MEMORY_TYPE, UINTN size, void** buffer) {
  *buffer = std::malloc(size);
  return *buffer != nullptr ? kEfiSuccess : kEfiErrorBit | 9;
}
EFI_STATUS EFIAPI FreePool(void* buffer) {
  std::free(buffer);
  return kEfiSuccess;
}
EFI_STATUS EFIAPI WaitForEvent(UINTN, EFI_EVENT*, UINTN* index) {
  *index = 0;
  return kEfiSuccess;
}

EFI_STATUS EFIAPI OutputString(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, const CHAR16* text) {
  fake->screen += reinterpret_cast<const char16_t*>(text);
  return kEfiSuccess;
}
EFI_STATUS EFIAPI QueryMode(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, UINTN, UINTN* columns, UINTN* rows) {
  *columns = 80;
  *rows = fake->rows;
  return kEfiSuccess;
}
EFI_STATUS EFIAPI InputReset(EFI_SIMPLE_TEXT_INPUT_PROTOCOL*, BOOLEAN) {
  fake->typed_early.clear();
  return kEfiSuccess;
}
EFI_STATUS EFIAPI ReadKeyStroke(EFI_SIMPLE_TEXT_INPUT_PROTOCOL*, EFI_INPUT_KEY* key) {
  // Early keys come first until InputReset drops them, so a program that skips the reset reads
  // them in place of the scripted ones.
  std::deque<EFI_INPUT_KEY>& from = fake->typed_early.empty() ? fake->keys : fake->typed_early;
  if (from.empty()) std::abort();  // the program waits for a key the test never types
  *key = from.front();
  from.pop_front();
  ++fake->key_reads;
  return kEfiSuccess;
}

}  // namespace

FakeFirmware::FakeFirmware() {
  fake = this;
  boot.HandleProtocol = HandleProtocol;
  boot.AllocatePool = AllocatePool;
  boot.FreePool = FreePool;
  boot.WaitForEvent = WaitForEvent;
  out.OutputString = OutputString;
  out.QueryMode = QueryMode;
  out.Mode = &mode;
  in.Reset = InputReset;
  in.ReadKeyStroke = ReadKeyStroke;
  fs.OpenVolume = OpenVolume;
  // HandleProtocol compares against this same address, which is how the program gets from its
  // loaded image to fs.
  loaded.DeviceHandle = &device_handle;
  system.BootServices = &boot;
  system.ConOut = &out;
  system.ConIn = &in;
  Uefi = Firmware{&system, &boot, nullptr, &loaded};
}

FakeFirmware::~FakeFirmware() {
  Uefi = Firmware{};
  open_files.clear();
  fake = nullptr;
}

std::string FakeFirmware::ScreenUtf8() const {
  std::string s;
  // One, two or three bytes by size: U+00E9 gives C3 A9, U+2500 gives E2 94 80.
  for (char16_t c : screen) {
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | c >> 6);
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xE0 | c >> 12);
      s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return s;
}
