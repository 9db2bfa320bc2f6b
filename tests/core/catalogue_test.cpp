// Every text of the catalogue, byte for byte, in the build's language. The
// expected French texts are written here in UTF-8 and converted to code page
// 437 by the test, so the catalogue's escapes are checked independently.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "messages/catalogue.h"

namespace {

std::string Cp437FromUtf8(const std::string& utf8) {
  static const std::map<std::string, char> kAccents = {
      {"é", '\x82'}, {"à", '\x85'}, {"ê", '\x88'}, {"è", '\x8A'}, {"ô", '\x93'}, {"°", '\xF8'}, {"É", '\x90'}};
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out += utf8[i++];
      continue;
    }
    const auto it = kAccents.find(utf8.substr(i, 2));
    if (it == kAccents.end()) ADD_FAILURE() << "no code page 437 byte for " << utf8.substr(i, 2);
    out += it == kAccents.end() ? '?' : it->second;
    i += 2;
  }
  return out;
}

std::string Bytes(const Message& m) { return std::string(m.bytes, m.length); }

struct Entry {
  const Message* message;
  const char* name;
  const char* english;
  const char* french;
};

const Entry kCatalogue[] = {
    {&MsgSetupNote, "MsgSetupNote",
     "  NB : Hard disks don't have to be declared in setup to be identified.",
     "  NB : Les disques durs n'ont pas besoin d'avoir été déclarés dans le setup"},
    {&MsgSyntax, "MsgSyntax", "Syntax: DRVSCOPE [/Ddisk] [/L[size]] [/I] [/X] [/S] [/Cchannel] [/A] [/B]",
     "Syntaxe paramétrée : DRVSCOPE [/Ddisque] [/L[nombre]] [/I] [/X] [/S]"},
    {&MsgHelpDisk, "MsgHelpDisk", "  - disk, which equals 0 or 1, is the number of the disk to test.",
     "  - disque, qui vaut soit 0 soit 1, est le numéro du disque à tester."},
    {&MsgHelpList, "MsgHelpList",
     "  - /L to require a listing of hexadecimal codes given by identification.",
     "  - /L indique d'afficher à l'écran les codes hexadécimaux d'identification."},
    {&MsgHelpSize, "MsgHelpSize",
     "    [size] is the number of bytes to dump (1 to 512), 128 by default.",
     "    [nombre] indique le nombre de codes à afficher (1 à 512), 128 par défaut."},
    {&MsgHelpInvert, "MsgHelpInvert", "  - /I asks for not inverting bytes (usually used with /L).",
     "  - /I demande de ne pas inverser les octets de texte."},
    {&MsgHelpExtended, "MsgHelpExtended",
     "  - /X adds extended identification and also identifies CD/DVD (ATAPI) drives.",
     "  - /X étend l'identification et identifie aussi les lecteurs CD/DVD (ATAPI)."},
    {&MsgHelpChannel, "MsgHelpChannel",
     "  - channel, which equals 0, 1 or 2 (both), is the IDE channel to scan.",
     "  - canal, qui vaut 0, 1 ou 2 (les deux), est le canal IDE à explorer."},
    {&MsgHelpAll, "MsgHelpAll", "  - /A scans every IDE channel and disk controller of the PC.",
     "  - /A explore chaque canal IDE et chaque contrôleur de disque du PC."},
    {&MsgChannelHeader, "MsgChannelHeader", "IDE channel ", "Canal IDE "},
    {&MsgPciOpen, "MsgPciOpen", " (PCI ", " (PCI "},
    {&MsgCompatibilityMode, "MsgCompatibilityMode", ", compatibility mode)", ", mode compatible)"},
    {&MsgNativeMode, "MsgNativeMode", ", native mode)", ", mode natif)"},
    {&MsgNoController, "MsgNoController", "no controller", "pas de contrôleur"},
    {&MsgNotUsable, "MsgNotUsable", "not usable", "inutilisable"},
    {&MsgCommaBlank, "MsgCommaBlank", ", ", ", "},
    {&MsgControllerPci, "MsgControllerPci", "Controller PCI ", "Contrôleur PCI "},
    {&MsgClassOpen, "MsgClassOpen", ", class ", ", classe "},
    {&MsgNotRead, "MsgNotRead", ": not read", " : non lu"},
    {&MsgPhysicalDisk, "MsgPhysicalDisk", "Physical disk ", "Disque physique "},
    {&MsgColon, "MsgColon", " : ", " : "},
    {&MsgError, "MsgError", "Error #", "Erreur n°"},
    {&MsgBeforeIdent, "MsgBeforeIdent", " before identification.", " avant l'identification."},
    {&MsgDuringIdent, "MsgDuringIdent", " during identification.", " pendant l'identification."},
    {&MsgListHeader, "MsgListHeader", "The identification gave the following codes : ",
     "L'identification a donné les codes suivants : "},
    {&MsgListSep, "MsgListSep", ":  ", ":  "},
    {&MsgListGap, "MsgListGap", "   ", "   "},
    {&MsgNotFound, "MsgNotFound", "not found", "absent"},
    {&MsgIdentDone, "MsgIdentDone", "End of identification.", "Identification terminée."},
    {&MsgGeometry, "MsgGeometry", "  Physical geometry   : ", "  Dimensions physiques  : "},
    {&MsgCylinders, "MsgCylinders", " cylinders, ", " cylindres, "},
    {&MsgHeads, "MsgHeads", " heads, ", " têtes, "},
    {&MsgSectors, "MsgSectors", " sectors.", " secteurs."},
    {&MsgUnformatted, "MsgUnformatted", "  Unformated capacity : ", "  Capacité non formatée : "},
    {&MsgBytesOpen, "MsgBytesOpen", " bytes (", " octets ("},
    {&MsgMegabytes, "MsgMegabytes", " MB), ", " Mo), "},
    {&MsgBytesPerSector, "MsgBytesPerSector", " bytes per sector", " octets par secteur"},
    {&MsgFormatted, "MsgFormatted", "  Formated capacity   : ", "  Capacité formatée     : "},
    {&MsgCache, "MsgCache", "  Cache memory        : ", "  Mémoire cache         : "},
    {&MsgKilobytes, "MsgKilobytes", " KB", " Ko"},
    {&MsgSerial, "MsgSerial", "  Serial number       : ", "  Numéro de série       : "},
    {&MsgReference, "MsgReference", "  Reference           : ", "  Référence             : "},
    {&MsgModel, "MsgModel", "  Model               : ", "  Modèle                : "},
    {&MsgMiscMedia, "MsgMiscMedia", "  Miscellaneous codes : Media = ",
     "  Codes divers          : Média = "},
    {&MsgTolerance, "MsgTolerance", "h,  Rotational tolerance = ", "h,  Tolérance = "},
    {&MsgSpeed, "MsgSpeed", "  Rotational speed    : ", "  Vitesse de rotation   : "},
    {&MsgEvaluating, "MsgEvaluating", "evaluation in progress ...", "évaluation en cours ..."},
    {&MsgRpmWithin, "MsgRpmWithin", " rpm (within ", " tr/mn, à "},
    {&MsgPercentEnd, "MsgPercentEnd", "%).       ", "% près.       "},
    {&MsgSpeedNotMeasured, "MsgSpeedNotMeasured", "Couldn't measure.         ",
     "Mesure impossible.Contrôleur certainement Local Bus."},
    {&MsgMeasuredSpeed, "MsgMeasuredSpeed", "  Measured speed      : ", "  Vitesse mesurée       : "},
    {&MsgRpmOver, "MsgRpmOver", " rpm over ", " tr/mn sur "},
    {&MsgRevolutions, "MsgRevolutions", " revolutions", " tours"},
    {&MsgEdgeSpeedNotMeasured, "MsgEdgeSpeedNotMeasured", "Couldn't measure.", "Mesure impossible."},
    {&MsgHexSuffix, "MsgHexSuffix", "h", "h"},
    // SMART (/S).
    {&MsgHelpSmart, "MsgHelpSmart", "  - /S adds the drive's SMART health and attributes (read only).",
     "  - /S ajoute l'état SMART du disque et ses attributs (lecture seule)."},
    {&MsgSmartHealth, "MsgSmartHealth", "  SMART health        : ",
     "  État SMART            : "},
    {&MsgSmartAttributes, "MsgSmartAttributes", "  SMART attributes    : ",
     "  Attributs SMART       : "},
    {&MsgSmartChecksum, "MsgSmartChecksum", "  SMART checksum      : ",
     "  Contrôle SMART        : "},
    {&MsgSmartPassed, "MsgSmartPassed", "passed",
     "bon"},
    {&MsgSmartFailing, "MsgSmartFailing", "FAILING: a threshold is exceeded",
     "DÉFAILLANT : un seuil est dépassé"},
    {&MsgSmartNotSupported, "MsgSmartNotSupported", "not supported",
     "non pris en charge"},
    {&MsgSmartDisabled, "MsgSmartDisabled", "disabled",
     "désactivé"},
    {&MsgSmartUnknownAnswer, "MsgSmartUnknownAnswer", "unknown answer ",
     "réponse inconnue "},
    {&MsgSmartLastSelfTest, "MsgSmartLastSelfTest", ", last self-test ",
     ", dernier autotest "},
    {&MsgSelfTestInProgress, "MsgSelfTestInProgress", "in progress, ",
     "en cours, "},
    {&MsgSelfTestPercentLeft, "MsgSelfTestPercentLeft", "% left",
     " % restant"},
    {&MsgSelfTestStatusOpen, "MsgSelfTestStatusOpen", "status ",
     "état "},
    {&MsgSmartChecksumData, "MsgSmartChecksumData", "wrong in the data sector",
     "fausse dans le secteur des données"},
    {&MsgSmartChecksumThresholds, "MsgSmartChecksumThresholds", "wrong in the thresholds sector",
     "fausse dans le secteur des seuils"},
    {&MsgSmartChecksumBoth, "MsgSmartChecksumBoth", "wrong in both sectors",
     "fausse dans les deux secteurs"},
    {&MsgSmartTableHeader, "MsgSmartTableHeader", "   ID  T  Attribute                    Value  Worst  Threshold  Raw",
     "   ID  T  Attribut                    Valeur   Pire      Seuil  Brut"},
    {&MsgPreFailure, "MsgPreFailure", "P", "P"},
    {&MsgLifeSpan, "MsgLifeSpan", "L", "U"},
    {&MsgSmartTypeLegend, "MsgSmartTypeLegend",
     "  T: P pre-failure, L life-span",
     "  T : P pré-défaillance, U usure"},
    {&MsgUnknownAttribute, "MsgUnknownAttribute", "Unknown attribute",
     "Attribut inconnu"},
    {&MsgCelsius, "MsgCelsius", " \xF8" "C",
     " °C"},
    {&MsgRawAverage, "MsgRawAverage", "avg ", "moy. "},
    {&MsgFailingNow, "MsgFailingNow", "FAILING NOW",
     "EN DÉFAUT"},
    {&MsgFailedBefore, "MsgFailedBefore", "failed in the past",
     "en défaut par le passé"},
    {&MsgSmartDataListHeader, "MsgSmartDataListHeader", "SMART data sector : ",
     "Secteur des données SMART : "},
    {&MsgSmartThresholdsListHeader, "MsgSmartThresholdsListHeader", "SMART thresholds sector : ",
     "Secteur des seuils SMART : "},
    // SATA drives behind an AHCI controller.
    {&MsgPortsImplemented, "MsgPortsImplemented", " ports, ", " ports, "},
    {&MsgPortsInUse, "MsgPortsInUse", " in use", " utilisés"},
    {&MsgPortsInUseOne, "MsgPortsInUseOne", " in use", " utilisé"},
    {&MsgPortsColon, "MsgPortsColon", ": ", " : "},
    {&MsgSataPort, "MsgSataPort", "SATA port ", "Port SATA "},
    {&MsgSataPci, "MsgSataPci", " (PCI ", " (PCI "},
    {&MsgSataAhci, "MsgSataAhci", ", AHCI ", ", AHCI "},
    {&MsgSataLink, "MsgSataLink", "), ", "), "},
    {&MsgLink15, "MsgLink15", "1.5 Gb/s", "1,5 Gb/s"},
    {&MsgLink30, "MsgLink30", "3.0 Gb/s", "3,0 Gb/s"},
    {&MsgLink60, "MsgLink60", "6.0 Gb/s", "6,0 Gb/s"},
    {&MsgLinkUnknown, "MsgLinkUnknown", "link rate unknown", "débit inconnu"},
    {&MsgAhciNoMemoryBar, "MsgAhciNoMemoryBar", "  No memory BAR (BAR5): not read.",
     "  Pas de BAR mémoire (BAR5) : non lu."},
    {&MsgAhciMemoryOff, "MsgAhciMemoryOff", "  Memory space or bus mastering disabled: not read.",
     "  Accès mémoire ou bus master désactivé : non lu."},
    {&MsgAhciNotAhci, "MsgAhciNotAhci", "  Not in AHCI mode (GHC.AE clear): not read.",
     "  Pas en mode AHCI (GHC.AE à 0) : non lu."},
    {&MsgAhciVirtual8086, "MsgAhciVirtual8086",
     "  Virtual-8086 mode (EMM386 or the like): the drives show without it.",
     "  Mode virtuel 8086 (EMM386 ou autre) : les disques s'affichent sans lui."},
    {&MsgAhciA20, "MsgAhciA20", "  The A20 gate would not open: not read.",
     "  La ligne A20 ne s'ouvre pas : non lu."},
    {&MsgPortMultiplier, "MsgPortMultiplier", "  Port multiplier: not read.",
     "  Multiplicateur de ports : non lu."},
    {&MsgEnclosureBridge, "MsgEnclosureBridge", "  Enclosure management bridge: not read.",
     "  Pont de gestion de baie : non lu."},
    {&MsgUnknownDevice, "MsgUnknownDevice", "  Unknown device signature: not read.",
     "  Signature de périphérique inconnue : non lu."},
    {&MsgPortInUseByBios, "MsgPortInUseByBios", "  In use by the BIOS: not read.",
     "  Utilisé par le BIOS : non lu."},
    {&MsgPortBusy, "MsgPortBusy", "port busy, left as it was.", "port occupé, laissé tel quel."},
    {&MsgNoAnswer, "MsgNoAnswer", "no answer within 5 s.", "pas de réponse en 5 s."},
    {&MsgControllerError, "MsgControllerError", "controller error.", "erreur du contrôleur."},
};

TEST(Catalogue, EveryTextHasItsExactBytes) {
  for (const Entry& e : kCatalogue) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(Bytes(*e.message), kFrenchBuild ? Cp437FromUtf8(e.french) : std::string(e.english));
  }
}

TEST(Catalogue, TitleFillsSeventyNineColumnsWithTheCreditAtTheEnd) {
  const std::string title = Bytes(MsgTitle);
  ASSERT_EQ(title.size(), 79u);
  const std::string text = kFrenchBuild ? "DRVSCOPE : Identificateur de type de disque dur"
                                        : "DRVSCOPE : IDE hard disk identificator";
  EXPECT_EQ(title.substr(0, text.size()), text);
  EXPECT_EQ(title.substr(text.size(), 61 - text.size()), std::string(61 - text.size(), ' '));
  EXPECT_EQ(title[61], '(');  // column 62
  EXPECT_EQ(title[78], ')');  // column 79
}

// The help is read on an 80-column screen: no line of it may wrap there.
TEST(Catalogue, HelpLinesFitSeventyNineColumns) {
  for (const Message* m : {&MsgSyntax, &MsgHelpDisk, &MsgHelpList, &MsgHelpSize, &MsgHelpInvert,
                           &MsgHelpExtended, &MsgHelpChannel}) {
    EXPECT_LE(m->length, 79u) << Bytes(*m);
  }
}

TEST(Catalogue, SummaryLabelsLineUpTheirColons) {
  const size_t colon = kFrenchBuild ? 24 : 22;  // column 25 or 23, counted from 1
  for (const Message* m : {&MsgGeometry, &MsgUnformatted, &MsgFormatted, &MsgCache, &MsgSerial,
                           &MsgReference, &MsgModel, &MsgSpeed, &MsgMeasuredSpeed}) {
    const std::string label = Bytes(*m);
    SCOPED_TRACE(label);
    EXPECT_EQ(label.size(), colon + 2);
    EXPECT_EQ(label.substr(colon), ": ");
  }
  EXPECT_EQ(Bytes(MsgMiscMedia).substr(colon, 2), ": ");
}

TEST(Catalogue, LengthsThatOtherTextsDependOn) {
  // The backspaces after the progress text are as many as its characters.
  EXPECT_EQ(MsgEvaluating.length, kFrenchBuild ? 23 : 26);
  EXPECT_EQ(MsgSpeedNotMeasured.length, kFrenchBuild ? 52 : 26);
  // Written over the progress text, each result line covers all of it.
  EXPECT_GE(MsgSpeedNotMeasured.length, MsgEvaluating.length);
  EXPECT_EQ(Bytes(MsgPercentEnd).substr(MsgPercentEnd.length - 7), "       ");
}

TEST(Catalogue, SelfTestResultsByTheirNibble) {
  const struct {
    const char* english;
    const char* french;
  } kResults[] = {
      {"completed without error", "terminé sans erreur"},
      {"aborted by the host", "annulé par l'hôte"},
      {"interrupted by a reset", "interrompu par une remise à zéro"},
      {"stopped by a fatal error", "arrêté par une erreur fatale"},
      {"failed", "en échec"},
      {"failed: electrical", "en échec : électronique"},
      {"failed: servo", "en échec : asservissement"},
      {"failed: read", "en échec : lecture"},
      {"failed: handling damage", "en échec : dommage par choc"},
  };
  for (unsigned n = 0; n < 9; ++n) {
    EXPECT_EQ(Bytes(MsgSelfTestResults[n]), kFrenchBuild ? Cp437FromUtf8(kResults[n].french)
                                                         : std::string(kResults[n].english))
        << n;
  }
}

// The packed table, read entry by entry: every common ID with its name, in
// ascending order, each name short enough for the table's name column.
TEST(Catalogue, AttributeNamesByIdAscending) {
  const struct {
    uint8_t id;
    const char* english;
    const char* french;
  } kNames[] = {
      {1, "Raw read error rate", "Erreurs de lecture brutes"},
      {2, "Throughput performance", "Performance de débit"},
      {3, "Spin-up time", "Temps de démarrage"},
      {4, "Start/stop count", "Démarrages et arrêts"},
      {5, "Reallocated sectors", "Secteurs réalloués"},
      {7, "Seek error rate", "Erreurs de positionnement"},
      {8, "Seek time performance", "Temps de positionnement"},
      {9, "Power-on hours", "Heures sous tension"},
      {10, "Spin-up retries", "Reprises du démarrage"},
      {11, "Recalibration retries", "Reprises du recalibrage"},
      {12, "Power cycles", "Mises sous tension"},
      {22, "Helium level", "Niveau d'hélium"},
      {160, "Uncorrectable sectors", "Secteurs non corrigibles"},
      {164, "Total erase count", "Effacements au total"},
      {168, "SATA PHY errors", "Erreurs PHY SATA"},
      {170, "Reserve blocks available", "Blocs de réserve disponibles"},
      {171, "Program failures", "Échecs de programmation"},
      {172, "Erase failures", "Échecs d'effacement"},
      {173, "Average block erases", "Effacements moyens par bloc"},
      {174, "Unexpected power losses", "Coupures inattendues"},
      {176, "Erase failures (chip)", "Échecs d'effacement (puce)"},
      {177, "Wear levelling count", "Compteur d'usure"},
      {179, "Reserve blocks used", "Blocs de réserve utilisés"},
      {181, "Program failures (total)", "Échecs de program. (total)"},
      {182, "Erase failures (total)", "Échecs d'effacement (total)"},
      {183, "Interface speed downshifts", "Baisses de débit d'interface"},
      {184, "End-to-end errors", "Erreurs de bout en bout"},
      {187, "Reported uncorrectable errors", "Erreurs non corrigibles"},
      {188, "Command timeouts", "Commandes expirées"},
      {189, "High fly writes", "Écritures tête trop haute"},
      {190, "Airflow temperature", "Température de l'air"},
      {191, "Shocks sensed", "Chocs détectés"},
      {192, "Emergency head retracts", "Retraits d'urgence des têtes"},
      {193, "Head load/unload cycles", "Chargements des têtes"},
      {194, "Temperature", "Température"},
      {195, "ECC corrections", "Corrections ECC"},
      {196, "Reallocation events", "Réallocations"},
      {197, "Pending sectors", "Secteurs en attente"},
      {198, "Offline uncorrectable sectors", "Secteurs illisibles différés"},
      {199, "Interface CRC errors", "Erreurs CRC d'interface"},
      {200, "Write error rate", "Erreurs d'écriture"},
      {220, "Disk shift", "Décalage des plateaux"},
      {222, "Hours with heads loaded", "Heures têtes chargées"},
      {225, "Host writes", "Écritures de l'hôte"},
      {231, "Life left", "Vie restante"},
      {232, "Endurance left", "Endurance restante"},
      {233, "Media wear indicator", "Indicateur d'usure"},
      {240, "Head flying hours", "Heures de vol des têtes"},
      {241, "Sectors written", "Secteurs écrits"},
      {242, "Sectors read", "Secteurs lus"},
      {249, "NAND writes", "Écritures NAND"},
      {254, "Free-fall events", "Chutes détectées"},
  };
  const uint8_t* entry = MsgAttributeNames;
  for (const auto& n : kNames) {
    ASSERT_EQ(entry[0], n.id);
    const std::string name(reinterpret_cast<const char*>(entry + 2), entry[1]);
    EXPECT_EQ(name, kFrenchBuild ? Cp437FromUtf8(n.french) : std::string(n.english)) << int{n.id};
    EXPECT_LE(name.size(), 29u) << int{n.id};  // the width of the name column
    entry += 2 + entry[1];
  }
  EXPECT_EQ(entry[0], 0) << "the table ends after the last name";
}

TEST(Catalogue, SmartLabelsLineUpWithTheSummarys) {
  for (const Message* m : {&MsgSmartHealth, &MsgSmartAttributes, &MsgSmartChecksum, &MsgSmartErrorLog,
                          &MsgSmartSelfTestLog, &MsgNativeMaximum, &MsgOverlayMaximum, &MsgOverlayHides}) {
    EXPECT_EQ(m->length, MsgGeometry.length);
    EXPECT_EQ(Bytes(*m).substr(m->length - 2), ": ");
  }
}

#if defined(DRVSCOPE_FRENCH) && DRVSCOPE_FRENCH
TEST(Catalogue, FrenchSecondSetupLineAndDegreeSign) {
  EXPECT_EQ(Bytes(MsgSetupNote2), Cp437FromUtf8("       pour pouvoir être identifiés."));
  EXPECT_EQ(Bytes(MsgError), std::string("\x45\x72\x72\x65\x75\x72\x20\x6E\xF8", 9));
}

// The French syntax takes two lines: the options that would pass column 79
// go on under the first option.
TEST(Catalogue, FrenchSyntaxGoesOnUnderItsFirstOption) {
  ASSERT_EQ(MsgSyntaxLines.count, 2);
  EXPECT_EQ(MsgSyntaxLines.lines[0], &MsgSyntax);
  EXPECT_EQ(Bytes(MsgSyntax2), "                     [/Ccanal] [/A] [/B]");
  EXPECT_EQ(Bytes(MsgSyntax).find("DRVSCOPE"), Bytes(MsgSyntax2).find('['));
}
#else
TEST(Catalogue, EnglishSyntaxIsOneLine) {
  ASSERT_EQ(MsgSyntaxLines.count, 1);
  EXPECT_EQ(MsgSyntaxLines.lines[0], &MsgSyntax);
}
#endif

}  // namespace
