// Every text the program prints. One catalogue per language, chosen at build
// time (catalogue_en.cpp or catalogue_fr.cpp); the bytes are code page 437.
// No message carries a line end: callers end their lines.
#pragma once
#include "common/build_variant.h"
#include "common/text.h"

extern const Message MsgTitle;
extern const Message MsgSetupNote;
extern const Message MsgSetupNote2;  // the French catalogue's alone: its note takes two lines

// Lines written one under the other, as many as the language needs.
struct MessageLines {
  const Message* const* lines;
  uint8_t count;
};
// The banner the program starts with: the title and the setup note.
extern const MessageLines MsgBanner;
extern const Message MsgSyntax;
extern const Message MsgSyntax2;  // the French catalogue's alone: its syntax takes two lines
// The syntax of the command line, as many lines as the language needs.
extern const MessageLines MsgSyntaxLines;
extern const Message MsgHelpDisk;
extern const Message MsgHelpList;
extern const Message MsgHelpSize;
extern const Message MsgHelpInvert;
extern const Message MsgHelpExtended;
extern const Message MsgHelpChannel;
extern const Message MsgHelpSmart;
extern const Message MsgHelpAll;
extern const Message MsgPhysicalDisk;
extern const Message MsgColon;
extern const Message MsgError;
extern const Message MsgBeforeIdent;
extern const Message MsgDuringIdent;
extern const Message MsgListHeader;
extern const Message MsgListSep;
extern const Message MsgListGap;
extern const Message MsgNotFound;
extern const Message MsgIdentDone;
extern const Message MsgGeometry;
extern const Message MsgCylinders;
extern const Message MsgHeads;
extern const Message MsgSectors;
extern const Message MsgUnformatted;
extern const Message MsgBytesOpen;
extern const Message MsgMegabytes;
extern const Message MsgBytesPerSector;
extern const Message MsgFormatted;
extern const Message MsgCache;
extern const Message MsgKilobytes;
extern const Message MsgSerial;
extern const Message MsgReference;
extern const Message MsgModel;
extern const Message MsgMiscMedia;
extern const Message MsgTolerance;
extern const Message MsgSpeed;
extern const Message MsgEvaluating;
extern const Message MsgRpmWithin;
extern const Message MsgPercentEnd;
extern const Message MsgSpeedNotMeasured;  // over the progress text, blanks and all
// The extended identification (/X): labels, then values.
extern const Message MsgDeviceType;
extern const Message MsgLba28Sectors;
extern const Message MsgLba48Sectors;
extern const Message MsgCapacity;
extern const Message MsgSectorSize;
extern const Message MsgCurrentGeometry;
extern const Message MsgBuffer;
extern const Message MsgAtaVersions;
extern const Message MsgPioModes;
extern const Message MsgMultiwordDma;
extern const Message MsgUltraDma;
extern const Message MsgFeatures;
extern const Message MsgSecurity;
extern const Message MsgNominalSpeed;
extern const Message MsgWorldWideName;
extern const Message MsgChecksum;
extern const Message MsgHardDisk;
extern const Message MsgRemovableDisk;
extern const Message MsgCompactFlash;
extern const Message MsgNonAtaOpen;
extern const Message MsgNonAtaClose;
extern const Message MsgMegabytesClose;
extern const Message MsgBytesLogical;
extern const Message MsgBytesPhysical;
extern const Message MsgModeActiveOpen;
extern const Message MsgModeActiveClose;
extern const Message MsgNoMode;
extern const Message MsgFeatureSmart;
extern const Message MsgFeatureSecurity;
extern const Message MsgFeaturePowerManagement;
extern const Message MsgFeatureWriteCache;
extern const Message MsgFeatureLookAhead;
extern const Message MsgFeatureHostProtectedArea;
extern const Message MsgFeatureApm;
extern const Message MsgFeatureAam;
extern const Message MsgFeatureLba48;
extern const Message MsgFeatureTrim;
extern const Message MsgFeatureOn;
extern const Message MsgFeatureOff;
extern const Message MsgSecurityEnabled;
extern const Message MsgSecurityNotEnabled;
extern const Message MsgSecurityLocked;
extern const Message MsgSecurityNotLocked;
extern const Message MsgSecurityFrozen;
extern const Message MsgSecurityNotFrozen;
extern const Message MsgRpm;
extern const Message MsgSolidState;
extern const Message MsgChecksumCorrect;
extern const Message MsgChecksumWrong;
extern const Message MsgChecksumAbsent;
// The ATAPI block of a packet device (/X).
extern const Message MsgPacketIdentDone;
extern const Message MsgPacketSize;
extern const Message MsgCdDvdDrive;
extern const Message MsgDirectAccessDevice;
extern const Message MsgTapeDrive;
extern const Message MsgOpticalDisk;
extern const Message MsgPacketTypeOpen;  // "type " before the type's two hexadecimal digits
extern const Message MsgRemovable;
extern const Message MsgPacketBytes;
// The speed timed from index edge to index edge, with /X.
extern const Message MsgMeasuredSpeed;
extern const Message MsgRpmOver;
extern const Message MsgRevolutions;
extern const Message MsgEdgeSpeedNotMeasured;  // ends the measured-speed line
// SMART (/S): labels, the health verdicts, the self-test results, the
// checksum line, the attribute table and the listing headers.
extern const Message MsgSmartHealth;
extern const Message MsgSmartAttributes;
extern const Message MsgSmartChecksum;
extern const Message MsgSmartPassed;
extern const Message MsgSmartFailing;
extern const Message MsgSmartNotSupported;
extern const Message MsgSmartDisabled;
extern const Message MsgSmartUnknownAnswer;
extern const Message MsgSmartLastSelfTest;
// The last self-test's result by the status byte's high nibble, 0 to 8:
// completed, aborted, interrupted, fatal error, failed (element unknown,
// electrical, servo, read, handling damage).
extern const Message MsgSelfTestResults[9];
extern const Message MsgSelfTestInProgress;
extern const Message MsgSelfTestPercentLeft;
extern const Message MsgSelfTestStatusOpen;
extern const Message MsgSmartChecksumData;
extern const Message MsgSmartChecksumThresholds;
extern const Message MsgSmartChecksumBoth;
extern const Message MsgSmartTableHeader;
extern const Message MsgUnknownAttribute;
extern const Message MsgCelsius;
extern const Message MsgRawAverage;
extern const Message MsgPreFailure;
extern const Message MsgLifeSpan;
extern const Message MsgSmartTypeLegend;
// The capacity a drive hides (/X).
extern const Message MsgNativeMaximum;
extern const Message MsgOverlayMaximum;
extern const Message MsgOverlayHides;
extern const Message MsgSectorsUnit;
extern const Message MsgHiddenOpen;
extern const Message MsgOverlayUnchecked;
extern const Message MsgOverlayBeyond48;
extern const Message MsgOverlayNothing;
extern const Message MsgUltraDmaMode;
extern const Message MsgMultiwordDmaMode;
// The drive's logs under /S.
extern const Message MsgSmartErrorLog;
extern const Message MsgSmartSelfTestLog;
extern const Message MsgLogNotAvailable;
extern const Message MsgErrorsLogged;
extern const Message MsgSelfTestsLogged;
extern const Message MsgChecksumErrorLog;
extern const Message MsgChecksumSelfTestLog;
extern const Message MsgLogIndent;
extern const Message MsgLogAt;
extern const Message MsgLogHours;
extern const Message MsgLogColon;
extern const Message MsgAtaCommand;
extern const Message MsgAtaFeatures;
extern const Message MsgAtaError;
extern const Message MsgNoSelfTestRun;
extern const Message MsgLogComma;
extern const Message MsgLogLbaOnly;
// The self-test's kind by its number (LBA low when it was started), 0-4:
// offline, short, extended, conveyance, selective.
inline constexpr uint8_t kSelfTestKinds = 5;
extern const Message MsgSelfTestKinds[kSelfTestKinds];
extern const Message MsgFailingNow;
extern const Message MsgFailedBefore;
extern const Message MsgSmartDataListHeader;
extern const Message MsgSmartThresholdsListHeader;
// The common SMART attributes by ID, ascending, packed as
// messages/attribute_names.h describes; an ID not in the table is shown as
// MsgUnknownAttribute.
extern const uint8_t* const MsgAttributeNames;
// Every IDE channel and disk controller of the PC (/A).
extern const Message MsgChannelHeader;     // "IDE channel " before its ports
extern const Message MsgPciOpen;           // " (PCI " before the function's address
extern const Message MsgCompatibilityMode; // ", compatibility mode)"
extern const Message MsgNativeMode;        // ", native mode)"
extern const Message MsgNoController;      // "no controller", after MsgCommaBlank
extern const Message MsgNotUsable;         // "not usable", after MsgCommaBlank
// "not usable: " and why, for a native channel whose BARs would put its
// registers on other ports: by the reasons of hw/channel.h
// (ChannelRefusal), from the first after kRefusedNone.
extern const Message MsgChannelRefused[8];
extern const Message MsgControllerPci;     // "Controller PCI " before a function not read
extern const Message MsgClassOpen;         // ", class " before its class codes
extern const Message MsgNotRead;           // ": not read"
extern const Message MsgPortsImplemented;  // " ports, " after the implemented ports
extern const Message MsgPortsInUse;      // " in use" after the ports with a device
extern const Message MsgPortsInUseOne;   // the same after one port
extern const Message MsgPortsColon;        // ": " before the ports of an AHCI controller
extern const Message MsgSataPort;        // "SATA port " before the port number
extern const Message MsgSataPci;         // " (PCI " before the controller's address
extern const Message MsgSataAhci;        // ", AHCI " before the version
extern const Message MsgSataLink;        // "), " before the link rate
extern const Message MsgLink15;
extern const Message MsgLink30;
extern const Message MsgLink60;
extern const Message MsgLinkUnknown;
extern const Message MsgAhciNoMemoryBar;
extern const Message MsgAhciMemoryOff;
extern const Message MsgAhciNotAhci;
extern const Message MsgAhciVirtual8086;
extern const Message MsgAhciA20;
extern const Message MsgPortMultiplier;
extern const Message MsgEnclosureBridge;
extern const Message MsgUnknownDevice;
extern const Message MsgPortInUseByBios;
extern const Message MsgPortBusy;
extern const Message MsgNoAnswer;
extern const Message MsgControllerError;
// The overview table (/A, /B), the choice of a drive by its number and
// the help of /B and of the exit code.
extern const Message MsgTableHeadDisk;
extern const Message MsgTableHeadWhere;
extern const Message MsgTableHeadKind;
extern const Message MsgTableHeadModel;
extern const Message MsgTableHeadCapacity;
extern const Message MsgTableHeadLink;
extern const Message MsgTableHeadBios;
extern const Message MsgTableHeadSmart;
extern const Message MsgTableIde;
extern const Message MsgTableMaster;
extern const Message MsgTableSlave;
extern const Message MsgTableSata;
extern const Message MsgTableNvme;
extern const Message MsgTableBios;
extern const Message MsgTableDisk;
extern const Message MsgTableNvmeKind;
extern const Message MsgTableCd;
extern const Message MsgTableTape;
extern const Message MsgTableOptical;
extern const Message MsgTableUnknownKind;
extern const Message MsgTablePio;
extern const Message MsgTableMwdma;
extern const Message MsgTableUdma;
extern const Message MsgTableSataLink;
extern const Message MsgTablePcie;
extern const Message MsgTablePassed;
extern const Message MsgTableFailing;
extern const Message MsgTableNotSupported;
extern const Message MsgTableDisabled;
extern const Message MsgTableUnknownVerdict;
extern const Message MsgCommandAborted;
extern const Message MsgDriveErrorOpen;
extern const Message MsgTableBeforeIdent;
extern const Message MsgTableDuringIdent;
extern const Message MsgTablePortBusy;
extern const Message MsgTableNoAnswer;
extern const Message MsgTableControllerError;
// The overview's legend lines, and its one line when no drive was found.
extern const Message MsgTablePci;  // "PCI " before a controller's address
extern const Message MsgLegendHides;
extern const Message MsgLegendBiosGuess;
extern const Message MsgNoDriveFound;
// After the listing size's help line: the range for an NVMe structure.
extern const Message MsgHelpSizeNvme;
extern const Message MsgTooManyDrives;
extern const Message MsgTooManyDrivesEnd;
extern const Message MsgNoSuchDisk;
extern const Message MsgNoSuchDiskEnd;
extern const Message MsgHelpDiskNumber;
// After /D and what it was given, when that is not a number.
extern const Message MsgNotDiskNumber;
// A plain run's /D2 to /D127.
extern const Message MsgDiskNeedsAllOrChannel;
// After a plain run on a primary channel whose bus floats.
extern const Message MsgPrimaryFloats;
extern const Message MsgHelpBrief;
extern const Message MsgHelpExitCode;
// The speed line of a drive without index pulses (SATA, NVMe).
extern const Message MsgSpeedNotTimed;
extern const Message MsgNominalOpen;        // " (nominal " before the rpm
extern const Message MsgNominalSolidState;  // " (solid state"; the caller closes it
// The kinds of disk controller named on the controller line (/A), in
// place of its class codes.
extern const Message MsgKindScsi;
extern const Message MsgKindIde;
extern const Message MsgKindFloppy;
extern const Message MsgKindRaid;
extern const Message MsgKindAta;
extern const Message MsgKindSataAhci;
extern const Message MsgKindSata;
extern const Message MsgKindSas;
extern const Message MsgKindNvme;
// The line that stands for the ports of a controller not tried after
// three of them gave no answer.
extern const Message MsgOtherPortsSkipped;
// Texts shared by both languages.
extern const Message MsgHexSuffix;   // "h" after a hexadecimal byte
extern const Message MsgCommaBlank;  // ", " before a channel's state
// Shown by the real-mode start-up code on a processor older than the 80386.
extern const Message MsgNeeds386;
// NVMe controllers and their namespaces (/A).
extern const Message MsgNvmeKind;
extern const Message MsgPcieOpen;
extern const Message MsgGtPerSecond;
extern const Message MsgDecimalSep;
extern const Message MsgNamespaceOne;
extern const Message MsgNamespaceMany;
extern const Message MsgNvmeNoMemoryBar;
extern const Message MsgNvmeMessageSignalled;
extern const Message MsgNvmeNotStarted;
extern const Message MsgNvmeFatal;
extern const Message MsgNvmeShutDown;
extern const Message MsgNvmeNoNvmSet;
extern const Message MsgNvmeQueueLayout;
extern const Message MsgNvmeCircleTooLong;
extern const Message MsgNvmeQueueUnclear;
extern const Message MsgNvmeEventPending;
extern const Message MsgNvmeTimeout;
extern const Message MsgNvmeForeign;
extern const Message MsgNvmeNotBack;
extern const Message MsgStatusInvalidOpcode;
extern const Message MsgStatusInvalidField;
extern const Message MsgStatusTransferError;
extern const Message MsgStatusInternalError;
extern const Message MsgStatusAbortRequested;
extern const Message MsgStatusQueueDeleted;
extern const Message MsgStatusInvalidNamespace;
extern const Message MsgStatusInvalidLogPage;
extern const Message MsgStatusGeneric;
extern const Message MsgStatusCommandSpecific;
extern const Message MsgStatusMediaErrors;
extern const Message MsgStatusPathRelated;
extern const Message MsgStatusVendor;
extern const Message MsgStatusType;
extern const Message MsgStatusCode;
extern const Message MsgNvmeIdentifyController;
extern const Message MsgNvmeIdentifyNamespace;
extern const Message MsgNvmeIdentifyCns;
extern const Message MsgNvmeGetLogPage;
extern const Message MsgNvmeCommand;
extern const Message MsgNvmeCommandFailed;
extern const Message MsgNvmeMemoryOff;
extern const Message MsgNvmeVirtual8086;
extern const Message MsgNvmeA20;
extern const Message MsgNvmeBusMasterOff;
extern const Message MsgNvmeIdentifyFailed;
extern const Message MsgNvmeDoorbellStride;
extern const Message MsgNvmeOverTime;
extern const Message MsgNvmeHead;
extern const Message MsgNvmeIdsLookedAt;
extern const Message MsgNvmeNotReported;
extern const Message MsgNvmeIdentifyAgain;
extern const Message MsgNvmeNamespace;
extern const Message MsgBlockSize;
extern const Message MsgClose;  // ")"
extern const Message MsgNamespaces;
extern const Message MsgOf;
extern const Message MsgNvmeVersion;
extern const Message MsgControllerId;
extern const Message MsgIeeeOui;
extern const Message MsgPciVendor;
extern const Message MsgSubsystem;
extern const Message MsgMaxTransfer;
extern const Message MsgNoLimit;
extern const Message MsgAdminCommands;
extern const Message MsgNvmCommands;
extern const Message MsgAdminCommandNames[11];
extern const Message MsgNvmCommandNames[9];
extern const Message MsgWriteCache;
extern const Message MsgVolatile;
extern const Message MsgTemperatureLimits;
extern const Message MsgWarningAt;
extern const Message MsgCriticalAt;
extern const Message MsgTotalCapacity;
extern const Message MsgUnallocated;
extern const Message MsgLbaFormats;
extern const Message MsgInUse;
extern const Message MsgPerformance[4];
extern const Message MsgNone;
extern const Message MsgNoneOfThem;  // no command, no warning: French "aucune"
extern const Message MsgCriticalWarning;
extern const Message MsgWarningNames[6];
extern const Message MsgUnknownWarningBit;
extern const Message MsgNvmeFailing;
extern const Message MsgHealthLogListHeader;
extern const Message MsgTemperature;
extern const Message MsgAvailableSpare;
extern const Message MsgThreshold;
extern const Message MsgPercent;
extern const Message MsgPercentageUsed;
extern const Message MsgDataRead;
extern const Message MsgDataWritten;
extern const Message MsgDataUnits;
extern const Message MsgHostReads;
extern const Message MsgHostWrites;
extern const Message MsgBusyTime;
extern const Message MsgWarningTempTime;
extern const Message MsgCriticalTempTime;
extern const Message MsgMinutes;
extern const Message MsgSensor;
extern const Message MsgSensorColon;
extern const Message MsgThermal;
extern const Message MsgTransitions;
extern const Message MsgSeconds;
extern const Message MsgPowerCycles;
extern const Message MsgPowerOnHours;
extern const Message MsgUnsafeShutdowns;
extern const Message MsgMediaErrors;
extern const Message MsgErrorLogEntries;
extern const Message MsgMoreThan;
extern const Message MsgPlus;
extern const Message MsgBlocks;
extern const Message MsgFormatNumber;
extern const Message MsgFormatBeyond;
extern const Message MsgFormatsDescribed;
extern const Message MsgBlockSizeOutside;
extern const Message MsgPowerOfTwo;
// Drives read through the firmware's pass-through protocols (the UEFI
// programs): the words on the channel, port or namespace line, a refusal
// in words, and the help of /R.
extern const Message MsgThroughFirmware;    // "through the firmware", after MsgCommaBlank
extern const Message MsgMasterThroughFirmware;  // an IDE channel's master alone
extern const Message MsgSlaveThroughFirmware;   // its slave alone
extern const Message MsgMultiplierPort;     // ", port-multiplier port " before its number
extern const Message MsgFirmwareRefused;    // "firmware refused the command (EFI status " before the code
extern const Message MsgFirmwareShortData;  // " bytes of " between what came and what was due
extern const Message MsgFirmwareBytes;      // " bytes" after them
extern const Message MsgFirmwareAtaStatus;  // ", ATA status " before the drive's status
extern const Message MsgFirmwareAtaError;   // ", error " before its error register
extern const Message MsgFirmwareNvmeType;   // ", status code type " before the SCT
extern const Message MsgFirmwareNvmeCode;   // ", status code " before the SC
extern const Message MsgTableFirmwareRefused;
extern const Message MsgEfiInvalidParameter;
extern const Message MsgEfiUnsupported;
extern const Message MsgEfiBadBufferSize;
extern const Message MsgEfiNotReady;
extern const Message MsgEfiDeviceError;
extern const Message MsgEfiOutOfResources;
extern const Message MsgEfiNoMedia;
extern const Message MsgEfiNotFound;
extern const Message MsgEfiTimeout;
extern const Message MsgEfiAborted;
extern const Message MsgHelpRaw;
