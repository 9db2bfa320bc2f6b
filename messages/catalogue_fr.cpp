// French catalogue, in code page 437: e-acute 0x82, a-grave 0x85,
// e-circumflex 0x88, e-grave 0x8A, o-circumflex 0x93, degree sign 0xF8.
// Every hexadecimal escape closes its literal, so that a following letter
// A-F cannot be taken as part of the escape.
#include "messages/attribute_names.h"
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
    MakeMessage("Syntaxe param\x82" "tr\x82" "e : DRVSCOPE [/Ddisque] [/L[nombre]] [/I] [/X] [/S]");
// The options that would run past column 79, under the first of the line above.
constexpr Message MsgSyntax2 = MakeMessage("                     [/Ccanal] [/A] [/B]");
constexpr const Message* kSyntaxLines[] = {&MsgSyntax, &MsgSyntax2};
constexpr MessageLines MsgSyntaxLines = {kSyntaxLines, sizeof kSyntaxLines / sizeof kSyntaxLines[0]};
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
constexpr Message MsgHelpAll = MakeMessage(
    "  - /A explore chaque canal IDE et chaque contr\x93" "leur de disque du PC.");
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
constexpr Message MsgSpeedNotMeasured =
    MakeMessage("Mesure impossible.Contr\x93" "leur certainement Local Bus.");
constexpr Message MsgMeasuredSpeed = MakeMessage("  Vitesse mesur\x82" "e       : ");
constexpr Message MsgRpmOver = MakeMessage(" tr/mn sur ");
constexpr Message MsgRevolutions = MakeMessage(" tours");
constexpr Message MsgEdgeSpeedNotMeasured = MakeMessage("Mesure impossible.");
constexpr Message MsgHexSuffix = MakeMessage("h");
constexpr Message MsgCommaBlank = MakeMessage(", ");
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

// SMART (/S).
constexpr Message MsgHelpSmart =
    MakeMessage("  - /S ajoute l'\x82" "tat SMART du disque et ses attributs (lecture seule).");
constexpr Message MsgSmartHealth = MakeMessage("  \x90" "tat SMART            : ");
constexpr Message MsgSmartAttributes = MakeMessage("  Attributs SMART       : ");
constexpr Message MsgSmartChecksum = MakeMessage("  Contr\x93" "le SMART        : ");
constexpr Message MsgSmartPassed = MakeMessage("bon");
constexpr Message MsgSmartFailing = MakeMessage("D\x90" "FAILLANT : un seuil est d\x82" "pass\x82");
constexpr Message MsgSmartNotSupported = MakeMessage("non support\x82");
constexpr Message MsgSmartDisabled = MakeMessage("d\x82" "sactiv\x82");
constexpr Message MsgSmartUnknownAnswer = MakeMessage("r\x82" "ponse inconnue ");
constexpr Message MsgSmartLastSelfTest = MakeMessage(", dernier autotest ");
// The result of the last self-test, by the high nibble of the self-test
// status byte, 0 to 8.
constexpr Message MsgSelfTestResults[] = {
    MakeMessage("termin\x82" " sans erreur"),
    MakeMessage("annul\x82" " par l'h\x93" "te"),
    MakeMessage("interrompu par une remise \x85" " z\x82" "ro"),
    MakeMessage("arr\x88" "t\x82" " par une erreur fatale"),
    MakeMessage("en \x82" "chec"),
    MakeMessage("en \x82" "chec : \x82" "lectronique"),
    MakeMessage("en \x82" "chec : asservissement"),
    MakeMessage("en \x82" "chec : lecture"),
    MakeMessage("en \x82" "chec : dommage par choc"),
};
constexpr Message MsgSelfTestInProgress = MakeMessage("en cours, ");
constexpr Message MsgSelfTestPercentLeft = MakeMessage(" % restant");
constexpr Message MsgSelfTestStatusOpen = MakeMessage("\x82" "tat ");
constexpr Message MsgSmartChecksumData = MakeMessage("fausse dans le secteur des donn\x82" "es");
constexpr Message MsgSmartChecksumThresholds = MakeMessage("fausse dans le secteur des seuils");
constexpr Message MsgSmartChecksumBoth = MakeMessage("fausse dans les deux secteurs");
constexpr Message MsgSmartTableHeader =
    MakeMessage("   ID  T  Attribut                    Valeur   Pire      Seuil  Brut");
constexpr Message MsgPreFailure = MakeMessage("P");
constexpr Message MsgLifeSpan = MakeMessage("U");
constexpr Message MsgSmartTypeLegend =
    MakeMessage("  T : P pr\x82" "-d\x82" "faillance, U usure");
constexpr Message MsgUnknownAttribute = MakeMessage("Attribut inconnu");
constexpr Message MsgCelsius = MakeMessage(" \xF8" "C");
constexpr Message MsgRawAverage = MakeMessage("moy. ");
constexpr Message MsgNativeMaximum = MakeMessage("  Maximum natif         : ");
constexpr Message MsgOverlayMaximum = MakeMessage("  Maximum configurable  : ");
constexpr Message MsgOverlayHides = MakeMessage("  Masqu\x82 par l'overlay  : ");
constexpr Message MsgSectorsUnit = MakeMessage(" secteurs");
constexpr Message MsgHiddenOpen = MakeMessage(" cach\x82s (");
constexpr Message MsgOverlayUnchecked = MakeMessage("non affich\x82 : somme de contr\x93le fausse");
constexpr Message MsgOverlayBeyond48 = MakeMessage("non affich\x82 : au-del\x85 des 48 bits d'une adresse");
constexpr Message MsgOverlayNothing = MakeMessage("rien");
constexpr Message MsgUltraDmaMode = MakeMessage("Ultra DMA ");
constexpr Message MsgMultiwordDmaMode = MakeMessage("DMA multimot ");
constexpr Message MsgSmartErrorLog = MakeMessage("  Erreurs SMART         : ");
constexpr Message MsgSmartSelfTestLog = MakeMessage("  Autotests SMART       : ");
constexpr Message MsgLogNotAvailable = MakeMessage("non disponible");
constexpr Message MsgErrorsLogged = MakeMessage(" enregistr\x82" "es");
constexpr Message MsgSelfTestsLogged = MakeMessage(" enregistr\x82" "s");
constexpr Message MsgChecksumErrorLog = MakeMessage("fausse dans le journal des erreurs");
constexpr Message MsgChecksumSelfTestLog = MakeMessage("fausse dans le journal des autotests");
constexpr Message MsgLogIndent = MakeMessage("    ");
constexpr Message MsgLogAt = MakeMessage("\x85 ");
constexpr Message MsgLogHours = MakeMessage(" h");
constexpr Message MsgLogColon = MakeMessage(" : ");
constexpr Message MsgAtaCommand = MakeMessage("commande ");
constexpr Message MsgAtaFeatures = MakeMessage("features ");
constexpr Message MsgAtaError = MakeMessage("erreur ");
constexpr Message MsgNoSelfTestRun = MakeMessage(", aucun autotest lanc\x82");
constexpr Message MsgLogComma = MakeMessage(", ");
constexpr Message MsgLogLbaOnly = MakeMessage("LBA ");
constexpr Message MsgSelfTestKinds[kSelfTestKinds] = {
    MakeMessage("hors ligne"), MakeMessage("court"), MakeMessage("long"), MakeMessage("transport"),
    MakeMessage("s\x82" "lectif"),
};
constexpr Message MsgFailingNow = MakeMessage("D\x90" "FAILLANT");
constexpr Message MsgFailedBefore = MakeMessage("d\x82" "faillant par le pass\x82");
constexpr Message MsgSmartDataListHeader = MakeMessage("Secteur des donn\x82" "es SMART : ");
constexpr Message MsgSmartThresholdsListHeader = MakeMessage("Secteur des seuils SMART : ");

// The common SMART attributes, by ID in ascending order.
namespace {
constexpr AttributeName kAttributeNames[] = {
    {1, MakeMessage("Erreurs de lecture brutes")},
    {2, MakeMessage("Performance de d\x82" "bit")},
    {3, MakeMessage("Temps de d\x82" "marrage")},
    {4, MakeMessage("D\x82" "marrages et arr\x88" "ts")},
    {5, MakeMessage("Secteurs r\x82" "allou\x82" "s")},
    {7, MakeMessage("Erreurs de positionnement")},
    {8, MakeMessage("Temps de positionnement")},
    {9, MakeMessage("Heures sous tension")},
    {10, MakeMessage("Reprises du d\x82" "marrage")},
    {11, MakeMessage("Reprises du recalibrage")},
    {12, MakeMessage("Mises sous tension")},
    {22, MakeMessage("Niveau d'h\x82" "lium")},
    {160, MakeMessage("Secteurs non corrigibles")},
    {164, MakeMessage("Effacements au total")},
    {168, MakeMessage("Erreurs PHY SATA")},
    {170, MakeMessage("Blocs de r\x82" "serve disponibles")},
    {171, MakeMessage("\x90" "checs de programmation")},
    {172, MakeMessage("\x90" "checs d'effacement")},
    {173, MakeMessage("Effacements moyens par bloc")},
    {174, MakeMessage("Coupures inattendues")},
    {176, MakeMessage("\x90" "checs d'effacement (puce)")},
    {177, MakeMessage("Compteur d'usure")},
    {179, MakeMessage("Blocs de r\x82" "serve utilis\x82" "s")},
    {181, MakeMessage("\x90" "checs de program. (total)")},
    {182, MakeMessage("\x90" "checs d'effacement (total)")},
    {183, MakeMessage("Baisses de d\x82" "bit d'interface")},
    {184, MakeMessage("Erreurs de bout en bout")},
    {187, MakeMessage("Erreurs non corrigibles")},
    {188, MakeMessage("Commandes expir\x82" "es")},
    {189, MakeMessage("\x90" "critures t\x88" "te trop haute")},
    {190, MakeMessage("Temp\x82" "rature de l'air")},
    {191, MakeMessage("Chocs d\x82" "tect\x82" "s")},
    {192, MakeMessage("Retraits d'urgence des t\x88" "tes")},
    {193, MakeMessage("Chargements des t\x88" "tes")},
    {194, MakeMessage("Temp\x82" "rature")},
    {195, MakeMessage("Corrections ECC")},
    {196, MakeMessage("R\x82" "allocations")},
    {197, MakeMessage("Secteurs en attente")},
    {198, MakeMessage("Secteurs illisibles diff\x82" "r\x82" "s")},
    {199, MakeMessage("Erreurs CRC d'interface")},
    {200, MakeMessage("Erreurs d'\x82" "criture")},
    {220, MakeMessage("D\x82" "calage des plateaux")},
    {222, MakeMessage("Heures t\x88" "tes charg\x82" "es")},
    {225, MakeMessage("\x90" "critures de l'h\x93" "te")},
    {231, MakeMessage("Vie restante")},
    {232, MakeMessage("Endurance restante")},
    {233, MakeMessage("Indicateur d'usure")},
    {240, MakeMessage("Heures de vol des t\x88" "tes")},
    {241, MakeMessage("Secteurs \x82" "crits")},
    {242, MakeMessage("Secteurs lus")},
    {249, MakeMessage("\x90" "critures NAND")},
    {254, MakeMessage("Chutes d\x82" "tect\x82" "es")},
};
constexpr auto kPackedAttributeNames = PackAttributeNames<PackedSize(kAttributeNames)>(kAttributeNames);
}  // namespace
const uint8_t* const MsgAttributeNames = kPackedAttributeNames.bytes;
// Every IDE channel and disk controller of the PC (/A).
constexpr Message MsgChannelHeader = MakeMessage("Canal IDE ");
constexpr Message MsgPciOpen = MakeMessage(" (PCI ");
constexpr Message MsgCompatibilityMode = MakeMessage(", mode compatible)");
constexpr Message MsgNativeMode = MakeMessage(", mode natif)");
constexpr Message MsgNoController = MakeMessage("pas de contr\x93" "leur");
constexpr Message MsgNotUsable = MakeMessage("inutilisable");
constexpr Message MsgChannelRefused[] = {
    MakeMessage("inutilisable : bloc de commande mal align\x82"),
    MakeMessage("inutilisable : port de contr\x93" "le mal align\x82"),
    MakeMessage("inutilisable : port de contr\x93" "le dans son bloc de commande"),
    MakeMessage("inutilisable : ports de la carte m\x8A" "re (sous 100h)"),
    MakeMessage("inutilisable : ports de configuration PCI"),
    MakeMessage("inutilisable : ports du contr\x93" "leur de disquettes"),
    MakeMessage("inutilisable : ports d'un canal IDE standard"),
    MakeMessage("inutilisable : ports d'un canal d\x82" "j\x85" " list\x82"),
};
constexpr Message MsgControllerPci = MakeMessage("Contr\x93" "leur PCI ");
constexpr Message MsgClassOpen = MakeMessage(", classe ");
constexpr Message MsgNotRead = MakeMessage(" : non lu");
constexpr Message MsgPortsImplemented = MakeMessage(" ports, ");
constexpr Message MsgPortsInUse = MakeMessage(" utilis\x82" "s");
constexpr Message MsgPortsInUseOne = MakeMessage(" utilis\x82");
constexpr Message MsgPortsColon = MakeMessage(" : ");
constexpr Message MsgSataPort = MakeMessage("Port SATA ");
constexpr Message MsgSataPci = MakeMessage(" (PCI ");
constexpr Message MsgSataAhci = MakeMessage(", AHCI ");
constexpr Message MsgSataLink = MakeMessage("), ");
constexpr Message MsgLink15 = MakeMessage("1,5 Gb/s");
constexpr Message MsgLink30 = MakeMessage("3,0 Gb/s");
constexpr Message MsgLink60 = MakeMessage("6,0 Gb/s");
constexpr Message MsgLinkUnknown = MakeMessage("d\x82" "bit inconnu");
constexpr Message MsgAhciNoMemoryBar = MakeMessage("  Pas de BAR m\x82" "moire (BAR5) : non lu.");
constexpr Message MsgAhciMemoryOff =
    MakeMessage("  Acc\x8A" "s m\x82" "moire ou bus master d\x82" "sactiv\x82" " : non lu.");
constexpr Message MsgAhciNotAhci = MakeMessage("  Pas en mode AHCI (GHC.AE \x85" " 0) : non lu.");
constexpr Message MsgAhciVirtual8086 = MakeMessage(
    "  Mode virtuel 8086 (EMM386 ou autre) : les disques s'affichent sans lui.");
constexpr Message MsgAhciA20 = MakeMessage("  La ligne A20 ne s'ouvre pas : non lu.");
constexpr Message MsgPortMultiplier = MakeMessage("  Multiplicateur de ports : non lu.");
constexpr Message MsgEnclosureBridge = MakeMessage("  Pont de gestion de baie : non lu.");
constexpr Message MsgUnknownDevice = MakeMessage("  Signature de p\x82" "riph\x82" "rique inconnue : non lu.");
constexpr Message MsgPortInUseByBios = MakeMessage("  Utilis\x82" " par le BIOS : non lu.");
constexpr Message MsgPortBusy = MakeMessage("port occup\x82" ", laiss\x82" " tel quel.");
constexpr Message MsgNoAnswer = MakeMessage("pas de r\x82" "ponse en 5 s.");
constexpr Message MsgControllerError = MakeMessage("erreur du contr\x93" "leur.");
// NVMe controllers and their namespaces (/A).
constexpr Message MsgNvmeKind = MakeMessage(", NVMe");
constexpr Message MsgPcieOpen = MakeMessage(", PCIe ");
constexpr Message MsgGtPerSecond = MakeMessage(" GT/s x");
constexpr Message MsgDecimalSep = MakeMessage(",");
constexpr Message MsgNamespaceOne = MakeMessage(" espace de noms");
constexpr Message MsgNamespaceMany = MakeMessage(" espaces de noms");
constexpr Message MsgNvmeNoMemoryBar =
    MakeMessage("  Pas de BAR m\x82" "moire sous 4 Gio (BAR0) : non lu.");
constexpr Message MsgNvmeMessageSignalled =
    MakeMessage("  Interruptions par message (MSI ou MSI-X) actives : non lu.");
constexpr Message MsgNvmeNotStarted =
    MakeMessage("  Non d\x82" "marr\x82" " : le BIOS a laiss\x82" " le contr\x93" "leur \x82" "teint (CC.EN 0), non lu.");
constexpr Message MsgNvmeFatal = MakeMessage("  Le contr\x93" "leur signale une erreur fatale : non lu.");
constexpr Message MsgNvmeShutDown = MakeMessage("  Le contr\x93" "leur est arr\x88" "t\x82" " : non lu.");
constexpr Message MsgNvmeNoNvmSet = MakeMessage("  Pas le jeu de commandes NVM : non lu.");
constexpr Message MsgNvmeQueueLayout = MakeMessage(
    "  File d'administration au-del\x85" " de 4 Gio, mal align\x82" "e ou trop petite : non lu.");
constexpr Message MsgNvmeCircleTooLong =
    MakeMessage("  File d'administration trop grande pour en refaire le tour : non lu.");
constexpr Message MsgNvmeQueueUnclear =
    MakeMessage("  L'\x82" "tat de la file d'administration n'est pas clair : non lu.");
constexpr Message MsgNvmeEventPending =
    MakeMessage("  Une demande d'\x82" "v\x82" "nement asynchrone est en attente : non lu.");
constexpr Message MsgNvmeTimeout =
    MakeMessage("  Une commande sans r\x82" "ponse en 5 s : la file est laiss\x82" "e en l'\x82" "tat.");
constexpr Message MsgNvmeForeign =
    MakeMessage("  La fin d'une commande d'un autre programme est arriv\x82" "e : arr\x88" "t.");
constexpr Message MsgNvmeNotBack =
    MakeMessage("  La file d'administration n'a pas fini comme elle \x82" "tait.");
constexpr Message MsgStatusInvalidOpcode = MakeMessage("code de commande invalide");
constexpr Message MsgStatusInvalidField = MakeMessage("champ de commande invalide");
constexpr Message MsgStatusTransferError = MakeMessage("erreur de transfert");
constexpr Message MsgStatusInternalError = MakeMessage("erreur interne");
constexpr Message MsgStatusAbortRequested = MakeMessage("abandon demand\x82");
constexpr Message MsgStatusQueueDeleted = MakeMessage("abandon : file supprim\x82" "e");
constexpr Message MsgStatusInvalidNamespace = MakeMessage("espace de noms ou format invalide");
constexpr Message MsgStatusInvalidLogPage = MakeMessage("page de journal invalide");
constexpr Message MsgStatusGeneric = MakeMessage("\x82tat g\x82n\x82rique ");
constexpr Message MsgStatusCommandSpecific = MakeMessage("\x82tat de commande ");
constexpr Message MsgStatusMediaErrors = MakeMessage("\x82tat du support ");
constexpr Message MsgStatusPathRelated = MakeMessage("\x82tat du chemin ");
constexpr Message MsgStatusVendor = MakeMessage("\x82tat du fabricant ");
constexpr Message MsgStatusType = MakeMessage("\x82tat de type ");
constexpr Message MsgStatusCode = MakeMessage(", code ");
constexpr Message MsgNvmeIdentifyController = MakeMessage("Identify Controller");
constexpr Message MsgNvmeIdentifyNamespace = MakeMessage("Identify Namespace ");
constexpr Message MsgNvmeIdentifyCns = MakeMessage("Identify CNS ");
constexpr Message MsgNvmeGetLogPage = MakeMessage("Get Log Page ");
constexpr Message MsgNvmeCommand = MakeMessage("commande ");
constexpr Message MsgNvmeCommandFailed = MakeMessage(" en \x82" "chec : ");
constexpr Message MsgNvmeMemoryOff = MakeMessage("  Acc\x8A" "s m\x82" "moire ou bus master d\x82" "sactiv\x82" " : non lu.");
constexpr Message MsgNvmeVirtual8086 = MakeMessage(
    "  Mode virtuel 8086 (EMM386 ou autre) : les disques s'affichent sans lui.");
constexpr Message MsgNvmeA20 = MakeMessage("  La ligne A20 ne s'ouvre pas : non lu.");
constexpr Message MsgNvmeBusMasterOff = MakeMessage("  Bus master d\x82" "sactiv\x82" " : non lu.");
constexpr Message MsgNvmeIdentifyFailed =
    MakeMessage("  L'identification du contr\x93" "leur a \x82" "chou\x82" " : non lu.");
constexpr Message MsgNvmeDoorbellStride =
    MakeMessage("  Sonnettes hors des registres (CAP.DSTRD) : non lu.");
constexpr Message MsgNvmeOverTime = MakeMessage("  Plus de 10 s en tout : arr\x88" "t en queue de file ");
constexpr Message MsgNvmeHead = MakeMessage(", t\x88" "te ");
constexpr Message MsgNvmeIdsLookedAt = MakeMessage(" ID examin\x82" "s");
constexpr Message MsgNvmeNotReported = MakeMessage("  Espaces de noms non rapport\x82" "s : ");
constexpr Message MsgNvmeIdentifyAgain =
    MakeMessage("  Identification du contr\x93" "leur \x82" "chou\x82" "e \x85" " la fin : espaces de noms list\x82" "s seuls.");
constexpr Message MsgNvmeNamespace = MakeMessage("Espace de noms NVMe ");
constexpr Message MsgBlockSize = MakeMessage("  Taille de bloc        : ");
constexpr Message MsgClose = MakeMessage(")");
constexpr Message MsgNamespaces = MakeMessage("  Espaces de noms       : ");
constexpr Message MsgOf = MakeMessage(" sur ");
constexpr Message MsgNvmeVersion = MakeMessage("  Version NVMe          : ");
constexpr Message MsgControllerId = MakeMessage("  Num\x82" "ro contr\x93" "leur     : ");
constexpr Message MsgIeeeOui = MakeMessage("  OUI IEEE              : ");
constexpr Message MsgPciVendor = MakeMessage("  Fabricant PCI         : ");
constexpr Message MsgSubsystem = MakeMessage("sous-syst\x8A" "me ");
constexpr Message MsgMaxTransfer = MakeMessage("  Transfert maximal     : ");
constexpr Message MsgNoLimit = MakeMessage("sans limite");
constexpr Message MsgAdminCommands = MakeMessage("  Commandes d'admin.    : ");
constexpr Message MsgNvmCommands = MakeMessage("  Commandes NVM         : ");
constexpr Message MsgAdminCommandNames[11] = {
    MakeMessage("s\x82" "curit\x82"), MakeMessage("formatage"), MakeMessage("chargement de micrologiciel"),
    MakeMessage("gestion des espaces de noms"), MakeMessage("autotest"), MakeMessage("directives"),
    MakeMessage("NVMe-MI"), MakeMessage("virtualisation"), MakeMessage("tampon de sonnettes"),
    MakeMessage("\x82" "tat des LBA"), MakeMessage("effacement s\x82" "curis\x82")};
constexpr Message MsgNvmCommandNames[9] = {
    MakeMessage("comparaison"), MakeMessage("\x82" "criture non corrigible"),
    MakeMessage("gestion des donn\x82" "es"), MakeMessage("\x82" "criture de z\x82" "ros"),
    MakeMessage("fonctions enregistr\x82" "es"), MakeMessage("r\x82" "servations"),
    MakeMessage("horodatage"), MakeMessage("v\x82" "rification"), MakeMessage("copie")};
constexpr Message MsgWriteCache = MakeMessage("  Cache d'\x82" "criture      : ");
constexpr Message MsgVolatile = MakeMessage("volatil");
constexpr Message MsgTemperatureLimits = MakeMessage("  Seuils de temp\x82" "rature : ");
constexpr Message MsgWarningAt = MakeMessage("alerte ");
constexpr Message MsgCriticalAt = MakeMessage("critique ");
constexpr Message MsgTotalCapacity = MakeMessage("  Capacit\x82" " totale       : ");
constexpr Message MsgUnallocated = MakeMessage("  Non allou\x82" "            : ");
constexpr Message MsgLbaFormats = MakeMessage("  Formats LBA           : ");
constexpr Message MsgInUse = MakeMessage(" (utilis\x82)");
constexpr Message MsgPerformance[4] = {MakeMessage(" optimal"), MakeMessage(" tr\x8A" "s bon"),
                                       MakeMessage(" bon"), MakeMessage(" d\x82" "grad\x82")};
constexpr Message MsgNone = MakeMessage("aucun");
constexpr Message MsgNoneOfThem = MakeMessage("aucune");
constexpr Message MsgCriticalWarning = MakeMessage("  Alerte critique       : ");
constexpr Message MsgWarningNames[6] = {
    MakeMessage("r\x82" "serve sous le seuil"), MakeMessage("temp\x82" "rature"),
    MakeMessage("fiabilit\x82" " d\x82" "grad\x82" "e"), MakeMessage("lecture seule"),
    MakeMessage("sauvegarde de la m\x82" "moire volatile en \x82" "chec"),
    MakeMessage("m\x82" "moire persistante en lecture seule ou peu fiable")};
constexpr Message MsgUnknownWarningBit = MakeMessage("bit inconnu ");
constexpr Message MsgNvmeFailing = MakeMessage("D\x90" "FAILLANT : une alerte critique est lev\x82" "e");
constexpr Message MsgHealthLogListHeader = MakeMessage("Journal SMART / sant\x82" " : ");
constexpr Message MsgTemperature = MakeMessage("  Temp\x82" "rature           : ");
constexpr Message MsgAvailableSpare = MakeMessage("  R\x82" "serve disponible    : ");
constexpr Message MsgThreshold = MakeMessage("seuil ");
constexpr Message MsgPercent = MakeMessage(" %");
constexpr Message MsgPercentageUsed = MakeMessage("  Taux d'usure          : ");
constexpr Message MsgDataRead = MakeMessage("  Donn\x82" "es lues          : ");
constexpr Message MsgDataWritten = MakeMessage("  Donn\x82" "es \x82" "crites       : ");
constexpr Message MsgDataUnits = MakeMessage(" x 512000 octets)");
constexpr Message MsgHostReads = MakeMessage("  Commandes de lecture  : ");
constexpr Message MsgHostWrites = MakeMessage("  Commandes d'\x82" "criture  : ");
constexpr Message MsgBusyTime = MakeMessage("  Contr\x93" "leur occup\x82" "     : ");
constexpr Message MsgWarningTempTime = MakeMessage("  Dur\x82" "e temp. d'alerte  : ");
constexpr Message MsgCriticalTempTime = MakeMessage("  Dur\x82" "e temp. critique  : ");
constexpr Message MsgMinutes = MakeMessage(" min");
constexpr Message MsgSensor = MakeMessage("  Sonde thermique ");
constexpr Message MsgSensorColon = MakeMessage("     : ");
constexpr Message MsgThermal = MakeMessage("  Seuil thermique ");
constexpr Message MsgTransitions = MakeMessage(" passages, ");
constexpr Message MsgSeconds = MakeMessage(" s");
constexpr Message MsgPowerCycles = MakeMessage("  Mises sous tension    : ");
constexpr Message MsgPowerOnHours = MakeMessage("  Heures sous tension   : ");
constexpr Message MsgUnsafeShutdowns = MakeMessage("  Coupures brutales     : ");
constexpr Message MsgMediaErrors = MakeMessage("  Erreurs du support    : ");
constexpr Message MsgErrorLogEntries = MakeMessage("  Entr\x82" "es du journal    : ");
constexpr Message MsgBlocks = MakeMessage(" blocs");
constexpr Message MsgFormatNumber = MakeMessage("format ");
constexpr Message MsgFormatBeyond = MakeMessage(" hors des ");
constexpr Message MsgFormatsDescribed = MakeMessage(" d\x82" "crits");
constexpr Message MsgBlockSizeOutside = MakeMessage(" octets, hors limites");
constexpr Message MsgPowerOfTwo = MakeMessage("2^");
constexpr Message MsgPlus = MakeMessage("+");
constexpr Message MsgMoreThan = MakeMessage("plus de ");

// The overview table (/A, /B).
constexpr Message MsgTableHeadDisk = MakeMessage("Disque");
constexpr Message MsgTableHeadWhere = MakeMessage("Emplacement");
constexpr Message MsgTableHeadKind = MakeMessage("Type");
constexpr Message MsgTableHeadModel = MakeMessage("Mod\x8A" "le");
constexpr Message MsgTableHeadCapacity = MakeMessage("Capacit\x82");
constexpr Message MsgTableHeadLink = MakeMessage("Liaison");
constexpr Message MsgTableHeadBios = MakeMessage("BIOS");
constexpr Message MsgTableHeadSmart = MakeMessage("SMART");
constexpr Message MsgTableIde = MakeMessage("IDE ");
constexpr Message MsgTableMaster = MakeMessage("ma\x8C" "tre");
constexpr Message MsgTableSlave = MakeMessage("esclave");
constexpr Message MsgTableSata = MakeMessage("SATA ");
constexpr Message MsgTableNvme = MakeMessage("NVMe ");
constexpr Message MsgTableBios = MakeMessage("BIOS ");
constexpr Message MsgTableDisk = MakeMessage("DD");
constexpr Message MsgTableNvmeKind = MakeMessage("NVMe");
constexpr Message MsgTableCd = MakeMessage("CD");
constexpr Message MsgTableTape = MakeMessage("K7");
constexpr Message MsgTableOptical = MakeMessage("MO");
constexpr Message MsgTableUnknownKind = MakeMessage("?");
constexpr Message MsgTablePio = MakeMessage("PIO ");
constexpr Message MsgTableMwdma = MakeMessage("MWDMA ");
constexpr Message MsgTableUdma = MakeMessage("UDMA ");
constexpr Message MsgTableSataLink = MakeMessage("SATA");
constexpr Message MsgTablePcie = MakeMessage("PCIe");
constexpr Message MsgTablePassed = MakeMessage("bon");
constexpr Message MsgTableFailing = MakeMessage("D\x90" "FAILLANT");
constexpr Message MsgTableNotSupported = MakeMessage("non support\x82");
constexpr Message MsgTableDisabled = MakeMessage("d\x82" "sactiv\x82");
constexpr Message MsgTableUnknownVerdict = MakeMessage("inconnu");
constexpr Message MsgCommandAborted = MakeMessage("commande refus\x82" "e");
constexpr Message MsgDriveErrorOpen = MakeMessage("erreur du disque ");
constexpr Message MsgTableBeforeIdent = MakeMessage(" avant l'identification");
constexpr Message MsgTableDuringIdent = MakeMessage(" pendant l'identification");
constexpr Message MsgTablePortBusy = MakeMessage("port occup\x82" " par une commande du BIOS");
constexpr Message MsgTableNoAnswer = MakeMessage("pas de r\x82" "ponse en 5 s");
constexpr Message MsgTableControllerError = MakeMessage("erreur du contr\x93" "leur");
constexpr Message MsgTablePci = MakeMessage("PCI ");
constexpr Message MsgLegendHides = MakeMessage(
    "  * : le disque cache de la capacit\x82" " (zone prot\x82" "g\x82" "e ou configuration).");
constexpr Message MsgLegendBiosGuess = MakeMessage("  ? : l'un des disques de la taille de ce disque BIOS.");
constexpr Message MsgNoDriveFound = MakeMessage("Aucun disque trouv\x82" ".");
constexpr Message MsgHelpSizeNvme = MakeMessage("    Pour la structure d'identification NVMe, 1 \x85" " 4096.");
constexpr Message MsgTooManyDrives = MakeMessage("Plus de disques que la table n'en tient : les ");
constexpr Message MsgTooManyDrivesEnd = MakeMessage(" premiers sont list\x82" "s.");
constexpr Message MsgNoSuchDisk = MakeMessage("Aucun disque n'est affich\x82" " sous le num\x82" "ro ");
constexpr Message MsgNoSuchDiskEnd = MakeMessage(".");
constexpr Message MsgNotDiskNumber = MakeMessage(" n'est pas un num\x82" "ro de disque.");
constexpr Message MsgDiskNeedsAllOrChannel = MakeMessage("Les num\x82" "ros au-del\x85" " de 1 demandent /A ou /C.");
constexpr Message MsgPrimaryFloats = MakeMessage(
    "Pas de contr\x93" "leur IDE ici : /A lit les disques SATA et NVMe.");
constexpr Message MsgHelpDiskNumber = MakeMessage(
    "    Avec /A ou /C, disque peut aussi \x88" "tre le num\x82" "ro affich\x82" " d'un disque.");
constexpr Message MsgHelpBrief =
    MakeMessage("  - /B (bref) explore comme /A et n'affiche qu'une ligne par disque.");
constexpr Message MsgHelpExitCode = MakeMessage(
    "    Avec /S, le code de sortie vaut 3 si la sant\x82" " d'un disque est d\x82" "faillante.");
constexpr Message MsgSpeedNotTimed = MakeMessage("non mesurable sur ce lien");
constexpr Message MsgNominalOpen = MakeMessage(" (nominale ");
constexpr Message MsgNominalSolidState = MakeMessage(" (disque \x82" "lectronique");

// The kinds of disk controller named on the controller line (/A).
constexpr Message MsgKindScsi = MakeMessage("SCSI");
constexpr Message MsgKindIde = MakeMessage("IDE");
constexpr Message MsgKindFloppy = MakeMessage("disquette");
constexpr Message MsgKindRaid = MakeMessage("RAID");
constexpr Message MsgKindAta = MakeMessage("ATA");
constexpr Message MsgKindSataAhci = MakeMessage("SATA AHCI");
constexpr Message MsgKindSata = MakeMessage("SATA");
constexpr Message MsgKindSas = MakeMessage("SAS");
constexpr Message MsgKindNvme = MakeMessage("NVMe");
constexpr Message MsgOtherPortsSkipped =
    MakeMessage("  Les autres ports ne sont pas lus : trois n'ont pas r\x82" "pondu.");

// Drives read through the firmware's pass-through protocols (UEFI).
constexpr Message MsgThroughFirmware = MakeMessage("par le micrologiciel");
constexpr Message MsgMasterThroughFirmware = MakeMessage("ma\x8C" "tre par le micrologiciel");
constexpr Message MsgSlaveThroughFirmware = MakeMessage("esclave par le micrologiciel");
constexpr Message MsgMultiplierPort = MakeMessage(", port du multiplicateur ");
constexpr Message MsgFirmwareRefused =
    MakeMessage("commande refus\x82" "e par le micrologiciel (\x82" "tat EFI ");
constexpr Message MsgFirmwareShortData = MakeMessage(" octets sur ");
constexpr Message MsgFirmwareBytes = MakeMessage(" octets");
constexpr Message MsgFirmwareAtaStatus = MakeMessage(", \x82" "tat ATA ");
constexpr Message MsgFirmwareAtaError = MakeMessage(", erreur ");
constexpr Message MsgFirmwareNvmeType = MakeMessage(", type d'\x82" "tat ");
constexpr Message MsgFirmwareNvmeCode = MakeMessage(", code d'\x82" "tat ");
constexpr Message MsgTableFirmwareRefused = MakeMessage("refus\x82" " par le micrologiciel");
constexpr Message MsgEfiInvalidParameter = MakeMessage("param\x8A" "tre incorrect");
constexpr Message MsgEfiUnsupported = MakeMessage("non pris en charge");
constexpr Message MsgEfiBadBufferSize = MakeMessage("taille de tampon incorrecte");
constexpr Message MsgEfiNotReady = MakeMessage("pas pr\x88" "t");
constexpr Message MsgEfiDeviceError = MakeMessage("erreur du p\x82" "riph\x82" "rique");
constexpr Message MsgEfiOutOfResources = MakeMessage("ressources \x82" "puis\x82" "es");
constexpr Message MsgEfiNoMedia = MakeMessage("pas de support");
constexpr Message MsgEfiNotFound = MakeMessage("introuvable");
constexpr Message MsgEfiTimeout = MakeMessage("d\x82" "lai d\x82" "pass\x82");
constexpr Message MsgEfiAborted = MakeMessage("abandonn\x82" "e");
constexpr Message MsgHelpRaw = MakeMessage(
    "  - /R (brut) lit chaque disque directement, jamais par le micrologiciel.");
