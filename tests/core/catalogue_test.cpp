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
    {&MsgSyntax, "MsgSyntax", "Syntax: DRVSCOPE [/Ddisk] [/L[size]] [/I] [/X] [/Cchannel]",
     "Syntaxe paramétrée : DRVSCOPE [/Ddisque] [/L[nombre]] [/I] [/X] [/Ccanal]"},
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
