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
#include "os/os_services.h"
#include "pass_thru_enumeration.h"
#include "tick_clock.h"

namespace {
uint8_t command_tail[256];
}

void SystemReadCommandTail(uint8_t tail[256]) {
  for (int i = 0; i < 256; ++i) tail[i] = command_tail[i];
}

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system) {
  Uefi.system = system;
  Uefi.boot = system->BootServices;
  Uefi.image = image;
  Uefi.loaded = ProtocolOf<EFI_LOADED_IMAGE_PROTOCOL>(image, kLoadedImageProtocolGuid);
  DebugPortsDetect();
  Uefi.boot->SetWatchdogTimer(0, 0, 0, nullptr);
  // The core's DMA addresses are 32-bit: an image loaded above 4 GiB could
  // not give a controller its buffers.
  if (Uefi.loaded == nullptr ||
      reinterpret_cast<uintptr_t>(Uefi.loaded->ImageBase) + Uefi.loaded->ImageSize > 0x100000000ull) {
    ConsoleShowText("DRVSCOPE: loaded above 4 GiB, where a controller cannot reach its buffers.\r\n");
    SystemExit(1);
  }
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
  DrvscopeMain();
}
