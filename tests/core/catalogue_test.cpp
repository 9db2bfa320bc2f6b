// The catalogue in the build's language: what every message may hold, the
// layouts that other texts and the report depend on, the French escapes.
// Expected French texts are written here in UTF-8 and converted to code page
// 437 by the test, so the catalogue's escapes are checked independently.
#include <gtest/gtest.h>

#include <iterator>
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

// Every message the catalogue declares (generated from messages/catalogue.h).
struct Declared {
  const Message* messages;
  unsigned count;
  const char* name;
};
const Declared kDeclared[] = {
#include "all_messages.inc"
};

// What a message may hold, whatever its words: printable characters only
// (callers end the lines, so no CR, LF or other control byte), at most one
// screen line, and in the French build no byte of code page 437 outside its
// letters and the degree sign (a text pasted in UTF-8 would show as line
// drawing on the screen).
TEST(Catalogue, EveryMessageIsPrintableOnOneScreenLine) {
  ASSERT_GT(std::size(kDeclared), 150u);
  for (const Declared& d : kDeclared) {
    for (unsigned i = 0; i < d.count; ++i) {
      const Message& m = d.messages[i];
      SCOPED_TRACE(std::string(d.name) + "[" + std::to_string(i) + "]: " + Bytes(m));
      ASSERT_NE(m.bytes, nullptr);
      EXPECT_GT(m.length, 0u);
      EXPECT_LE(m.length, 79u);
      for (uint8_t k = 0; k < m.length; ++k) {
        const auto c = static_cast<unsigned char>(m.bytes[k]);
        if (c < 0x80) {
          EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "control byte " << int(c) << " at " << int(k);
        } else {
          // F8h, the degree sign, in both catalogues (temperatures read
          // "40 \xF8C" in either); 80h-A5h, the accented letters, in French.
          EXPECT_TRUE(kFrenchBuild || c == 0xF8) << "a byte above 7Fh in the English catalogue at " << int(k);
          EXPECT_TRUE(c <= 0xA5 || c == 0xF8) << "byte " << int(c) << " at " << int(k);
        }
      }
    }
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
// The accented texts written with the catalogue's escapes, checked against
// the same words in UTF-8: a wrong escape is a wrong letter on the screen.
TEST(Catalogue, FrenchEscapesAreTheLettersMeant) {
  const struct {
    const Message* message;
    const char* utf8;
  } cases[] = {
      {&MsgSetupNote, "  NB : Les disques durs n'ont pas besoin d'avoir été déclarés dans le setup"},
      {&MsgHelpList, "  - /L indique d'afficher à l'écran les codes hexadécimaux d'identification."},
      {&MsgHelpExtended, "  - /X étend l'identification et identifie aussi les lecteurs CD/DVD (ATAPI)."},
      {&MsgPortInUseByBios, "  Utilisé par le BIOS : non lu."},
      {&MsgPortBusy, "port occupé, laissé tel quel."},
      {&MsgControllerError, "erreur du contrôleur."},
  };
  for (const auto& c : cases) EXPECT_EQ(Bytes(*c.message), Cp437FromUtf8(c.utf8));
}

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
