// The entry the firmware calls: the boot manager, or the Shell with the
// command line. Everything the core expects a BIOS to have done is done
// here first: the watchdog off (the boot manager arms five minutes), every
// controller connected, the clock's rate measured, the disks listed.
#include "command_tail.h"
#include "connect_controllers.h"
#include "console_output.h"
#include "debug_port.h"
#include "driver/program.h"
#include "firmware.h"
#include "firmware_disks.h"
#include "move_below_4gib.h"
#include "os/os_services.h"
#include "pass_thru_enumeration.h"
#include "report_capture.h"
#include "tick_clock.h"

namespace {
uint8_t command_tail[256];
}

void SystemReadCommandTail(uint8_t tail[256]) {
  for (int i = 0; i < 256; ++i) tail[i] = command_tail[i];
}

namespace {

// The program proper, in the image below 4 GiB.
EFI_STATUS EFIAPI Start(EFI_HANDLE image, EFI_SYSTEM_TABLE* system) {
  Uefi.system = system;
  Uefi.boot = system->BootServices;
  Uefi.image = image;
  Uefi.loaded = ProtocolOf<EFI_LOADED_IMAGE_PROTOCOL>(image, kLoadedImageProtocolGuid);
  DebugPortsDetect();
  // For the test runner: where the firmware loaded the image, where it runs.
  DebugControlHex("LOADED", Uefi.loaded != nullptr ? reinterpret_cast<uintptr_t>(Uefi.loaded->ImageBase) : 0);
  DebugControlHex("RUNS", reinterpret_cast<uintptr_t>(&Start));
  Uefi.boot->SetWatchdogTimer(0, 0, 0, nullptr);
  // The Shell gives its arguments on the image's handle; the boot manager
  // gives none (its load options are binary data, if any).
  auto* shell = ProtocolOf<EFI_SHELL_PARAMETERS_PROTOCOL>(image, kShellParametersProtocolGuid);
  if (shell != nullptr) {
    TailFromArguments(shell->Argv, shell->Argc, command_tail);
  } else {
    BootManagerTail(command_tail);
  }
  ConnectEveryController();
  TickClockCalibrate();
  FindFirmwareDisks();
  FindPassThruDrives();
  if (shell == nullptr) ReportCaptureStart();
  DrvscopeMain();
}

}  // namespace

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system) {
  // Only locals until the image is where it will run: the copy must start
  // as the firmware loaded it.
  void* loaded = nullptr;
  EFI_BOOT_SERVICES* boot = system->BootServices;
  if (!EfiError(boot->HandleProtocol(image, &kLoadedImageProtocolGuid, &loaded)) && loaded != nullptr) {
    const EfiEntry low = MoveBelow4GiB(boot, *static_cast<EFI_LOADED_IMAGE_PROTOCOL*>(loaded), Start);
    if (low != nullptr) return low(image, system);
  }
  return Start(image, system);
}
