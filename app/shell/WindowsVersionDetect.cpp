#include "app/shell/WindowsVersionDetect.h"

#include "app/shell/OsVersion.h"

namespace vl::app::WindowsVersionDetect {

std::int16_t VersionCode(std::uint32_t platformId, std::uint32_t major, std::uint32_t minor) {
    if (platformId == 1 && major == 4) {
        if (minor == 0) return 1;
        if (minor == 10) return 2;
        if (minor == 90) return 3;
    }
    if (platformId == 2) {
        if (major == 4 && minor == 0) return 4;
        if (major == 5 && minor == 0) return 5;
        if (major == 5 && minor == 1) return 6;
    }
    return 7;
}

std::int16_t GetWindowsVersion() {
    const auto version = CurrentOsVersion();
    return VersionCode(version.platformId, version.majorVersion, version.minorVersion);
}

}  // namespace vl::app::WindowsVersionDetect
