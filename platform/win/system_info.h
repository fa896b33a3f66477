// Facts about the machine that programs ask for: the platform's version, the user's temporary
// folder, the long form of a path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vl::win {

constexpr std::uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr std::uint32_t VER_PLATFORM_WIN32_NT = 2;

struct OsVersionInfo {
    std::uint32_t majorVersion = 6;
    std::uint32_t minorVersion = 2;
    std::uint32_t buildNumber = 9200;
    std::uint32_t platformId = VER_PLATFORM_WIN32_NT;
    std::u16string servicePack;
};

// What GetVersionEx answers a program without a compatibility manifest: 6.2 (build 9200) of the
// NT family, unless the model says otherwise.
OsVersionInfo GetVersionEx();

// The user's temporary folder ("user/AppData/Local/Temp" of the machine root), made when
// missing, ending in "\".
std::u16string GetTempPath();

// The long form of an existing path: the path itself, as this file system has no short names.
// nullopt, with the last error ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND, when it does not
// exist.
std::optional<std::u16string> GetLongPathName(std::u16string_view path);

namespace model {
// The version that GetVersionEx answers from now on (a test of an old platform).
void SetOsVersion(const OsVersionInfo& version);
void ResetOsVersion();
}  // namespace model

}  // namespace vl::win
