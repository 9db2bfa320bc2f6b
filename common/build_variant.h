// The language of the build, fixed when the program is compiled: the French
// program is compiled with DRVSCOPE_FRENCH=1, the English one without it.
#pragma once

#if defined(DRVSCOPE_FRENCH) && DRVSCOPE_FRENCH
inline constexpr bool kFrenchBuild = true;
#else
inline constexpr bool kFrenchBuild = false;
#endif

// "-" accepted in place of "/" before an option (English only).
inline constexpr bool kDashIsOptionPrefix = !kFrenchBuild;
// "/H" asks for the help besides "/?" (English only).
inline constexpr bool kHelpOnSlashH = !kFrenchBuild;
// A failed write to standard output ends the program at once (French only).
inline constexpr bool kFailedWriteIsFatal = kFrenchBuild;
// Elapsed seconds worked out in 80-bit extended precision (English) or
// entirely in the 6-byte real format (French).
inline constexpr bool kElapsedInExtendedPrecision = !kFrenchBuild;

// The UEFI programs (DRVSCOPE.EFI): their help names /R, the option that
// reads every drive directly instead of through the firmware.
#if defined(DRVSCOPE_UEFI) && DRVSCOPE_UEFI
inline constexpr bool kUefiProgram = true;
#else
inline constexpr bool kUefiProgram = false;
#endif
