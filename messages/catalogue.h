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
extern const Message MsgHelpDisk;
extern const Message MsgHelpList;
extern const Message MsgHelpSize;
extern const Message MsgHelpInvert;
extern const Message MsgHelpExtended;
extern const Message MsgHelpChannel;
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
extern const Message MsgCannotMeasure;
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
extern const Message MsgMeasureFailed;
// Texts shared by both languages.
extern const Message MsgHexSuffix;   // "h" after a hexadecimal byte
// Shown by the real-mode start-up code on a processor older than the 80386.
extern const Message MsgNeeds386;
