// Every text the program prints. One catalogue per language, chosen at build
// time (catalogue_en.cpp or catalogue_fr.cpp); the bytes are code page 437.
// No message carries a line end: callers end their lines.
#pragma once
#include "common/text.h"
#include "common/build_variant.h"

extern const Message MsgTitle;
extern const Message MsgSetupNote;
#if defined(DRVSCOPE_FRENCH) && DRVSCOPE_FRENCH
extern const Message MsgSetupNote2;
#endif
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
// Texts shared by both languages.
extern const Message MsgHexSuffix;   // "h" after a hexadecimal byte
// Shown by the real-mode start-up code on a processor older than the 80386.
extern const Message MsgNeeds386;
