/*
 * Reduces a platform id and version numbers to one small code, and can make the machine model
 * report a version chosen through an environment variable. GetWindowsVersion asks the model on
 * each call and keeps nothing, so PickVersionFromEnvironment affects only the calls made after it.
 * Between the variable and the model, ParseVersion lets only a complete pair of numbers through.
 */
#include "app/shell/WindowsVersionDetect.h"

#include <charconv>
#include <cstdlib>

namespace vl::app::WindowsVersionDetect {
namespace {

// A decimal number at the start of `text`, which then begins after it.
std::optional<std::uint32_t> TakeNumber(std::string_view& text) {
    // from_chars takes no leading blank or sign and reports a number too large for 32 bits as an
    // error; `text` is then left as it was.
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    text.remove_prefix(end - text.data());
    return value;
}

}  // namespace

std::int16_t VersionCode(std::uint32_t platformId, std::uint32_t major, std::uint32_t minor) {
    if (platformId == win::VER_PLATFORM_WIN32_WINDOWS && major == 4) {
        if (minor == 0) return 1;
        if (minor == 10) return 2;
        if (minor == 90) return 3;
    }
    if (platformId == win::VER_PLATFORM_WIN32_NT) {
        if (major == 4 && minor == 0) return 4;
        if (major == 5 && minor == 0) return 5;
        if (major == 5 && minor == 1) return 6;
    }
    // NT 5.2 and 6.2, for example, match no pair above and end here.
    return 7;
}

std::int16_t GetWindowsVersion() {
    const auto version = win::GetVersionEx();
    return VersionCode(version.platformId, version.majorVersion, version.minorVersion);
}

std::optional<win::OsVersionInfo> ParseVersion(std::string_view text) {
    const auto major = TakeNumber(text);
    if (!major || !text.starts_with('.')) return std::nullopt;
    text.remove_prefix(1);
    const auto minor = TakeNumber(text);
    // Nothing may follow the second number: "5.1" leaves an empty text here, while "5.1.2" leaves
    // ".2" and is refused.
    if (!minor || !text.empty()) return std::nullopt;
    return win::OsVersionInfo{.majorVersion = *major,
                              .minorVersion = *minor,
                              .buildNumber = 0,
                              .platformId = win::VER_PLATFORM_WIN32_NT,
                              .servicePack = {}};
}

bool PickVersionFromEnvironment() {
    const char* text = std::getenv(kVersionVariable);
    if (!text) return true;
    const auto version = ParseVersion(text);
    if (!version) return false;
    win::model::SetOsVersion(*version);
    return true;
}

}  // namespace vl::app::WindowsVersionDetect
