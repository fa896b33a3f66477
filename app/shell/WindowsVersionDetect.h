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
// The version is the machine model's (platform/win's GetVersionEx): 6.2 of the NT family, what
// the program sees on every current system without a compatibility manifest, so the code is 7
// and the program counts as running on Windows 8 or later. A test picks another version with
// win::model::SetOsVersion; a run of the program picks one with VOCALINE_WINDOWS_VERSION (see
// main.cpp), "5.1" giving Windows XP and with it the PDF paths that are skipped on Windows 8.
#pragma once

#include <cstdint>

namespace vl::app::WindowsVersionDetect {

std::int16_t GetWindowsVersion();
std::int16_t VersionCode(std::uint32_t platformId, std::uint32_t major, std::uint32_t minor);

inline constexpr std::int16_t kWindowsXP = 6;

}  // namespace vl::app::WindowsVersionDetect
