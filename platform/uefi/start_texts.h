// The lines of a boot-manager start that are the back end's own, around
// the report: code page 437 bytes, in the build's language.
#pragma once
#include "common/build_variant.h"

inline constexpr const char* kTextMore =
    kFrenchBuild ? "-- Une touche : page suivante, \x90" "chap : le tableau --"
                 : "-- Any key: next page, Esc: the table --";
inline constexpr const char* kTextSaved =
    kFrenchBuild ? "Le rapport a \x82t\x82 \x82" "crit dans \\DRVSCOPE.TXT.\r\n"
                 : "The report has been written to \\DRVSCOPE.TXT.\r\n";
inline constexpr const char* kTextNotSaved =
    kFrenchBuild ? "Le rapport n'a pas pu \x88tre \x82" "crit dans \\DRVSCOPE.TXT.\r\n"
                 : "The report could not be written to \\DRVSCOPE.TXT.\r\n";
inline constexpr const char* kTextReturn =
    kFrenchBuild ? "Une touche pour revenir au micrologiciel." : "Press a key to return to the firmware.";
