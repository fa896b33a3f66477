// Which Windows the program runs on, as a version code:
//
//   code  platform id           version  system
//   1     1 (Windows 9x family)  4.0     Windows 95
//   2     1                      4.10    Windows 98
//   3     1                      4.90    Windows Me
//   4     2 (NT family)          4.0     Windows NT 4.0
//   5     2                      5.0     Windows 2000
//   6     2                      5.1     Windows XP
//   7     any other combination          a later or unrecognised system
//
// The version is the machine model's (win::GetVersionEx): by default 6.2 of the NT family, what
// the program sees on every current system without a compatibility manifest, so the code is 7
// and gblnWindows8 is True. A test picks another version with win::model::SetOsVersion; a run
// of the program picks one with the environment variable VOCALINE_WINDOWS_VERSION ("5.1" gives
// Windows XP, and with it the PDF paths that are skipped on Windows 8), read by main.cpp through
// PickVersionFromEnvironment.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/win/system_info.h"

namespace vl::app::WindowsVersionDetect {

std::int16_t GetWindowsVersion();
std::int16_t VersionCode(std::uint32_t platformId, std::uint32_t major, std::uint32_t minor);

inline constexpr std::int16_t kWindowsXP = 6;

// "major.minor" of the NT family ("5.1"); nullopt for anything else.
std::optional<win::OsVersionInfo> ParseVersion(std::string_view text);
// The variable that picks the version a run of the program sees.
inline constexpr const char* kVersionVariable = "VOCALINE_WINDOWS_VERSION";
// When the variable is set, the machine model answers its version from now on. False, and
// nothing changed, when it is set to something that is not a version.
bool PickVersionFromEnvironment();

}  // namespace vl::app::WindowsVersionDetect
