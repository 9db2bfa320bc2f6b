// English catalogue: plain ASCII.
#include "messages/catalogue.h"

constexpr Message MsgTitle = MakeMessage(
    "DRVSCOPE : IDE hard disk identificator"
    "                       "
    "(The authors 2026)");
static_assert(MsgTitle.length == 79, "the title fills an 80-column line but one");

constexpr Message MsgSetupNote =
    MakeMessage("  NB : Hard disks don't have to be declared in setup to be identified.");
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
    MakeMessage("  - /X adds the extended identification (capacity, modes, features).");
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
constexpr Message MsgHexSuffix = MakeMessage("h");
constexpr Message MsgNeeds386 = MakeMessage("DRVSCOPE needs an 80386 processor or later.");
