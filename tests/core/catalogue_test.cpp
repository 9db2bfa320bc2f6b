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
      {"é", '\x82'}, {"à", '\x85'}, {"ê", '\x88'}, {"è", '\x8A'}, {"ô", '\x93'}, {"°", '\xF8'}};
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
    {&MsgSyntax, "MsgSyntax", "Syntax: DRVSCOPE [/Ddisk] [/L[size]] [/I] [/X] [/Cchannel] [/A]",
     "Syntaxe paramétrée : DRVSCOPE [/Ddisque] [/L[nombre]] [/I] [/X] [/Ccanal] [/A]"},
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
     "  - /X adds the extended identification (capacity, modes, features).",
     "  - /X ajoute l'identification étendue (capacité, modes, fonctions)."},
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
    {&MsgNotRead, "MsgNotRead", ": not read", ": non lu"},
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
    {&MsgCannotMeasure, "MsgCannotMeasure", "Couldn't measure.         ",
     "Mesure impossible.Contrôleur certainement Local Bus."},
    {&MsgMeasuredSpeed, "MsgMeasuredSpeed", "  Measured speed      : ", "  Vitesse mesurée       : "},
    {&MsgRpmOver, "MsgRpmOver", " rpm over ", " tr/mn sur "},
    {&MsgRevolutions, "MsgRevolutions", " revolutions", " tours"},
    {&MsgMeasureFailed, "MsgMeasureFailed", "Couldn't measure.", "Mesure impossible."},
    {&MsgHexSuffix, "MsgHexSuffix", "h", "h"},
    // SATA drives behind an AHCI controller.
    {&MsgPortsImplemented, "MsgPortsImplemented", " ports, ", " ports, "},
    {&MsgPortsInUse, "MsgPortsInUse", " in use", " utilisés"},
    {&MsgPortsInUseOne, "MsgPortsInUseOne", " in use", " utilisé"},
    {&MsgPortsColon, "MsgPortsColon", ": ", ": "},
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
    {&MsgNoAnswer, "MsgNoAnswer", "no answer.", "pas de réponse."},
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
  EXPECT_EQ(MsgCannotMeasure.length, kFrenchBuild ? 52 : 26);
  // Written over the progress text, each result line covers all of it.
  EXPECT_GE(MsgCannotMeasure.length, MsgEvaluating.length);
  EXPECT_EQ(Bytes(MsgPercentEnd).substr(MsgPercentEnd.length - 7), "       ");
}

#if defined(DRVSCOPE_FRENCH) && DRVSCOPE_FRENCH
TEST(Catalogue, FrenchSecondSetupLineAndDegreeSign) {
  EXPECT_EQ(Bytes(MsgSetupNote2), Cp437FromUtf8("       pour pouvoir être identifiés."));
  EXPECT_EQ(Bytes(MsgError), std::string("\x45\x72\x72\x65\x75\x72\x20\x6E\xF8", 9));
}
#endif

}  // namespace
