// A firmware on the host for the UEFI back end's tests: the few boot
// services, the console and the start medium's file system that the
// boot-manager start uses, each recording what the program did.
#pragma once
#include <deque>
#include <map>
#include <string>

#include "efi_types.h"

struct FakeFirmware {
  FakeFirmware();
  ~FakeFirmware();

  uint16_t rows = 25;
  std::u16string screen;                   // everything ConOut was given
  std::deque<EFI_INPUT_KEY> keys;          // typed after the program asked
  std::deque<EFI_INPUT_KEY> typed_early;   // typed before its console reset
  int key_reads = 0;
  bool has_file_system = true;
  bool writes_fail = false;
  std::map<std::u16string, std::string> files;  // the start medium's

  // The screen as code page 437 would not need: plain UTF-8 for messages.
  std::string ScreenUtf8() const;

  EFI_SYSTEM_TABLE system{};
  EFI_BOOT_SERVICES boot{};
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL out{};
  SIMPLE_TEXT_OUTPUT_MODE mode{};
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL in{};
  EFI_LOADED_IMAGE_PROTOCOL loaded{};
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL fs{};
};

inline EFI_INPUT_KEY Key(char16_t c) { return EFI_INPUT_KEY{0, static_cast<CHAR16>(c)}; }
inline EFI_INPUT_KEY EscKey() { return EFI_INPUT_KEY{kScanEsc, 0}; }
