// English catalogue: plain ASCII.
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
    MakeMessage("Syntax: DRVSCOPE [/Ddisk] [/L[size]] [/I] [/X] [/Cchannel]");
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
constexpr Message MsgCannotMeasure = MakeMessage("Couldn't measure.         ");
constexpr Message MsgMeasuredSpeed = MakeMessage("  Measured speed      : ");
constexpr Message MsgRpmOver = MakeMessage(" rpm over ");
constexpr Message MsgRevolutions = MakeMessage(" revolutions");
constexpr Message MsgMeasureFailed = MakeMessage("Couldn't measure.");
constexpr Message MsgHexSuffix = MakeMessage("h");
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
