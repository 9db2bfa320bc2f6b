// English catalogue: plain ASCII.
#include "messages/attribute_names.h"
#include "messages/catalogue.h"

constexpr Message MsgTitle = MakeMessage(
    "DRVSCOPE : IDE hard disk identificator"
    "                       "
    "(The authors 2026)");
static_assert(MsgTitle.length == 79, "the title fills an 80-column line but one");

constexpr Message MsgSetupNote =
    MakeMessage("  NB : Hard disks don't have to be declared in setup to be identified.");
constexpr const Message* kBannerLines[] = {&MsgTitle, &MsgSetupNote};
constexpr MessageLines MsgBanner = {kBannerLines, sizeof kBannerLines / sizeof kBannerLines[0]};
constexpr Message MsgSyntax =
    MakeMessage("Syntax: DRVSCOPE [/Ddisk] [/L[size]] [/I] [/X] [/S] [/Cchannel] [/A] [/B]");
constexpr const Message* kSyntaxLines[] = {&MsgSyntax};
constexpr MessageLines MsgSyntaxLines = {kSyntaxLines, 1};
constexpr Message MsgHelpDisk =
    MakeMessage("  - disk, which equals 0 or 1, is the number of the disk to test.");
constexpr Message MsgHelpList =
    MakeMessage("  - /L to require a listing of hexadecimal codes given by identification.");
constexpr Message MsgHelpSize =
    MakeMessage("    [size] is the number of bytes to dump (1 to 512), 128 by default.");
constexpr Message MsgHelpInvert =
    MakeMessage("  - /I asks for not inverting bytes (usually used with /L).");
constexpr Message MsgHelpExtended =
    MakeMessage("  - /X adds extended identification and also identifies CD/DVD (ATAPI) drives.");
constexpr Message MsgHelpChannel =
    MakeMessage("  - channel, which equals 0, 1 or 2 (both), is the IDE channel to scan.");
constexpr Message MsgHelpAll =
    MakeMessage("  - /A scans every IDE channel and disk controller of the PC.");
constexpr Message MsgPhysicalDisk = MakeMessage("Physical disk ");
constexpr Message MsgColon = MakeMessage(" : ");
constexpr Message MsgError = MakeMessage("Error #");
constexpr Message MsgBeforeIdent = MakeMessage(" before identification.");
constexpr Message MsgDuringIdent = MakeMessage(" during identification.");
constexpr Message MsgListHeader = MakeMessage("The identification gave the following codes : ");
constexpr Message MsgListSep = MakeMessage(":  ");
constexpr Message MsgListGap = MakeMessage("   ");
constexpr Message MsgNotFound = MakeMessage("not found");
constexpr Message MsgIdentDone = MakeMessage("End of identification.");
constexpr Message MsgGeometry = MakeMessage("  Physical geometry   : ");
constexpr Message MsgCylinders = MakeMessage(" cylinders, ");
constexpr Message MsgHeads = MakeMessage(" heads, ");
constexpr Message MsgSectors = MakeMessage(" sectors.");
constexpr Message MsgUnformatted = MakeMessage("  Unformated capacity : ");
constexpr Message MsgBytesOpen = MakeMessage(" bytes (");
constexpr Message MsgMegabytes = MakeMessage(" MB), ");
constexpr Message MsgBytesPerSector = MakeMessage(" bytes per sector");
constexpr Message MsgFormatted = MakeMessage("  Formated capacity   : ");
constexpr Message MsgCache = MakeMessage("  Cache memory        : ");
constexpr Message MsgKilobytes = MakeMessage(" KB");
constexpr Message MsgSerial = MakeMessage("  Serial number       : ");
constexpr Message MsgReference = MakeMessage("  Reference           : ");
constexpr Message MsgModel = MakeMessage("  Model               : ");
constexpr Message MsgMiscMedia = MakeMessage("  Miscellaneous codes : Media = ");
constexpr Message MsgTolerance = MakeMessage("h,  Rotational tolerance = ");
constexpr Message MsgSpeed = MakeMessage("  Rotational speed    : ");
constexpr Message MsgEvaluating = MakeMessage("evaluation in progress ...");
constexpr Message MsgRpmWithin = MakeMessage(" rpm (within ");
constexpr Message MsgPercentEnd = MakeMessage("%).       ");
// Nine blanks after the text: written over the 26 characters of the
// progress text, it must cover them all, as the speed line does.
constexpr Message MsgSpeedNotMeasured = MakeMessage("Couldn't measure.         ");
constexpr Message MsgMeasuredSpeed = MakeMessage("  Measured speed      : ");
constexpr Message MsgRpmOver = MakeMessage(" rpm over ");
constexpr Message MsgRevolutions = MakeMessage(" revolutions");
constexpr Message MsgEdgeSpeedNotMeasured = MakeMessage("Couldn't measure.");
constexpr Message MsgHexSuffix = MakeMessage("h");
constexpr Message MsgCommaBlank = MakeMessage(", ");
constexpr Message MsgNeeds386 = MakeMessage("DRVSCOPE needs an 80386 processor or later.");

// The extended identification (/X).
constexpr Message MsgDeviceType = MakeMessage("  Device type         : ");
constexpr Message MsgLba28Sectors = MakeMessage("  LBA28 sectors       : ");
constexpr Message MsgLba48Sectors = MakeMessage("  LBA48 sectors       : ");
constexpr Message MsgCapacity = MakeMessage("  Capacity            : ");
constexpr Message MsgSectorSize = MakeMessage("  Sector size         : ");
constexpr Message MsgCurrentGeometry = MakeMessage("  Current geometry    : ");
constexpr Message MsgBuffer = MakeMessage("  Buffer              : ");
constexpr Message MsgAtaVersions = MakeMessage("  ATA versions        : ");
constexpr Message MsgPioModes = MakeMessage("  PIO modes           : ");
constexpr Message MsgMultiwordDma = MakeMessage("  Multiword DMA       : ");
constexpr Message MsgUltraDma = MakeMessage("  Ultra DMA           : ");
constexpr Message MsgFeatures = MakeMessage("  Features            : ");
constexpr Message MsgSecurity = MakeMessage("  Security            : ");
constexpr Message MsgNominalSpeed = MakeMessage("  Nominal speed       : ");
constexpr Message MsgWorldWideName = MakeMessage("  World wide name     : ");
constexpr Message MsgChecksum = MakeMessage("  Checksum            : ");
constexpr Message MsgHardDisk = MakeMessage("hard disk");
constexpr Message MsgRemovableDisk = MakeMessage("removable-media disk");
constexpr Message MsgCompactFlash = MakeMessage("CompactFlash card");
constexpr Message MsgNonAtaOpen = MakeMessage("non-ATA device (word 0 = ");
constexpr Message MsgNonAtaClose = MakeMessage("h)");
constexpr Message MsgMegabytesClose = MakeMessage(" MB)");
constexpr Message MsgBytesLogical = MakeMessage(" bytes logical");
constexpr Message MsgBytesPhysical = MakeMessage(" bytes physical");
constexpr Message MsgModeActiveOpen = MakeMessage("mode ");
constexpr Message MsgModeActiveClose = MakeMessage(" active");
constexpr Message MsgNoMode = MakeMessage("none");
constexpr Message MsgFeatureSmart = MakeMessage("SMART");
constexpr Message MsgFeatureSecurity = MakeMessage("security");
constexpr Message MsgFeaturePowerManagement = MakeMessage("power management");
constexpr Message MsgFeatureWriteCache = MakeMessage("write cache");
constexpr Message MsgFeatureLookAhead = MakeMessage("look-ahead");
constexpr Message MsgFeatureHostProtectedArea = MakeMessage("host protected area");
constexpr Message MsgFeatureApm = MakeMessage("APM");
constexpr Message MsgFeatureAam = MakeMessage("AAM");
constexpr Message MsgFeatureLba48 = MakeMessage("48-bit addressing");
constexpr Message MsgFeatureTrim = MakeMessage("TRIM");
constexpr Message MsgFeatureOn = MakeMessage(" on");
constexpr Message MsgFeatureOff = MakeMessage(" off");
constexpr Message MsgSecurityEnabled = MakeMessage("enabled");
constexpr Message MsgSecurityNotEnabled = MakeMessage("not enabled");
constexpr Message MsgSecurityLocked = MakeMessage("locked");
constexpr Message MsgSecurityNotLocked = MakeMessage("not locked");
constexpr Message MsgSecurityFrozen = MakeMessage("frozen");
constexpr Message MsgSecurityNotFrozen = MakeMessage("not frozen");
constexpr Message MsgRpm = MakeMessage(" rpm");
constexpr Message MsgSolidState = MakeMessage("non-rotating (solid state)");
constexpr Message MsgChecksumCorrect = MakeMessage("correct");
constexpr Message MsgChecksumWrong = MakeMessage("wrong");
constexpr Message MsgChecksumAbsent = MakeMessage("not provided");

// The ATAPI block of a packet device (/X).
constexpr Message MsgPacketIdentDone = MakeMessage("ATAPI device, end of identification.");
constexpr Message MsgPacketSize = MakeMessage("  Packet size         : ");
constexpr Message MsgCdDvdDrive = MakeMessage("CD/DVD drive");
constexpr Message MsgDirectAccessDevice = MakeMessage("direct-access device");
constexpr Message MsgTapeDrive = MakeMessage("tape drive");
constexpr Message MsgOpticalDisk = MakeMessage("optical disk");
constexpr Message MsgPacketTypeOpen = MakeMessage("type ");
constexpr Message MsgRemovable = MakeMessage("removable");
constexpr Message MsgPacketBytes = MakeMessage(" bytes");

// SMART (/S).
constexpr Message MsgHelpSmart =
    MakeMessage("  - /S adds the drive's SMART health and attributes (read only).");
constexpr Message MsgSmartHealth = MakeMessage("  SMART health        : ");
constexpr Message MsgSmartAttributes = MakeMessage("  SMART attributes    : ");
constexpr Message MsgSmartChecksum = MakeMessage("  SMART checksum      : ");
constexpr Message MsgSmartPassed = MakeMessage("passed");
constexpr Message MsgSmartFailing = MakeMessage("FAILING: a threshold is exceeded");
constexpr Message MsgSmartNotSupported = MakeMessage("not supported");
constexpr Message MsgSmartDisabled = MakeMessage("disabled");
constexpr Message MsgSmartUnknownAnswer = MakeMessage("unknown answer ");
constexpr Message MsgSmartLastSelfTest = MakeMessage(", last self-test ");
// The result of the last self-test, by the high nibble of the self-test
// status byte, 0 to 8.
constexpr Message MsgSelfTestResults[] = {
    MakeMessage("completed without error"),
    MakeMessage("aborted by the host"),
    MakeMessage("interrupted by a reset"),
    MakeMessage("stopped by a fatal error"),
    MakeMessage("failed"),
    MakeMessage("failed: electrical"),
    MakeMessage("failed: servo"),
    MakeMessage("failed: read"),
    MakeMessage("failed: handling damage"),
};
constexpr Message MsgSelfTestInProgress = MakeMessage("in progress, ");
constexpr Message MsgSelfTestPercentLeft = MakeMessage("% left");
constexpr Message MsgSelfTestStatusOpen = MakeMessage("status ");
constexpr Message MsgSmartChecksumData = MakeMessage("wrong in the data sector");
constexpr Message MsgSmartChecksumThresholds = MakeMessage("wrong in the thresholds sector");
constexpr Message MsgSmartChecksumBoth = MakeMessage("wrong in both sectors");
constexpr Message MsgSmartTableHeader =
    MakeMessage("   ID  T  Attribute                    Value  Worst  Threshold  Raw");
// The T column: flag bit 0 of the attribute.
constexpr Message MsgPreFailure = MakeMessage("P");
constexpr Message MsgLifeSpan = MakeMessage("L");
constexpr Message MsgSmartTypeLegend =
    MakeMessage("  T: P pre-failure, L life-span");
constexpr Message MsgUnknownAttribute = MakeMessage("Unknown attribute");
constexpr Message MsgCelsius = MakeMessage(" \xF8" "C");
constexpr Message MsgRawAverage = MakeMessage("avg ");
constexpr Message MsgNativeMaximum = MakeMessage("  Native maximum      : ");
constexpr Message MsgOverlayMaximum = MakeMessage("  Overlay maximum     : ");
constexpr Message MsgOverlayHides = MakeMessage("  Overlay hides       : ");
constexpr Message MsgSectorsUnit = MakeMessage(" sectors");
constexpr Message MsgHiddenOpen = MakeMessage(" hidden (");
constexpr Message MsgOverlayUnchecked = MakeMessage("not shown: its checksum is wrong");
constexpr Message MsgOverlayBeyond48 = MakeMessage("not shown: beyond the 48 bits of an address");
constexpr Message MsgOverlayNothing = MakeMessage("nothing");
constexpr Message MsgUltraDmaMode = MakeMessage("Ultra DMA ");
constexpr Message MsgMultiwordDmaMode = MakeMessage("Multiword DMA ");
constexpr Message MsgSmartErrorLog = MakeMessage("  SMART error log     : ");
constexpr Message MsgSmartSelfTestLog = MakeMessage("  SMART self-tests    : ");
constexpr Message MsgLogNotAvailable = MakeMessage("not available");
constexpr Message MsgErrorsLogged = MakeMessage(" logged");
constexpr Message MsgSelfTestsLogged = MakeMessage(" logged");
constexpr Message MsgChecksumErrorLog = MakeMessage("wrong in the error log");
constexpr Message MsgChecksumSelfTestLog = MakeMessage("wrong in the self-test log");
constexpr Message MsgLogIndent = MakeMessage("    ");
constexpr Message MsgLogAt = MakeMessage("at ");
constexpr Message MsgLogHours = MakeMessage(" h");
constexpr Message MsgLogColon = MakeMessage(": ");
constexpr Message MsgAtaCommand = MakeMessage("command ");
constexpr Message MsgAtaFeatures = MakeMessage("features ");
constexpr Message MsgAtaError = MakeMessage("error ");
constexpr Message MsgNoSelfTestRun = MakeMessage(", no self-test run");
constexpr Message MsgLogComma = MakeMessage(", ");
constexpr Message MsgLogLbaOnly = MakeMessage("LBA ");
constexpr Message MsgSelfTestKinds[kSelfTestKinds] = {
    MakeMessage("offline"), MakeMessage("short"), MakeMessage("extended"), MakeMessage("conveyance"),
    MakeMessage("selective"),
};
constexpr Message MsgFailingNow = MakeMessage("FAILING NOW");
constexpr Message MsgFailedBefore = MakeMessage("failed in the past");
constexpr Message MsgSmartDataListHeader = MakeMessage("SMART data sector : ");
constexpr Message MsgSmartThresholdsListHeader = MakeMessage("SMART thresholds sector : ");

// The common SMART attributes, by ID in ascending order.
namespace {
constexpr AttributeName kAttributeNames[] = {
    {1, MakeMessage("Raw read error rate")},
    {2, MakeMessage("Throughput performance")},
    {3, MakeMessage("Spin-up time")},
    {4, MakeMessage("Start/stop count")},
    {5, MakeMessage("Reallocated sectors")},
    {7, MakeMessage("Seek error rate")},
    {8, MakeMessage("Seek time performance")},
    {9, MakeMessage("Power-on hours")},
    {10, MakeMessage("Spin-up retries")},
    {11, MakeMessage("Recalibration retries")},
    {12, MakeMessage("Power cycles")},
    {22, MakeMessage("Helium level")},
    {160, MakeMessage("Uncorrectable sectors")},
    {164, MakeMessage("Total erase count")},
    {168, MakeMessage("SATA PHY errors")},
    {170, MakeMessage("Reserve blocks available")},
    {171, MakeMessage("Program failures")},
    {172, MakeMessage("Erase failures")},
    {173, MakeMessage("Average block erases")},
    {174, MakeMessage("Unexpected power losses")},
    {176, MakeMessage("Erase failures (chip)")},
    {177, MakeMessage("Wear levelling count")},
    {179, MakeMessage("Reserve blocks used")},
    {181, MakeMessage("Program failures (total)")},
    {182, MakeMessage("Erase failures (total)")},
    {183, MakeMessage("Interface speed downshifts")},
    {184, MakeMessage("End-to-end errors")},
    {187, MakeMessage("Reported uncorrectable errors")},
    {188, MakeMessage("Command timeouts")},
    {189, MakeMessage("High fly writes")},
    {190, MakeMessage("Airflow temperature")},
    {191, MakeMessage("Shocks sensed")},
    {192, MakeMessage("Emergency head retracts")},
    {193, MakeMessage("Head load/unload cycles")},
    {194, MakeMessage("Temperature")},
    {195, MakeMessage("ECC corrections")},
    {196, MakeMessage("Reallocation events")},
    {197, MakeMessage("Pending sectors")},
    {198, MakeMessage("Offline uncorrectable sectors")},
    {199, MakeMessage("Interface CRC errors")},
    {200, MakeMessage("Write error rate")},
    {220, MakeMessage("Disk shift")},
    {222, MakeMessage("Hours with heads loaded")},
    {225, MakeMessage("Host writes")},
    {231, MakeMessage("Life left")},
    {232, MakeMessage("Endurance left")},
    {233, MakeMessage("Media wear indicator")},
    {240, MakeMessage("Head flying hours")},
    {241, MakeMessage("Sectors written")},
    {242, MakeMessage("Sectors read")},
    {249, MakeMessage("NAND writes")},
    {254, MakeMessage("Free-fall events")},
};
constexpr auto kPackedAttributeNames = PackAttributeNames<PackedSize(kAttributeNames)>(kAttributeNames);
}  // namespace
const uint8_t* const MsgAttributeNames = kPackedAttributeNames.bytes;
// Every IDE channel and disk controller of the PC (/A).
constexpr Message MsgChannelHeader = MakeMessage("IDE channel ");
constexpr Message MsgPciOpen = MakeMessage(" (PCI ");
constexpr Message MsgCompatibilityMode = MakeMessage(", compatibility mode)");
constexpr Message MsgNativeMode = MakeMessage(", native mode)");
constexpr Message MsgNoController = MakeMessage("no controller");
constexpr Message MsgNotUsable = MakeMessage("not usable");
constexpr Message MsgChannelRefused[] = {
    MakeMessage("not usable: misaligned command block"),
    MakeMessage("not usable: misaligned control port"),
    MakeMessage("not usable: control port in its command block"),
    MakeMessage("not usable: system board ports (below 100h)"),
    MakeMessage("not usable: PCI configuration ports"),
    MakeMessage("not usable: floppy controller ports"),
    MakeMessage("not usable: legacy IDE channel ports"),
    MakeMessage("not usable: ports of a channel above"),
};
constexpr Message MsgControllerPci = MakeMessage("Controller PCI ");
constexpr Message MsgClassOpen = MakeMessage(", class ");
constexpr Message MsgNotRead = MakeMessage(": not read");
constexpr Message MsgPortsImplemented = MakeMessage(" ports, ");
constexpr Message MsgPortsInUse = MakeMessage(" in use");
constexpr Message MsgPortsInUseOne = MakeMessage(" in use");
constexpr Message MsgPortsColon = MakeMessage(": ");
constexpr Message MsgSataPort = MakeMessage("SATA port ");
constexpr Message MsgSataPci = MakeMessage(" (PCI ");
constexpr Message MsgSataAhci = MakeMessage(", AHCI ");
constexpr Message MsgSataLink = MakeMessage("), ");
constexpr Message MsgLink15 = MakeMessage("1.5 Gb/s");
constexpr Message MsgLink30 = MakeMessage("3.0 Gb/s");
constexpr Message MsgLink60 = MakeMessage("6.0 Gb/s");
constexpr Message MsgLinkUnknown = MakeMessage("link rate unknown");
constexpr Message MsgAhciNoMemoryBar = MakeMessage("  No memory BAR (BAR5): not read.");
constexpr Message MsgAhciMemoryOff =
    MakeMessage("  Memory space or bus mastering disabled: not read.");
constexpr Message MsgAhciNotAhci = MakeMessage("  Not in AHCI mode (GHC.AE clear): not read.");
constexpr Message MsgAhciVirtual8086 = MakeMessage(
    "  Virtual-8086 mode (EMM386 or the like): the drives show without it.");
constexpr Message MsgAhciA20 = MakeMessage("  The A20 gate would not open: not read.");
constexpr Message MsgPortMultiplier = MakeMessage("  Port multiplier: not read.");
constexpr Message MsgEnclosureBridge = MakeMessage("  Enclosure management bridge: not read.");
constexpr Message MsgUnknownDevice = MakeMessage("  Unknown device signature: not read.");
constexpr Message MsgPortInUseByBios = MakeMessage("  In use by the BIOS: not read.");
constexpr Message MsgPortBusy = MakeMessage("port busy, left as it was.");
constexpr Message MsgNoAnswer = MakeMessage("no answer within 5 s.");
constexpr Message MsgControllerError = MakeMessage("controller error.");
// NVMe controllers and their namespaces (/A).
constexpr Message MsgNvmeKind = MakeMessage(", NVMe");
constexpr Message MsgPcieOpen = MakeMessage(", PCIe ");
constexpr Message MsgGtPerSecond = MakeMessage(" GT/s x");
constexpr Message MsgDecimalSep = MakeMessage(".");
constexpr Message MsgNamespaceOne = MakeMessage(" namespace");
constexpr Message MsgNamespaceMany = MakeMessage(" namespaces");
constexpr Message MsgNvmeNoMemoryBar = MakeMessage("  No memory BAR below 4 GiB (BAR0): not read.");
constexpr Message MsgNvmeMessageSignalled =
    MakeMessage("  Interrupts by message (MSI or MSI-X) on: not read.");
constexpr Message MsgNvmeNotStarted =
    MakeMessage("  Not started: the BIOS left the controller off (CC.EN 0), not read.");
constexpr Message MsgNvmeFatal = MakeMessage("  The controller reports a fatal error: not read.");
constexpr Message MsgNvmeShutDown = MakeMessage("  The controller is shut down: not read.");
constexpr Message MsgNvmeNoNvmSet = MakeMessage("  Not the NVM command set: not read.");
constexpr Message MsgNvmeQueueLayout =
    MakeMessage("  Admin queue above 4 GiB, unaligned or too small: not read.");
constexpr Message MsgNvmeCircleTooLong =
    MakeMessage("  Admin queue too large to bring back round: not read.");
constexpr Message MsgNvmeQueueUnclear =
    MakeMessage("  The admin queue's state is not clear from memory: not read.");
constexpr Message MsgNvmeEventPending =
    MakeMessage("  An asynchronous event request is outstanding: not read.");
constexpr Message MsgNvmeTimeout =
    MakeMessage("  A command got no answer within 5 s: the queue is left as it stands.");
constexpr Message MsgNvmeForeign =
    MakeMessage("  A completion of another program's command came: stopped there.");
constexpr Message MsgNvmeNotBack = MakeMessage("  The admin queue did not end as it was found.");
constexpr Message MsgStatusInvalidOpcode = MakeMessage("invalid command opcode");
constexpr Message MsgStatusInvalidField = MakeMessage("invalid field in command");
constexpr Message MsgStatusTransferError = MakeMessage("data transfer error");
constexpr Message MsgStatusInternalError = MakeMessage("internal error");
constexpr Message MsgStatusAbortRequested = MakeMessage("command abort requested");
constexpr Message MsgStatusQueueDeleted = MakeMessage("aborted: queue deleted");
constexpr Message MsgStatusInvalidNamespace = MakeMessage("invalid namespace or format");
constexpr Message MsgStatusInvalidLogPage = MakeMessage("invalid log page");
constexpr Message MsgStatusGeneric = MakeMessage("generic status ");
constexpr Message MsgStatusCommandSpecific = MakeMessage("command specific status ");
constexpr Message MsgStatusMediaErrors = MakeMessage("media error status ");
constexpr Message MsgStatusPathRelated = MakeMessage("path status ");
constexpr Message MsgStatusVendor = MakeMessage("vendor status ");
constexpr Message MsgStatusType = MakeMessage("status type ");
constexpr Message MsgStatusCode = MakeMessage(", code ");
constexpr Message MsgNvmeIdentifyController = MakeMessage("Identify Controller");
constexpr Message MsgNvmeIdentifyNamespace = MakeMessage("Identify Namespace ");
constexpr Message MsgNvmeIdentifyCns = MakeMessage("Identify CNS ");
constexpr Message MsgNvmeGetLogPage = MakeMessage("Get Log Page ");
constexpr Message MsgNvmeCommand = MakeMessage("command ");
constexpr Message MsgNvmeCommandFailed = MakeMessage(" failed: ");
constexpr Message MsgNvmeMemoryOff = MakeMessage("  Memory space or bus mastering disabled: not read.");
constexpr Message MsgNvmeVirtual8086 = MakeMessage("  Virtual-8086 mode (EMM386 or the like): the drives show without it.");
constexpr Message MsgNvmeA20 = MakeMessage("  The A20 gate would not open: not read.");
constexpr Message MsgNvmeBusMasterOff = MakeMessage("  Running, but bus mastering is disabled: not read.");
constexpr Message MsgNvmeIdentifyFailed = MakeMessage("  Identify Controller failed: not read.");
constexpr Message MsgNvmeDoorbellStride = MakeMessage("  Doorbells outside the registers (CAP.DSTRD): not read.");
constexpr Message MsgNvmeOverTime = MakeMessage("  Over 10 s in all: stopped at queue tail ");
constexpr Message MsgNvmeHead = MakeMessage(", head ");
constexpr Message MsgNvmeIdsLookedAt = MakeMessage(" IDs looked at");
constexpr Message MsgNvmeNotReported = MakeMessage("  Namespaces not reported: ");
constexpr Message MsgNvmeIdentifyAgain = MakeMessage("  Identify Controller failed at the end: namespaces only listed.");
constexpr Message MsgNvmeNamespace = MakeMessage("NVMe namespace ");
constexpr Message MsgBlockSize = MakeMessage("  Block size          : ");
constexpr Message MsgClose = MakeMessage(")");
constexpr Message MsgNamespaces = MakeMessage("  Namespaces          : ");
constexpr Message MsgOf = MakeMessage(" of ");
constexpr Message MsgNvmeVersion = MakeMessage("  NVMe version        : ");
constexpr Message MsgControllerId = MakeMessage("  Controller ID       : ");
constexpr Message MsgIeeeOui = MakeMessage("  IEEE OUI            : ");
constexpr Message MsgPciVendor = MakeMessage("  PCI vendor          : ");
constexpr Message MsgSubsystem = MakeMessage("subsystem ");
constexpr Message MsgMaxTransfer = MakeMessage("  Maximum transfer    : ");
constexpr Message MsgNoLimit = MakeMessage("no limit");
constexpr Message MsgAdminCommands = MakeMessage("  Admin commands      : ");
constexpr Message MsgNvmCommands = MakeMessage("  NVM commands        : ");
constexpr Message MsgAdminCommandNames[11] = {
    MakeMessage("security"), MakeMessage("format"), MakeMessage("firmware download"),
    MakeMessage("namespace management"), MakeMessage("self-test"), MakeMessage("directives"),
    MakeMessage("NVMe-MI"), MakeMessage("virtualization"), MakeMessage("doorbell buffer"),
    MakeMessage("LBA status"), MakeMessage("sanitize")};
constexpr Message MsgNvmCommandNames[9] = {
    MakeMessage("compare"), MakeMessage("write uncorrectable"), MakeMessage("dataset management"),
    MakeMessage("write zeroes"), MakeMessage("saved features"), MakeMessage("reservations"),
    MakeMessage("timestamp"), MakeMessage("verify"), MakeMessage("copy")};
constexpr Message MsgWriteCache = MakeMessage("  Write cache         : ");
constexpr Message MsgVolatile = MakeMessage("volatile");
constexpr Message MsgTemperatureLimits = MakeMessage("  Temperature limits  : ");
constexpr Message MsgWarningAt = MakeMessage("warning ");
constexpr Message MsgCriticalAt = MakeMessage("critical ");
constexpr Message MsgTotalCapacity = MakeMessage("  Total capacity      : ");
constexpr Message MsgUnallocated = MakeMessage("  Unallocated         : ");
constexpr Message MsgLbaFormats = MakeMessage("  LBA formats         : ");
constexpr Message MsgInUse = MakeMessage(" (in use)");
constexpr Message MsgPerformance[4] = {MakeMessage(" best"), MakeMessage(" better"),
                                       MakeMessage(" good"), MakeMessage(" degraded")};
constexpr Message MsgNone = MakeMessage("none");
constexpr Message MsgNoneOfThem = MakeMessage("none");
constexpr Message MsgCriticalWarning = MakeMessage("  Critical warning    : ");
constexpr Message MsgWarningNames[6] = {
    MakeMessage("spare below threshold"), MakeMessage("temperature"),
    MakeMessage("reliability degraded"), MakeMessage("read-only"),
    MakeMessage("volatile memory backup failed"),
    MakeMessage("persistent memory region read-only or unreliable")};
constexpr Message MsgUnknownWarningBit = MakeMessage("unknown warning bit ");
constexpr Message MsgNvmeFailing = MakeMessage("FAILING: a critical warning is set");
constexpr Message MsgHealthLogListHeader = MakeMessage("SMART / health log : ");
constexpr Message MsgTemperature = MakeMessage("  Temperature         : ");
constexpr Message MsgAvailableSpare = MakeMessage("  Available spare     : ");
constexpr Message MsgThreshold = MakeMessage("threshold ");
constexpr Message MsgPercent = MakeMessage(" %");
constexpr Message MsgPercentageUsed = MakeMessage("  Percentage used     : ");
constexpr Message MsgDataRead = MakeMessage("  Data read           : ");
constexpr Message MsgDataWritten = MakeMessage("  Data written        : ");
constexpr Message MsgDataUnits = MakeMessage(" x 512000 bytes)");
constexpr Message MsgHostReads = MakeMessage("  Host read commands  : ");
constexpr Message MsgHostWrites = MakeMessage("  Host write commands : ");
constexpr Message MsgBusyTime = MakeMessage("  Controller busy     : ");
constexpr Message MsgWarningTempTime = MakeMessage("  Warning temp. time  : ");
constexpr Message MsgCriticalTempTime = MakeMessage("  Critical temp. time : ");
constexpr Message MsgMinutes = MakeMessage(" min");
constexpr Message MsgSensor = MakeMessage("  Temp. sensor ");
constexpr Message MsgSensorColon = MakeMessage("      : ");
constexpr Message MsgThermal = MakeMessage("  Thermal mgmt ");
constexpr Message MsgTransitions = MakeMessage(" transitions, ");
constexpr Message MsgSeconds = MakeMessage(" s");
constexpr Message MsgPowerCycles = MakeMessage("  Power cycles        : ");
constexpr Message MsgPowerOnHours = MakeMessage("  Power-on hours      : ");
constexpr Message MsgUnsafeShutdowns = MakeMessage("  Unsafe shutdowns    : ");
constexpr Message MsgMediaErrors = MakeMessage("  Media errors        : ");
constexpr Message MsgErrorLogEntries = MakeMessage("  Error log entries   : ");
constexpr Message MsgBlocks = MakeMessage(" blocks");
constexpr Message MsgFormatNumber = MakeMessage("format ");
constexpr Message MsgFormatBeyond = MakeMessage(" in use, beyond the ");
constexpr Message MsgFormatsDescribed = MakeMessage(" described");
constexpr Message MsgBlockSizeOutside = MakeMessage(" bytes, not 512 bytes to 64 KiB");
constexpr Message MsgPowerOfTwo = MakeMessage("2^");
constexpr Message MsgPlus = MakeMessage("+");
constexpr Message MsgMoreThan = MakeMessage("more than ");

// The overview table (/A, /B).
constexpr Message MsgTableHeadDisk = MakeMessage("Disk");
constexpr Message MsgTableHeadWhere = MakeMessage("Where");
constexpr Message MsgTableHeadKind = MakeMessage("Kind");
constexpr Message MsgTableHeadModel = MakeMessage("Model");
constexpr Message MsgTableHeadCapacity = MakeMessage("Capacity");
constexpr Message MsgTableHeadLink = MakeMessage("Link");
constexpr Message MsgTableHeadBios = MakeMessage("BIOS");
constexpr Message MsgTableHeadSmart = MakeMessage("SMART");
constexpr Message MsgTableIde = MakeMessage("IDE ");
constexpr Message MsgTableMaster = MakeMessage("master");
constexpr Message MsgTableSlave = MakeMessage("slave");
constexpr Message MsgTableSata = MakeMessage("SATA ");
constexpr Message MsgTableNvme = MakeMessage("NVMe ");
constexpr Message MsgTableBios = MakeMessage("BIOS ");
constexpr Message MsgTableDisk = MakeMessage("disk");
constexpr Message MsgTableNvmeKind = MakeMessage("NVMe");
constexpr Message MsgTableCd = MakeMessage("CD");
constexpr Message MsgTableTape = MakeMessage("tape");
constexpr Message MsgTableOptical = MakeMessage("MO");
constexpr Message MsgTableUnknownKind = MakeMessage("?");
constexpr Message MsgTablePio = MakeMessage("PIO ");
constexpr Message MsgTableMwdma = MakeMessage("MWDMA ");
constexpr Message MsgTableUdma = MakeMessage("UDMA ");
constexpr Message MsgTableSataLink = MakeMessage("SATA");
constexpr Message MsgTablePcie = MakeMessage("PCIe");
constexpr Message MsgTablePassed = MakeMessage("passed");
constexpr Message MsgTableFailing = MakeMessage("FAILING");
constexpr Message MsgTableNotSupported = MakeMessage("not supported");
constexpr Message MsgTableDisabled = MakeMessage("disabled");
constexpr Message MsgTableUnknownVerdict = MakeMessage("unknown");
constexpr Message MsgCommandAborted = MakeMessage("command aborted by the drive");
constexpr Message MsgDriveErrorOpen = MakeMessage("drive error ");
constexpr Message MsgTableBeforeIdent = MakeMessage(" before identification");
constexpr Message MsgTableDuringIdent = MakeMessage(" during identification");
constexpr Message MsgTablePortBusy = MakeMessage("port busy with a command of the BIOS");
constexpr Message MsgTableNoAnswer = MakeMessage("no answer within 5 s");
constexpr Message MsgTableControllerError = MakeMessage("controller error");
constexpr Message MsgTablePci = MakeMessage("PCI ");
constexpr Message MsgLegendHides =
    MakeMessage("  *: the drive hides capacity (host protected area or configuration overlay).");
constexpr Message MsgLegendBiosGuess = MakeMessage("  ?: one of the drives of that BIOS disk's size.");
constexpr Message MsgNoDriveFound = MakeMessage("No drive found.");
constexpr Message MsgHelpSizeNvme = MakeMessage("    For an NVMe drive's identify structure, 1 to 4096.");
constexpr Message MsgTooManyDrives = MakeMessage("More drives than the table holds: the first ");
constexpr Message MsgTooManyDrivesEnd = MakeMessage(" are listed.");
constexpr Message MsgNoSuchDisk = MakeMessage("No drive is reported under the number ");
constexpr Message MsgNoSuchDiskEnd = MakeMessage(".");
constexpr Message MsgNotDiskNumber = MakeMessage(" is not a drive number.");
constexpr Message MsgDiskNeedsAllOrChannel = MakeMessage("Disk numbers above 1 need /A or /C.");
constexpr Message MsgPrimaryFloats =
    MakeMessage("No IDE controller here: /A reads the SATA and NVMe drives.");
constexpr Message MsgHelpDiskNumber =
    MakeMessage("    With /A or /C, disk may also be the number a drive is reported under.");
constexpr Message MsgHelpBrief =
    MakeMessage("  - /B (brief) scans as /A does and prints one line per drive only.");
constexpr Message MsgHelpExitCode =
    MakeMessage("    With /S the exit code is 3 when a drive's health is failing.");
constexpr Message MsgSpeedNotTimed = MakeMessage("cannot be timed on this link");
constexpr Message MsgNominalOpen = MakeMessage(" (nominal ");
constexpr Message MsgNominalSolidState = MakeMessage(" (solid state");

// The kinds of disk controller named on the controller line (/A).
constexpr Message MsgKindScsi = MakeMessage("SCSI");
constexpr Message MsgKindIde = MakeMessage("IDE");
constexpr Message MsgKindFloppy = MakeMessage("floppy");
constexpr Message MsgKindRaid = MakeMessage("RAID");
constexpr Message MsgKindAta = MakeMessage("ATA");
constexpr Message MsgKindSataAhci = MakeMessage("SATA AHCI");
constexpr Message MsgKindSata = MakeMessage("SATA");
constexpr Message MsgKindSas = MakeMessage("SAS");
constexpr Message MsgKindNvme = MakeMessage("NVMe");
constexpr Message MsgOtherPortsSkipped = MakeMessage("  The other ports are not read: three gave no answer.");

// Drives read through the firmware's pass-through protocols (UEFI).
constexpr Message MsgThroughFirmware = MakeMessage("through the firmware");
constexpr Message MsgMasterThroughFirmware = MakeMessage("master through the firmware");
constexpr Message MsgSlaveThroughFirmware = MakeMessage("slave through the firmware");
constexpr Message MsgMultiplierPort = MakeMessage(", port-multiplier port ");
constexpr Message MsgFirmwareRefused = MakeMessage("firmware refused the command (EFI status ");
constexpr Message MsgFirmwareShortData = MakeMessage(" bytes of ");
constexpr Message MsgFirmwareBytes = MakeMessage(" bytes");
constexpr Message MsgFirmwareAtaStatus = MakeMessage(", ATA status ");
constexpr Message MsgFirmwareAtaError = MakeMessage(", error ");
constexpr Message MsgFirmwareNvmeType = MakeMessage(", status code type ");
constexpr Message MsgFirmwareNvmeCode = MakeMessage(", status code ");
constexpr Message MsgTableFirmwareRefused = MakeMessage("refused by the firmware");
constexpr Message MsgEfiInvalidParameter = MakeMessage("invalid parameter");
constexpr Message MsgEfiUnsupported = MakeMessage("unsupported");
constexpr Message MsgEfiBadBufferSize = MakeMessage("bad buffer size");
constexpr Message MsgEfiNotReady = MakeMessage("not ready");
constexpr Message MsgEfiDeviceError = MakeMessage("device error");
constexpr Message MsgEfiOutOfResources = MakeMessage("out of resources");
constexpr Message MsgEfiNoMedia = MakeMessage("no media");
constexpr Message MsgEfiNotFound = MakeMessage("not found");
constexpr Message MsgEfiTimeout = MakeMessage("timeout");
constexpr Message MsgEfiAborted = MakeMessage("aborted");
constexpr Message MsgHelpRaw =
    MakeMessage("  - /R (raw) reads every drive directly, never through the firmware.");
