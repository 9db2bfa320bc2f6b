// The UEFI interfaces the program uses, written from the UEFI
// specification (2.x): the system table, the boot and runtime services,
// and the protocols it calls: loaded image, device path, simple text input
// and output, simple file system and file, Block I/O, PCI I/O and PCI root
// bridge I/O, ATA pass-through and NVM Express pass-through, the UEFI
// Shell's parameters. Each structure holds its members in the order the
// specification gives, the ones not used as plain pointers, so that the
// ones that are used sit at the right offsets.
//
// x86-64 only. Firmware calls use the Microsoft x64 convention: EFIAPI says
// so, which the clang target of the real program (x86_64-unknown-windows)
// uses anyway and the host's unit tests need spelled out.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Puts the first four arguments in RCX, RDX, R8 and R9. A host build that follows the System V
// convention would otherwise pass them in other registers, and a callback or fake service without
// the attribute would read garbage.
#define EFIAPI __attribute__((ms_abi))

// The machine's word, eight bytes here. Where a call takes a UINTN*, the firmware stores all
// eight, so pointing it at a 32-bit variable would overwrite what lies next to it.
typedef uint64_t UINTN;
typedef int64_t INTN;
typedef uint64_t EFI_STATUS;
typedef void* EFI_HANDLE;
typedef void* EFI_EVENT;
// A plain integer type, not char16_t, so a u"..." literal needs a cast before it can be passed as
// a CHAR16 string.
typedef uint16_t CHAR16;
typedef uint8_t BOOLEAN;  // UEFI's BOOLEAN is one byte, 0 or 1
typedef uint64_t EFI_LBA;
typedef UINTN EFI_TPL;
typedef uint64_t EFI_PHYSICAL_ADDRESS;

// Status codes (appendix D): errors have the top bit set.
inline constexpr EFI_STATUS kEfiErrorBit = 0x8000000000000000ull;
// Zero, but not the sole value that passes EfiError: warnings are small positive codes with the
// top bit clear. Comparing with kEfiSuccess treats a warning as failure, EfiError lets it through.
inline constexpr EFI_STATUS kEfiSuccess = 0;
inline constexpr EFI_STATUS kEfiInvalidParameter = kEfiErrorBit | 2;
inline constexpr EFI_STATUS kEfiUnsupported = kEfiErrorBit | 3;
// From calls with an in/out size, such as GetMemoryMap, GetVariable and GetInfo, this is half an
// answer: the size now holds the bytes needed, and the call can be repeated with a larger buffer.
inline constexpr EFI_STATUS kEfiBufferTooSmall = kEfiErrorBit | 5;
// From ReadKeyStroke and CheckEvent this means "nothing yet" and is an ordinary result of polling,
// although EfiError reports it as an error.
inline constexpr EFI_STATUS kEfiNotReady = kEfiErrorBit | 6;
inline constexpr EFI_STATUS kEfiNotFound = kEfiErrorBit | 14;
// Tests the top bit alone: 0x800000000000000E (not found) is an error, 0 and a warning such as 2
// are not.
inline constexpr bool EfiError(EFI_STATUS status) { return (status & kEfiErrorBit) != 0; }

// Priority levels: code running at one level holds off event notifications at that level and
// below. RaiseTPL returns the level to hand back to RestoreTPL, and the two must be paired, or
// timers and drivers waiting at lower levels stay blocked.
inline constexpr EFI_TPL kTplApplication = 4;
inline constexpr EFI_TPL kTplCallback = 8;
inline constexpr EFI_TPL kTplNotify = 16;
inline constexpr EFI_TPL kTplHighLevel = 31;

// The first three fields are little-endian integers in memory, Data4 is bytes in written order:
// Data1 0x09576E91 is stored as 91 6E 57 09. The fields leave no padding, which is what lets
// SameGuid compare 16 raw bytes.
struct EFI_GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(EFI_GUID) == 16);

// 24 bytes long, so the first pointer after it in the boot and runtime services tables falls at
// offset 24 without padding.
struct EFI_TABLE_HEADER {
  uint64_t Signature;
  uint32_t Revision;
  uint32_t HeaderSize;
  uint32_t CRC32;
  uint32_t Reserved;
};

// ---- Device path (chapter 10): a chain of nodes, each with its type,
// subtype and length (little-endian, header included), ended by an end node.
struct EFI_DEVICE_PATH_PROTOCOL {
  uint8_t Type;
  uint8_t SubType;
  // Two bytes rather than a uint16_t, which keeps the node's alignment at 1: nodes follow each
  // other at whatever address the lengths give. The value is Length[0] | Length[1] << 8, so a
  // six-byte PCI node holds 06 00 and the next node starts six bytes on. A length of 0 would keep
  // a walk on the same node.
  uint8_t Length[2];
};
inline constexpr uint8_t kDevicePathHardware = 0x01;
inline constexpr uint8_t kDevicePathAcpi = 0x02;
inline constexpr uint8_t kDevicePathMessaging = 0x03;
inline constexpr uint8_t kDevicePathMedia = 0x04;
inline constexpr uint8_t kDevicePathEnd = 0x7F;
// A subtype has meaning only together with its type: 0x01 is PCI under hardware, ATAPI under
// messaging and a hard drive partition under media, so both bytes must be compared.
inline constexpr uint8_t kHardwarePci = 0x01;        // Function, Device (bytes 4, 5)
inline constexpr uint8_t kMessagingAtapi = 0x01;     // PrimarySecondary, SlaveMaster, Lun
inline constexpr uint8_t kMessagingScsi = 0x02;
inline constexpr uint8_t kMessagingUsb = 0x05;
inline constexpr uint8_t kMessagingSata = 0x12;      // HBA port, port multiplier port, LUN
inline constexpr uint8_t kMessagingNvme = 0x17;      // namespace ID, EUI-64
inline constexpr uint8_t kMediaHardDrive = 0x01;
inline constexpr uint8_t kMediaCdrom = 0x02;
inline constexpr uint8_t kMediaFilePath = 0x04;
inline constexpr uint8_t kEndEntireDevicePath = 0xFF;
// Ends one path of several joined in a list; another path follows it. A walk that looks at the
// type 0x7F alone stops here, one that wants the whole list goes on to kEndEntireDevicePath.
inline constexpr uint8_t kEndThisInstance = 0x01;

// ---- Simple text input (12.3) and output (12.4)
struct EFI_INPUT_KEY {
  uint16_t ScanCode;
  CHAR16 UnicodeChar;
};
// Esc comes as this scan code with UnicodeChar 0, so looking for character 0x1B would miss it.
inline constexpr uint16_t kScanEsc = 0x17;
struct EFI_SIMPLE_TEXT_INPUT_PROTOCOL {
  EFI_STATUS(EFIAPI* Reset)(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* self, BOOLEAN extended_verification);
  // Does not wait: with no key pending it returns kEfiNotReady. To sleep until a key comes, pass
  // WaitForKey to WaitForEvent first.
  EFI_STATUS(EFIAPI* ReadKeyStroke)(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* self, EFI_INPUT_KEY* key);
  EFI_EVENT WaitForKey;
};

// The firmware's own record of the console, to be read and not written; changes go through the
// protocol's calls. MaxMode is a count, so with MaxMode 3 the valid modes are 0 to 2.
struct SIMPLE_TEXT_OUTPUT_MODE {
  int32_t MaxMode;
  int32_t Mode;
  int32_t Attribute;
  int32_t CursorColumn;
  int32_t CursorRow;
  BOOLEAN CursorVisible;
};
struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL {
  EFI_STATUS(EFIAPI* Reset)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, BOOLEAN extended_verification);
  // The text ends at a NUL, and a line feed moves down without returning to column 0, so a new
  // line takes both carriage return and line feed.
  EFI_STATUS(EFIAPI* OutputString)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, const CHAR16* text);
  EFI_STATUS(EFIAPI* TestString)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, const CHAR16* text);
  EFI_STATUS(EFIAPI* QueryMode)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, UINTN mode, UINTN* columns,
                                UINTN* rows);
  EFI_STATUS(EFIAPI* SetMode)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, UINTN mode);
  // Foreground colour in bits 0 to 3, background in bits 4 to 6: 0x1F is white on blue.
  EFI_STATUS(EFIAPI* SetAttribute)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, UINTN attribute);
  EFI_STATUS(EFIAPI* ClearScreen)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self);
  EFI_STATUS(EFIAPI* SetCursorPosition)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, UINTN column,
                                        UINTN row);
  EFI_STATUS(EFIAPI* EnableCursor)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, BOOLEAN visible);
  SIMPLE_TEXT_OUTPUT_MODE* Mode;
};

// ---- Memory and handles (7.2, 7.3)
enum EFI_ALLOCATE_TYPE : uint32_t { AllocateAnyPages, AllocateMaxAddress, AllocateAddress };
// The values come from the order, so a new entry can go only at the end. EfiConventionalMemory,
// which comes to 7, is the free memory in a map.
enum EFI_MEMORY_TYPE : uint32_t {
  EfiReservedMemoryType,
  EfiLoaderCode,
  EfiLoaderData,
  EfiBootServicesCode,
  EfiBootServicesData,
  EfiRuntimeServicesCode,
  EfiRuntimeServicesData,
  EfiConventionalMemory,
  EfiUnusableMemory,
  EfiACPIReclaimMemory,
  EfiACPIMemoryNVS,
  EfiMemoryMappedIO,
  EfiMemoryMappedIOPortSpace,
  EfiPalCode,
  EfiPersistentMemory,
};
// ByProtocol, value 2, selects handles by GUID and ignores the search key, so FindFirmwareDisks
// passes nullptr for it.
enum EFI_LOCATE_SEARCH_TYPE : uint32_t { AllHandles, ByRegisterNotify, ByProtocol };
enum EFI_TIMER_DELAY : uint32_t { TimerCancel, TimerPeriodic, TimerRelative };
// Four bytes of padding follow Type, placing PhysicalStart at 8 and making the structure 40 bytes.
// Firmware may use longer entries, so a map must be walked in steps of the descriptor_size
// GetMemoryMap returns; stepping by sizeof would misread the second entry onwards.
struct EFI_MEMORY_DESCRIPTOR {
  uint32_t Type;
  EFI_PHYSICAL_ADDRESS PhysicalStart;
  uint64_t VirtualStart;
  uint64_t NumberOfPages;
  uint64_t Attribute;
};
// The unit of page counts, whatever the processor maps. Bytes are rounded up: 5000 bytes take
// (5000 + 4095) / 4096 = 2 pages.
inline constexpr UINTN kEfiPageSize = 4096;

// ---- Boot services (4.4, chapter 7)
struct EFI_BOOT_SERVICES {
  EFI_TABLE_HEADER Hdr;
  EFI_TPL(EFIAPI* RaiseTPL)(EFI_TPL new_tpl);
  void(EFIAPI* RestoreTPL)(EFI_TPL old_tpl);
  EFI_STATUS(EFIAPI* AllocatePages)(EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE memory_type,
                                    UINTN pages, EFI_PHYSICAL_ADDRESS* memory);
  EFI_STATUS(EFIAPI* FreePages)(EFI_PHYSICAL_ADDRESS memory, UINTN pages);
  // The size is the buffer's on entry and the map's on return. Allocating a buffer can itself
  // split a range and lengthen the map, so a second call needs some room beyond the size the first
  // one reported.
  EFI_STATUS(EFIAPI* GetMemoryMap)(UINTN* size, EFI_MEMORY_DESCRIPTOR* map, UINTN* key,
                                   UINTN* descriptor_size, uint32_t* descriptor_version);
  // Pool memory goes back through FreePool and pages through FreePages with the same page count;
  // the two kinds can't be mixed.
  EFI_STATUS(EFIAPI* AllocatePool)(EFI_MEMORY_TYPE pool_type, UINTN size, void** buffer);
  EFI_STATUS(EFIAPI* FreePool)(void* buffer);
  // The notify function is untyped here, so the compiler can't check it: it must be an EFIAPI
  // function taking the event and the context.
  EFI_STATUS(EFIAPI* CreateEvent)(uint32_t type, EFI_TPL notify_tpl, void* notify_function,
                                  void* notify_context, EFI_EVENT* event);
  // The time is in 100 ns units: 10 ms is 100,000. For a relative or periodic timer it counts from
  // the call.
  EFI_STATUS(EFIAPI* SetTimer)(EFI_EVENT event, EFI_TIMER_DELAY type, uint64_t trigger_time);
  // Must be called at kTplApplication. It returns when one of the events is signalled and stores
  // that event's position in the array in *index.
  EFI_STATUS(EFIAPI* WaitForEvent)(UINTN count, EFI_EVENT* events, UINTN* index);
  EFI_STATUS(EFIAPI* SignalEvent)(EFI_EVENT event);
  EFI_STATUS(EFIAPI* CloseEvent)(EFI_EVENT event);
  EFI_STATUS(EFIAPI* CheckEvent)(EFI_EVENT event);
  void* InstallProtocolInterface;
  void* ReinstallProtocolInterface;
  void* UninstallProtocolInterface;
  // The interface stays the property of whoever installed it and is not freed by the caller.
  // ProtocolOf wraps this call and turns an error into nullptr.
  EFI_STATUS(EFIAPI* HandleProtocol)(EFI_HANDLE handle, const EFI_GUID* protocol, void** interface);
  void* Reserved;
  void* RegisterProtocolNotify;
  void* LocateHandle;
  // Moves *device_path past the part that matched, so the caller must pass a copy if it still
  // needs the start. Describe does so with `rest`, then reads the disk's place from what remains.
  EFI_STATUS(EFIAPI* LocateDevicePath)(const EFI_GUID* protocol,
                                       EFI_DEVICE_PATH_PROTOCOL** device_path, EFI_HANDLE* device);
  void* InstallConfigurationTable;
  // With a null source the image is read from the path; with a source buffer the path serves to
  // say where the image came from.
  EFI_STATUS(EFIAPI* LoadImage)(BOOLEAN boot_policy, EFI_HANDLE parent, EFI_DEVICE_PATH_PROTOCOL* path,
                                void* source, UINTN source_size, EFI_HANDLE* image);
  EFI_STATUS(EFIAPI* StartImage)(EFI_HANDLE image, UINTN* exit_data_size, CHAR16** exit_data);
  EFI_STATUS(EFIAPI* Exit)(EFI_HANDLE image, EFI_STATUS status, UINTN data_size, CHAR16* data);
  void* UnloadImage;
  void* ExitBootServices;
  void* GetNextMonotonicCount;
  EFI_STATUS(EFIAPI* Stall)(UINTN microseconds);
  // The timeout is in seconds, unlike SetTimer's 100 ns units and Stall's microseconds; 0 disarms
  // the timer, as the entry does.
  EFI_STATUS(EFIAPI* SetWatchdogTimer)(UINTN timeout, uint64_t code, UINTN data_size,
                                       CHAR16* data);
  // Null driver images leave the choice of driver to the firmware. With recursive set it goes on
  // to the children a bus driver creates, which a disk behind a storage controller needs.
  EFI_STATUS(EFIAPI* ConnectController)(EFI_HANDLE controller, EFI_HANDLE* driver_images,
                                        EFI_DEVICE_PATH_PROTOCOL* remaining_path,
                                        BOOLEAN recursive);
  void* DisconnectController;
  void* OpenProtocol;
  void* CloseProtocol;
  void* OpenProtocolInformation;
  void* ProtocolsPerHandle;
  // The firmware allocates the array and the caller owns it: FindFirmwareDisks gives it back with
  // FreePool after its loop. The handles in it remain valid after that.
  EFI_STATUS(EFIAPI* LocateHandleBuffer)(EFI_LOCATE_SEARCH_TYPE search, const EFI_GUID* protocol,
                                         void* search_key, UINTN* count, EFI_HANDLE** buffer);
  // Returns a single instance, the first found, so it suits services that exist once. Protocols
  // present per disk or per controller need LocateHandleBuffer.
  EFI_STATUS(EFIAPI* LocateProtocol)(const EFI_GUID* protocol, void* registration,
                                     void** interface);
  void* InstallMultipleProtocolInterfaces;
  void* UninstallMultipleProtocolInterfaces;
  void* CalculateCrc32;
  void* CopyMem;
  void* SetMem;
  void* CreateEventEx;
};

// ---- Runtime services (4.5, chapter 8)
inline constexpr uint32_t kVariableNonVolatile = 0x1;
// Bits that combine: a variable kept across resets and readable both before and after the system
// starts has 0x1 | 0x2 | 0x4 = 0x7.
inline constexpr uint32_t kVariableBootServiceAccess = 0x2;
inline constexpr uint32_t kVariableRuntimeAccess = 0x4;
struct EFI_RUNTIME_SERVICES {
  EFI_TABLE_HEADER Hdr;
  void* GetTime;
  void* SetTime;
  void* GetWakeupTime;
  void* SetWakeupTime;
  void* SetVirtualAddressMap;
  void* ConvertPointer;
  // A variable is named by its text and its vendor GUID together. The size is in bytes, in and
  // out: a BootOrder of three options gives 6, not 3.
  EFI_STATUS(EFIAPI* GetVariable)(const CHAR16* name, const EFI_GUID* vendor,
                                  uint32_t* attributes, UINTN* data_size, void* data);
  void* GetNextVariableName;
  void* SetVariable;
  void* GetNextHighMonotonicCount;
  void* ResetSystem;
  void* UpdateCapsule;
  void* QueryCapsuleCapabilities;
  void* QueryVariableInfo;
};

// ---- System table (4.3)
struct EFI_CONFIGURATION_TABLE {
  EFI_GUID VendorGuid;
  void* VendorTable;
};
struct EFI_SYSTEM_TABLE {
  EFI_TABLE_HEADER Hdr;
  CHAR16* FirmwareVendor;
  // Followed by four bytes of padding, which puts ConsoleInHandle at offset 40.
  uint32_t FirmwareRevision;
  EFI_HANDLE ConsoleInHandle;
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* ConIn;
  EFI_HANDLE ConsoleOutHandle;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* ConOut;
  EFI_HANDLE StandardErrorHandle;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* StdErr;
  EFI_RUNTIME_SERVICES* RuntimeServices;
  EFI_BOOT_SERVICES* BootServices;
  UINTN NumberOfTableEntries;
  EFI_CONFIGURATION_TABLE* ConfigurationTable;
};

// ---- Loaded image (9.1)
struct EFI_LOADED_IMAGE_PROTOCOL {
  uint32_t Revision;
  EFI_HANDLE ParentHandle;
  EFI_SYSTEM_TABLE* SystemTable;
  EFI_HANDLE DeviceHandle;  // the device the image was loaded from
  EFI_DEVICE_PATH_PROTOCOL* FilePath;
  void* Reserved;
  uint32_t LoadOptionsSize;  // in bytes
  // The size beside it is the only bound: the data need not be text, nor end with a NUL. If it is
  // CHAR16 text, LoadOptionsSize / 2 gives the characters.
  void* LoadOptions;
  void* ImageBase;
  uint64_t ImageSize;
  EFI_MEMORY_TYPE ImageCodeType;
  EFI_MEMORY_TYPE ImageDataType;
  void* Unload;
};

// ---- Simple file system and file (13.4, 13.5)
inline constexpr uint64_t kFileModeRead = 0x1;
inline constexpr uint64_t kFileModeWrite = 0x2;
// Valid only together with read and write, so creating a file takes 0x8000000000000003.
inline constexpr uint64_t kFileModeCreate = 0x8000000000000000ull;
struct EFI_FILE_PROTOCOL {
  uint64_t Revision;
  // The name is relative to self, a directory or the volume's root, with backslashes between
  // parts. The new handle is separate from self and needs its own Close.
  EFI_STATUS(EFIAPI* Open)(EFI_FILE_PROTOCOL* self, EFI_FILE_PROTOCOL** file, const CHAR16* name,
                           uint64_t mode, uint64_t attributes);
  EFI_STATUS(EFIAPI* Close)(EFI_FILE_PROTOCOL* self);
  // Closes the handle whether or not the file could be deleted. A failed deletion comes back as a
  // warning, which EfiError does not report.
  EFI_STATUS(EFIAPI* Delete)(EFI_FILE_PROTOCOL* self);
  // The size is what is wanted on entry and what was read on return; 0 with success means the end
  // of the file. On a directory a read returns one entry instead of file bytes.
  EFI_STATUS(EFIAPI* Read)(EFI_FILE_PROTOCOL* self, UINTN* size, void* buffer);
  EFI_STATUS(EFIAPI* Write)(EFI_FILE_PROTOCOL* self, UINTN* size, const void* buffer);
  EFI_STATUS(EFIAPI* GetPosition)(EFI_FILE_PROTOCOL* self, uint64_t* position);
  // The position 0xFFFFFFFFFFFFFFFF means the end of the file, which is how to append.
  EFI_STATUS(EFIAPI* SetPosition)(EFI_FILE_PROTOCOL* self, uint64_t position);
  // The result ends in a name of varying length, so the structure's size is not enough: ask with a
  // size of 0, then allocate what kEfiBufferTooSmall reports.
  EFI_STATUS(EFIAPI* GetInfo)(EFI_FILE_PROTOCOL* self, const EFI_GUID* type, UINTN* size,
                              void* buffer);
  EFI_STATUS(EFIAPI* SetInfo)(EFI_FILE_PROTOCOL* self, const EFI_GUID* type, UINTN size,
                              void* buffer);
  EFI_STATUS(EFIAPI* Flush)(EFI_FILE_PROTOCOL* self);
};
struct EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
  uint64_t Revision;
  EFI_STATUS(EFIAPI* OpenVolume)(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* self, EFI_FILE_PROTOCOL** root);
};

// ---- Block I/O (13.9)
struct EFI_BLOCK_IO_MEDIA {
  // Names the medium now in the drive and must be passed to ReadBlocks and WriteBlocks; after a
  // change of medium the old number is refused, which keeps a write off the wrong disc.
  uint32_t MediaId;
  BOOLEAN RemovableMedia;
  BOOLEAN MediaPresent;
  BOOLEAN LogicalPartition;  // a partition's handle, not the whole disk's
  BOOLEAN ReadOnly;
  BOOLEAN WriteCaching;
  uint32_t BlockSize;
  // Alignment buffers must have, a power of two; 0 and 1 both mean no requirement.
  uint32_t IoAlign;
  // The last address, not the count: Describe adds 1, so 999 means 1000 blocks.
  EFI_LBA LastBlock;
};
struct EFI_BLOCK_IO_PROTOCOL {
  uint64_t Revision;
  EFI_BLOCK_IO_MEDIA* Media;
  EFI_STATUS(EFIAPI* Reset)(EFI_BLOCK_IO_PROTOCOL* self, BOOLEAN extended_verification);
  // The size is in bytes and must be a multiple of BlockSize: eight blocks of 512 take 4096. lba
  // counts in blocks of BlockSize.
  EFI_STATUS(EFIAPI* ReadBlocks)(EFI_BLOCK_IO_PROTOCOL* self, uint32_t media_id, EFI_LBA lba,
                                 UINTN size, void* buffer);
  EFI_STATUS(EFIAPI* WriteBlocks)(EFI_BLOCK_IO_PROTOCOL* self, uint32_t media_id, EFI_LBA lba,
                                  UINTN size, const void* buffer);
  EFI_STATUS(EFIAPI* FlushBlocks)(EFI_BLOCK_IO_PROTOCOL* self);
};

// ---- PCI root bridge I/O (14.2) and PCI I/O (14.4)
enum EFI_PCI_IO_WIDTH : uint32_t { PciWidthUint8, PciWidthUint16, PciWidthUint32, PciWidthUint64 };
// Configuration is the one call typed here. The read and write pairs for memory, I/O and
// configuration space are written out as single pointers, which lays them out as nested pairs
// would.
struct EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL {
  EFI_HANDLE ParentHandle;
  void* PollMem;
  void* PollIo;
  void* MemRead;
  void* MemWrite;
  void* IoRead;
  void* IoWrite;
  void* PciRead;
  void* PciWrite;
  void* CopyMem;
  void* Map;
  void* Unmap;
  void* AllocateBuffer;
  void* FreeBuffer;
  void* Flush;
  void* GetAttributes;
  void* SetAttributes;
  // The resources the bridge decodes, as ACPI address space descriptors
  // ended by an end tag (79h).
  EFI_STATUS(EFIAPI* Configuration)(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* self, void** resources);
  uint32_t SegmentNumber;
};
// The ACPI QWORD address space descriptor (ACPI 6.4.3.5.1) Configuration
// returns, one per resource.
struct [[gnu::packed]] EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR {
  uint8_t Descriptor;  // 8Ah
  // Counts what follows the first three bytes, so it is 46 - 3 = 43 and the next descriptor starts
  // Length + 3 bytes on. Unpacked, this field would move from offset 1 to 2 and shift those after
  // it.
  uint16_t Length;
  uint8_t ResourceType;  // 0 memory, 1 I/O, 2 bus numbers
  uint8_t GeneralFlags;
  uint8_t SpecificFlags;
  uint64_t Granularity;
  uint64_t RangeMinimum;
  uint64_t RangeMaximum;
  uint64_t TranslationOffset;
  uint64_t AddressLength;
};
static_assert(sizeof(EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR) == 46);
inline constexpr uint8_t kAcpiQwordDescriptor = 0x8A;
inline constexpr uint8_t kAcpiEndTag = 0x79;
// For this resource type the range is in bus numbers, both ends included: 0 to 0xFF is 256 buses.
inline constexpr uint8_t kAcpiBusRange = 2;

struct EFI_PCI_IO_PROTOCOL {
  void* PollMem;
  void* PollIo;
  void* MemRead;
  void* MemWrite;
  void* IoRead;
  void* IoWrite;
  // The count is in units of the width, not bytes: PciWidthUint32 with a count of 4 fills 16 bytes
  // of the buffer.
  EFI_STATUS(EFIAPI* PciRead)(EFI_PCI_IO_PROTOCOL* self, EFI_PCI_IO_WIDTH width, uint32_t offset,
                              UINTN count, void* buffer);
  void* PciWrite;
  void* CopyMem;
  void* Map;
  void* Unmap;
  void* AllocateBuffer;
  void* FreeBuffer;
  void* Flush;
  // All four results are UINTN even though a bus fits in 8 bits; Describe narrows them after
  // checking that the segment is 0, since its table has no room for a segment.
  EFI_STATUS(EFIAPI* GetLocation)(EFI_PCI_IO_PROTOCOL* self, UINTN* segment, UINTN* bus,
                                  UINTN* device, UINTN* function);
  void* Attributes;
  void* GetBarAttributes;
  void* SetBarAttributes;
  uint64_t RomSize;
  void* RomImage;
};

// ---- ATA pass-through (13.13)
struct EFI_ATA_STATUS_BLOCK {
  uint8_t Reserved1[2];
  uint8_t AtaStatus;
  uint8_t AtaError;
  uint8_t AtaSectorNumber;
  uint8_t AtaCylinderLow;
  uint8_t AtaCylinderHigh;
  uint8_t AtaDeviceHead;
  uint8_t AtaSectorNumberExp;
  uint8_t AtaCylinderLowExp;
  uint8_t AtaCylinderHighExp;
  uint8_t Reserved2;
  uint8_t AtaSectorCount;
  uint8_t AtaSectorCountExp;
  uint8_t Reserved3[6];
};
// A 48-bit LBA is spread low bytes first over sector number, cylinder low and high, then the Exp
// fields: 0x123456789A gives 9A, 78, 56, then 34, 12, 00. The status block returns its registers
// in the same places.
struct EFI_ATA_COMMAND_BLOCK {
  uint8_t Reserved1[2];
  uint8_t AtaCommand;
  uint8_t AtaFeatures;
  uint8_t AtaSectorNumber;
  uint8_t AtaCylinderLow;
  uint8_t AtaCylinderHigh;
  uint8_t AtaDeviceHead;
  uint8_t AtaSectorNumberExp;
  uint8_t AtaCylinderLowExp;
  uint8_t AtaCylinderHighExp;
  uint8_t AtaFeaturesExp;
  uint8_t AtaSectorCount;
  uint8_t AtaSectorCountExp;
  uint8_t Reserved2[6];
};
static_assert(sizeof(EFI_ATA_STATUS_BLOCK) == 20 && sizeof(EFI_ATA_COMMAND_BLOCK) == 20);
// EFI_ATA_PASS_THRU_CMD_PROTOCOL
inline constexpr uint8_t kAtaProtocolHardwareReset = 0x00;
inline constexpr uint8_t kAtaProtocolSoftwareReset = 0x01;
inline constexpr uint8_t kAtaProtocolNonData = 0x02;
inline constexpr uint8_t kAtaProtocolPioDataIn = 0x04;
inline constexpr uint8_t kAtaProtocolPioDataOut = 0x05;
inline constexpr uint8_t kAtaProtocolDma = 0x06;
inline constexpr uint8_t kAtaProtocolUdmaDataIn = 0x0A;
inline constexpr uint8_t kAtaProtocolReturnResponse = 0xFF;
// EFI_ATA_PASS_THRU_LENGTH
inline constexpr uint8_t kAtaLengthBytes = 0x80;
// kAtaLengthBytes is a flag joined to one of these: 0x80 | 0x20 = 0xA0 says the packet's transfer
// length is in bytes and the sector count register carries the count. Without the flag the length
// is in blocks.
inline constexpr uint8_t kAtaLengthNoData = 0x00;
inline constexpr uint8_t kAtaLengthFeatures = 0x10;
inline constexpr uint8_t kAtaLengthSectorCount = 0x20;
inline constexpr uint8_t kAtaLengthTpsiu = 0x30;
struct EFI_ATA_PASS_THRU_COMMAND_PACKET {
  EFI_ATA_STATUS_BLOCK* Asb;
  EFI_ATA_COMMAND_BLOCK* Acb;
  uint64_t Timeout;  // in 100 ns units, 0: wait for ever
  // The direction is seen from the host: a command that reads from the drive fills InDataBuffer
  // and uses InTransferLength. These buffers and both blocks must meet the mode's IoAlign.
  void* InDataBuffer;
  void* OutDataBuffer;
  uint32_t InTransferLength;
  uint32_t OutTransferLength;
  uint8_t Protocol;
  uint8_t Length;
};
inline constexpr uint32_t kAtaPassThruPhysical = 0x1;
inline constexpr uint32_t kAtaPassThruLogical = 0x2;
inline constexpr uint32_t kAtaPassThruNonBlockIo = 0x4;
struct EFI_ATA_PASS_THRU_MODE {
  uint32_t Attributes;
  uint32_t IoAlign;
};
struct EFI_ATA_PASS_THRU_PROTOCOL {
  EFI_ATA_PASS_THRU_MODE* Mode;
  // A null event makes the call wait for the command to finish. With an event it may return
  // earlier, and the packet and its buffers must then stay in place until the event is signalled.
  EFI_STATUS(EFIAPI* PassThru)(EFI_ATA_PASS_THRU_PROTOCOL* self, uint16_t port,
                               uint16_t port_multiplier_port,
                               EFI_ATA_PASS_THRU_COMMAND_PACKET* packet, EFI_EVENT event);
  // Start with 0xFFFF; EFI_NOT_FOUND after the last.
  EFI_STATUS(EFIAPI* GetNextPort)(EFI_ATA_PASS_THRU_PROTOCOL* self, uint16_t* port);
  EFI_STATUS(EFIAPI* GetNextDevice)(EFI_ATA_PASS_THRU_PROTOCOL* self, uint16_t port,
                                    uint16_t* port_multiplier_port);
  // The node is allocated by the driver and freed by the caller with FreePool. GetDevice goes the
  // other way, from a node to its port numbers.
  EFI_STATUS(EFIAPI* BuildDevicePath)(EFI_ATA_PASS_THRU_PROTOCOL* self, uint16_t port,
                                      uint16_t port_multiplier_port,
                                      EFI_DEVICE_PATH_PROTOCOL** path);
  EFI_STATUS(EFIAPI* GetDevice)(EFI_ATA_PASS_THRU_PROTOCOL* self, EFI_DEVICE_PATH_PROTOCOL* path,
                                uint16_t* port, uint16_t* port_multiplier_port);
  EFI_STATUS(EFIAPI* ResetPort)(EFI_ATA_PASS_THRU_PROTOCOL* self, uint16_t port);
  EFI_STATUS(EFIAPI* ResetDevice)(EFI_ATA_PASS_THRU_PROTOCOL* self, uint16_t port,
                                  uint16_t port_multiplier_port);
};

// ---- NVM Express pass-through (13.15)
struct EFI_NVME_CDW0 {
  uint32_t Opcode : 8;
  uint32_t FusedOperation : 2;
  uint32_t Reserved : 22;
};
// Which of the command's dwords the driver is to copy into the entry.
inline constexpr uint8_t kNvmeCdw2Valid = 0x01;
// Flags join by OR: a command using dwords 10 and 11 sets 0x04 | 0x08 = 0x0C. A dword filled in
// without its flag may not reach the drive.
inline constexpr uint8_t kNvmeCdw3Valid = 0x02;
inline constexpr uint8_t kNvmeCdw10Valid = 0x04;
inline constexpr uint8_t kNvmeCdw11Valid = 0x08;
inline constexpr uint8_t kNvmeCdw12Valid = 0x10;
inline constexpr uint8_t kNvmeCdw13Valid = 0x20;
inline constexpr uint8_t kNvmeCdw14Valid = 0x40;
inline constexpr uint8_t kNvmeCdw15Valid = 0x80;
struct EFI_NVM_EXPRESS_COMMAND {
  EFI_NVME_CDW0 Cdw0;
  uint8_t Flags;
  // Three bytes of padding after Flags bring this to offset 8, and nine dwords from here make 44
  // bytes, as asserted below.
  uint32_t Nsid;
  uint32_t Cdw2;
  uint32_t Cdw3;
  uint32_t Cdw10;
  uint32_t Cdw11;
  uint32_t Cdw12;
  uint32_t Cdw13;
  uint32_t Cdw14;
  uint32_t Cdw15;
};
static_assert(offsetof(EFI_NVM_EXPRESS_COMMAND, Nsid) == 8 && sizeof(EFI_NVM_EXPRESS_COMMAND) == 44);
// The controller's answer as raw dwords. DW0 depends on the command; the status sits in DW3 above
// the phase bit, so DW3 >> 17 is 0 on success, and 0x00040000 gives 2.
struct EFI_NVM_EXPRESS_COMPLETION {
  uint32_t DW0;
  uint32_t DW1;
  uint32_t DW2;
  uint32_t DW3;
};
inline constexpr uint8_t kNvmeAdminQueue = 0;
inline constexpr uint8_t kNvmeIoQueue = 1;
struct EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET {
  uint64_t CommandTimeout;  // in 100 ns units
  // One buffer serves both directions; the low two bits of the opcode tell which: Identify, 0x06,
  // ends in binary 10, controller to host.
  void* TransferBuffer;
  uint32_t TransferLength;
  void* MetadataBuffer;
  uint32_t MetadataLength;
  uint8_t QueueType;
  EFI_NVM_EXPRESS_COMMAND* NvmeCmd;
  EFI_NVM_EXPRESS_COMPLETION* NvmeCompletion;
};
inline constexpr uint32_t kNvmePassThruPhysical = 0x1;
inline constexpr uint32_t kNvmePassThruLogical = 0x2;
inline constexpr uint32_t kNvmePassThruNonBlockIo = 0x4;
inline constexpr uint32_t kNvmePassThruCmdSetNvm = 0x8;
struct EFI_NVM_EXPRESS_PASS_THRU_MODE {
  uint32_t Attributes;
  uint32_t IoAlign;
  // Major version in the upper 16 bits, minor in the next 8: 0x00010300 is 1.3.
  uint32_t NvmeVersion;
};
struct EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL {
  EFI_NVM_EXPRESS_PASS_THRU_MODE* Mode;
  // Namespace 0 for a controller's own commands (Identify Controller),
  // 0xFFFFFFFF for all namespaces.
  EFI_STATUS(EFIAPI* PassThru)(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL* self, uint32_t namespace_id,
                               EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET* packet, EFI_EVENT event);
  // Start with 0xFFFFFFFF; EFI_NOT_FOUND after the last.
  EFI_STATUS(EFIAPI* GetNextNamespace)(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL* self,
                                       uint32_t* namespace_id);
  EFI_STATUS(EFIAPI* BuildDevicePath)(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL* self,
                                      uint32_t namespace_id, EFI_DEVICE_PATH_PROTOCOL** path);
  EFI_STATUS(EFIAPI* GetNamespace)(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL* self,
                                   EFI_DEVICE_PATH_PROTOCOL* path, uint32_t* namespace_id);
};

// ---- The UEFI Shell's parameters (Shell specification 2.2, 2.3)
struct EFI_SHELL_PARAMETERS_PROTOCOL {
  // Argv[0] is the program's own name and Argc counts it, so one argument typed gives Argc 2.
  CHAR16** Argv;
  UINTN Argc;
  void* StdIn;
  void* StdOut;
  void* StdErr;
};

// ---- The boot manager's variables (3.1.3): BootOrder, an array of
// 16-bit option numbers, and Boot####, each an EFI_LOAD_OPTION: the
// attributes, the length of the device path list, the description
// (UCS-2, NUL-terminated), the device paths, optional data.
inline constexpr uint32_t kLoadOptionActive = 0x1;

// ---- Protocol and table GUIDs
inline constexpr EFI_GUID kLoadedImageProtocolGuid = {
    0x5B1B31A1, 0x9562, 0x11D2, {0x8E, 0x3F, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
inline constexpr EFI_GUID kDevicePathProtocolGuid = {
    0x09576E91, 0x6D3F, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
inline constexpr EFI_GUID kSimpleFileSystemProtocolGuid = {
    0x964E5B22, 0x6459, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
// Differs from the file system GUID above in one digit of Data1, 21 against 22, so a comparison
// must cover the whole value.
inline constexpr EFI_GUID kBlockIoProtocolGuid = {
    0x964E5B21, 0x6459, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
inline constexpr EFI_GUID kPciRootBridgeIoProtocolGuid = {
    0x2F707EBB, 0x4A1A, 0x11D4, {0x9A, 0x38, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};
inline constexpr EFI_GUID kPciIoProtocolGuid = {
    0x4CF5B200, 0x68B8, 0x4CA5, {0x9E, 0xEC, 0xB2, 0x3E, 0x3F, 0x50, 0x02, 0x9A}};
inline constexpr EFI_GUID kAtaPassThruProtocolGuid = {
    0x1D3DE7F0, 0x0807, 0x424F, {0xAA, 0x69, 0x11, 0xA5, 0x4E, 0x19, 0xA4, 0x6F}};
inline constexpr EFI_GUID kNvmExpressPassThruProtocolGuid = {
    0x52C78312, 0x8EDC, 0x4233, {0x98, 0xF2, 0x1A, 0x1A, 0xA5, 0xE3, 0x88, 0xA5}};
inline constexpr EFI_GUID kShellParametersProtocolGuid = {
    0x752F3136, 0x4E16, 0x4FDC, {0xA2, 0x2A, 0xE5, 0xF4, 0x68, 0x12, 0xF4, 0xCA}};
inline constexpr EFI_GUID kGlobalVariableGuid = {
    0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};
// Names an entry in the system table's ConfigurationTable, not a protocol: it is matched against
// VendorGuid, and HandleProtocol would not find it.
inline constexpr EFI_GUID kAcpi20TableGuid = {
    0x8868E871, 0xE4F1, 0x11D3, {0xBC, 0x22, 0x00, 0x80, 0xC7, 0x3C, 0x88, 0x81}};
