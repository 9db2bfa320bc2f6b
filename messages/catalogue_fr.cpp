// French catalogue, in code page 437: e-acute 0x82, a-grave 0x85,
// e-circumflex 0x88, e-grave 0x8A, o-circumflex 0x93, degree sign 0xF8.
// Every hexadecimal escape closes its literal, so that a following letter
// A-F cannot be taken as part of the escape.
#include "messages/catalogue.h"

constexpr Message MsgTitle = MakeMessage(
    "DRVSCOPE : Identificateur de type de disque dur"
    "              "
    "(The authors 2026)");
static_assert(MsgTitle.length == 79, "the title fills an 80-column line but one");

constexpr Message MsgSetupNote = MakeMessage(
    "  NB : Les disques durs n'ont pas besoin d'avoir \x82" "t\x82" " d\x82" "clar\x82"
    "s dans le setup");
constexpr Message MsgSetupNote2 = MakeMessage("       pour pouvoir \x88" "tre identifi\x82" "s.");
constexpr const Message* kBannerLines[] = {&MsgTitle, &MsgSetupNote, &MsgSetupNote2};
constexpr MessageLines MsgBanner = {kBannerLines, sizeof kBannerLines / sizeof kBannerLines[0]};
constexpr Message MsgSyntax =
    MakeMessage("Syntaxe param\x82" "tr\x82" "e : DRVSCOPE [/Ddisque] [/L[nombre]] [/I] [/X] [/Ccanal]");
constexpr Message MsgHelpDisk = MakeMessage(
    "  - disque, qui vaut soit 0 soit 1, est le num\x82" "ro du disque \x85" " tester.");
constexpr Message MsgHelpList = MakeMessage(
    "  - /L indique d'afficher \x85" " l'\x82" "cran les codes hexad\x82"
    "cimaux d'identification.");
constexpr Message MsgHelpSize = MakeMessage(
    "    [nombre] indique le nombre de codes \x85" " afficher (1 \x85" " 512), 128 par d\x82"
    "faut.");
constexpr Message MsgHelpInvert =
    MakeMessage("  - /I demande de ne pas inverser les octets de texte.");
constexpr Message MsgHelpExtended = MakeMessage(
    "  - /X \x82" "tend l'identification et identifie aussi les lecteurs CD/DVD (ATAPI).");
constexpr Message MsgHelpChannel = MakeMessage(
    "  - canal, qui vaut 0, 1 ou 2 (les deux), est le canal IDE \x85" " explorer.");
constexpr Message MsgPhysicalDisk = MakeMessage("Disque physique ");
constexpr Message MsgColon = MakeMessage(" : ");
constexpr Message MsgError = MakeMessage("Erreur n\xF8");
constexpr Message MsgBeforeIdent = MakeMessage(" avant l'identification.");
constexpr Message MsgDuringIdent = MakeMessage(" pendant l'identification.");
constexpr Message MsgListHeader = MakeMessage("L'identification a donn\x82" " les codes suivants : ");
constexpr Message MsgListSep = MakeMessage(":  ");
constexpr Message MsgListGap = MakeMessage("   ");
constexpr Message MsgNotFound = MakeMessage("absent");
constexpr Message MsgIdentDone = MakeMessage("Identification termin\x82" "e.");
constexpr Message MsgGeometry = MakeMessage("  Dimensions physiques  : ");
constexpr Message MsgCylinders = MakeMessage(" cylindres, ");
constexpr Message MsgHeads = MakeMessage(" t\x88" "tes, ");
constexpr Message MsgSectors = MakeMessage(" secteurs.");
constexpr Message MsgUnformatted = MakeMessage("  Capacit\x82" " non format\x82" "e : ");
constexpr Message MsgBytesOpen = MakeMessage(" octets (");
constexpr Message MsgMegabytes = MakeMessage(" Mo), ");
constexpr Message MsgBytesPerSector = MakeMessage(" octets par secteur");
constexpr Message MsgFormatted = MakeMessage("  Capacit\x82" " format\x82" "e     : ");
constexpr Message MsgCache = MakeMessage("  M\x82" "moire cache         : ");
constexpr Message MsgKilobytes = MakeMessage(" Ko");
constexpr Message MsgSerial = MakeMessage("  Num\x82" "ro de s\x82" "rie       : ");
constexpr Message MsgReference = MakeMessage("  R\x82" "f\x82" "rence             : ");
constexpr Message MsgModel = MakeMessage("  Mod\x8A" "le                : ");
constexpr Message MsgMiscMedia = MakeMessage("  Codes divers          : M\x82" "dia = ");
constexpr Message MsgTolerance = MakeMessage("h,  Tol\x82" "rance = ");
constexpr Message MsgSpeed = MakeMessage("  Vitesse de rotation   : ");
constexpr Message MsgEvaluating = MakeMessage("\x82" "valuation en cours ...");
constexpr Message MsgRpmWithin = MakeMessage(" tr/mn, \x85" " ");
constexpr Message MsgPercentEnd = MakeMessage("% pr\x8A" "s.       ");
constexpr Message MsgCannotMeasure =
    MakeMessage("Mesure impossible.Contr\x93" "leur certainement Local Bus.");
constexpr Message MsgMeasuredSpeed = MakeMessage("  Vitesse mesur\x82" "e       : ");
constexpr Message MsgRpmOver = MakeMessage(" tr/mn sur ");
constexpr Message MsgRevolutions = MakeMessage(" tours");
constexpr Message MsgMeasureFailed = MakeMessage("Mesure impossible.");
constexpr Message MsgHexSuffix = MakeMessage("h");
constexpr Message MsgNeeds386 =
    MakeMessage("DRVSCOPE n\x82" "cessite un processeur 80386 ou sup\x82" "rieur.");

// The extended identification (/X).
constexpr Message MsgDeviceType = MakeMessage("  Type de p\x82" "riph\x82" "rique  : ");
constexpr Message MsgLba28Sectors = MakeMessage("  Secteurs LBA28        : ");
constexpr Message MsgLba48Sectors = MakeMessage("  Secteurs LBA48        : ");
constexpr Message MsgCapacity = MakeMessage("  Capacit\x82" "              : ");
constexpr Message MsgSectorSize = MakeMessage("  Taille de secteur     : ");
constexpr Message MsgCurrentGeometry = MakeMessage("  G\x82" "om\x82" "trie courante    : ");
constexpr Message MsgBuffer = MakeMessage("  Tampon                : ");
constexpr Message MsgAtaVersions = MakeMessage("  Versions ATA          : ");
constexpr Message MsgPioModes = MakeMessage("  Modes PIO             : ");
constexpr Message MsgMultiwordDma = MakeMessage("  DMA multimot          : ");
constexpr Message MsgUltraDma = MakeMessage("  Ultra DMA             : ");
constexpr Message MsgFeatures = MakeMessage("  Fonctions             : ");
constexpr Message MsgSecurity = MakeMessage("  S\x82" "curit\x82" "              : ");
constexpr Message MsgNominalSpeed = MakeMessage("  Vitesse nominale      : ");
constexpr Message MsgWorldWideName = MakeMessage("  Nom mondial (WWN)     : ");
constexpr Message MsgChecksum = MakeMessage("  Somme de contr\x93" "le     : ");
constexpr Message MsgHardDisk = MakeMessage("disque dur");
constexpr Message MsgRemovableDisk = MakeMessage("disque amovible");
constexpr Message MsgCompactFlash = MakeMessage("carte CompactFlash");
constexpr Message MsgNonAtaOpen = MakeMessage("p\x82" "riph\x82" "rique non ATA (mot 0 = ");
constexpr Message MsgNonAtaClose = MakeMessage("h)");
constexpr Message MsgMegabytesClose = MakeMessage(" Mo)");
constexpr Message MsgBytesLogical = MakeMessage(" octets logiques");
constexpr Message MsgBytesPhysical = MakeMessage(" octets physiques");
constexpr Message MsgModeActiveOpen = MakeMessage("mode ");
constexpr Message MsgModeActiveClose = MakeMessage(" actif");
constexpr Message MsgNoMode = MakeMessage("aucun");
constexpr Message MsgFeatureSmart = MakeMessage("SMART");
constexpr Message MsgFeatureSecurity = MakeMessage("s\x82" "curit\x82");
constexpr Message MsgFeaturePowerManagement = MakeMessage("gestion d'\x82" "nergie");
constexpr Message MsgFeatureWriteCache = MakeMessage("cache d'\x82" "criture");
constexpr Message MsgFeatureLookAhead = MakeMessage("lecture anticip\x82" "e");
constexpr Message MsgFeatureHostProtectedArea = MakeMessage("zone prot\x82" "g\x82" "e (HPA)");
constexpr Message MsgFeatureApm = MakeMessage("APM");
constexpr Message MsgFeatureAam = MakeMessage("AAM");
constexpr Message MsgFeatureLba48 = MakeMessage("adressage 48 bits");
constexpr Message MsgFeatureTrim = MakeMessage("TRIM");
constexpr Message MsgFeatureOn = MakeMessage(" en service");
constexpr Message MsgFeatureOff = MakeMessage(" hors service");
constexpr Message MsgSecurityEnabled = MakeMessage("activ\x82" "e");
constexpr Message MsgSecurityNotEnabled = MakeMessage("non activ\x82" "e");
constexpr Message MsgSecurityLocked = MakeMessage("verrouill\x82" "e");
constexpr Message MsgSecurityNotLocked = MakeMessage("non verrouill\x82" "e");
constexpr Message MsgSecurityFrozen = MakeMessage("gel\x82" "e");
constexpr Message MsgSecurityNotFrozen = MakeMessage("non gel\x82" "e");
constexpr Message MsgRpm = MakeMessage(" tr/mn");
constexpr Message MsgSolidState = MakeMessage("sans rotation (disque \x82" "lectronique)");
constexpr Message MsgChecksumCorrect = MakeMessage("correcte");
constexpr Message MsgChecksumWrong = MakeMessage("fausse");
constexpr Message MsgChecksumAbsent = MakeMessage("absente");

// The ATAPI block of a packet device (/X).
constexpr Message MsgPacketIdentDone =
    MakeMessage("P\x82" "riph\x82" "rique ATAPI, identification termin\x82" "e.");
constexpr Message MsgPacketSize = MakeMessage("  Taille des paquets    : ");
constexpr Message MsgCdDvdDrive = MakeMessage("lecteur CD/DVD");
constexpr Message MsgDirectAccessDevice = MakeMessage("p\x82" "riph\x82" "rique \x85" " acc\x8A" "s direct");
constexpr Message MsgTapeDrive = MakeMessage("lecteur de bande");
constexpr Message MsgOpticalDisk = MakeMessage("disque optique");
constexpr Message MsgPacketTypeOpen = MakeMessage("type ");
constexpr Message MsgRemovable = MakeMessage("amovible");
constexpr Message MsgPacketBytes = MakeMessage(" octets");
