// What the program prints, built from the catalogue of the build under test,
// for the tests that compare whole outputs.
#pragma once
#include <regex>
#include <string>

#include "capture.h"
#include "messages/catalogue.h"

inline std::string M(const Message& m) { return std::string(m.bytes, m.length); }

inline std::string Banner() {
  std::string b = M(MsgTitle) + "\r\n" + M(MsgSetupNote) + "\r\n";
  if (kFrenchBuild) b += "       pour pouvoir \x88tre identifi\x82s.\r\n";
  return b + "\r\n";
}

inline std::string Header(int drive) { return M(MsgPhysicalDisk) + std::to_string(drive) + " : "; }

inline std::string ErrorLine(int code, bool during) {
  return M(MsgError) + std::to_string(code) + M(during ? MsgDuringIdent : MsgBeforeIdent) + "\r\n";
}

inline std::string NotFound() { return M(MsgNotFound) + "\r\n"; }
// The line that ends a plain run on a primary channel whose bus floats.
inline std::string PrimaryFloats() { return M(MsgPrimaryFloats) + "\r\n"; }

inline std::string SpeedLine(const std::string& result) {
  return M(MsgSpeed) + M(MsgEvaluating) + std::string(MsgEvaluating.length, '\b') + result + "\r\n";
}

// A successful measurement, its figure written as N (tests check it apart).
inline std::string SpeedMeasured() {
  std::string result = "N";  // built by appending: GCC 12 warns falsely on "N" + string
  result += M(MsgRpmWithin);
  result += "0.5";
  result += M(MsgPercentEnd);
  return SpeedLine(result);
}
inline std::string SpeedFailed() { return SpeedLine(M(MsgSpeedNotMeasured)); }

// A run's output with each measured speed figure (the number after the
// progress text's backspaces) written as N, as SpeedMeasured() has it.
inline std::string MaskSpeed(const std::string& output) {
  return std::regex_replace(output, std::regex("\b([0-9]+) "), "\bN ");
}

// The /X line of the edge-to-edge measurement, its figure as printed.
inline std::string EdgeSpeedLine(const std::string& figure) {
  return M(MsgMeasuredSpeed) + figure + M(MsgRpmOver) + "200" + M(MsgRevolutions) + "\r\n";
}
inline std::string EdgeSpeedFailed() { return M(MsgMeasuredSpeed) + M(MsgEdgeSpeedNotMeasured) + "\r\n"; }

// A /X run with the extended identification block taken out (the lines
// from the end of each summary up to the speed section), for the tests of
// the lines around it.
inline std::string WithoutExtendedBlock(std::string output) {
  for (size_t at = 0; (at = output.find(M(MsgMiscMedia), at)) != std::string::npos;) {
    const size_t block = output.find("\r\n", at);
    const size_t speed = output.find(M(MsgSpeed), at);
    if (block == std::string::npos || speed == std::string::npos) break;
    output.erase(block + 2, speed - (block + 2));
    at = block;
  }
  return output;
}

// The eight summary lines of the example drive.
inline std::string ExampleSummary() {
  return InThisBuild(
      "  Physical geometry   : 1024 cylinders, 16 heads, 63 sectors.\r\n"
      "  Unformated capacity : 611057664 bytes (582 MB), 592 bytes per sector\r\n"
      "  Formated capacity   : 528482304 bytes (504 MB), 512 bytes per sector\r\n"
      "  Cache memory        : 128 KB\r\n"
      "  Serial number       : ABC0001234\r\n"
      "  Reference           : 2.05\r\n"
      "  Model               : EXAMPLE DRIVE 540A\r\n"
      "  Miscellaneous codes : Media = 5Ah,  Rotational tolerance = 04h\r\n",
      "  Dimensions physiques  : 1024 cylindres, 16 t\x88tes, 63 secteurs.\r\n"
      "  Capacit\x82 non format\x82" "e : 611057664 octets (582 Mo), 592 octets par secteur\r\n"
      "  Capacit\x82 format\x82" "e     : 528482304 octets (504 Mo), 512 octets par secteur\r\n"
      "  M\x82moire cache         : 128 Ko\r\n"
      "  Num\x82ro de s\x82rie       : ABC0001234\r\n"
      "  R\x82" "f\x82rence             : 2.05\r\n"
      "  Mod\x8Ale                : EXAMPLE DRIVE 540A\r\n"
      "  Codes divers          : M\x82" "dia = 5Ah,  Tol\x82rance = 04h\r\n");
}

// "End of identification." and the summary.
inline std::string IdentifiedSummary() { return M(MsgIdentDone) + "\r\n" + ExampleSummary(); }

// The overview table that ends every /A run: its headings.
inline std::string OverviewHeadings() {
  return InThisBuild("Disk Where            Kind Model           Capacity Link     BIOS SMART\r\n",
                     "Disque Emplacement       Type Mod\x8Ale        Capacit\x82 Liaison  BIOS SMART\r\n");
}
// The table after the empty line that parts it from the last controller.
inline std::string Overview(const std::string& rows) { return "\r\n" + OverviewHeadings() + rows; }
// The example drive as the master of the primary channel, without /S.
inline std::string ExampleDriveRow() {
  return InThisBuild("   0 IDE 1F0h master  disk EXAMPLE DRIVE 5   528 MB PIO 0    -    -\r\n",
                     "     0 IDE 1F0h ma\x8Ctre   DD   EXAMPLE DRIVE   528 Mo PIO 0    -    -\r\n");
}
