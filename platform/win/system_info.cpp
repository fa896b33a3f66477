/*
 * Keeps one process-wide version value, which the model functions replace and GetVersionEx reads,
 * while the path functions hold no state here and consult the file system at each call.
 */
#include "platform/win/system_info.h"

#include <filesystem>
#include <mutex>

#include "platform/base/text.h"
#include "platform/win/files.h"
#include "platform/win/last_error.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"

namespace vl::win {
namespace {

std::mutex gVersionMutex;
OsVersionInfo gVersion;

}  // namespace

OsVersionInfo GetVersionEx() {
    std::lock_guard lock(gVersionMutex);
    // The copy is made under the lock, since servicePack is a string that a setter may be
    // replacing on another thread.
    return gVersion;
}

std::u16string GetTempPath() {
    const auto folder = Machine::Root() / "user" / "AppData" / "Local" / "Temp";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return FromHostPath(folder) + u"\\";
}

std::optional<std::u16string> GetLongPathName(std::u16string_view path) {
    if (files::Exists(path)) return std::u16string(path);
    const auto folder = FolderPart(path);
    // An empty folder part counts as an existing folder, so only a named folder that is missing
    // gives ERROR_PATH_NOT_FOUND.
    SetLastError(folder.empty() || files::IsFolder(folder) ? ERROR_FILE_NOT_FOUND
                                                           : ERROR_PATH_NOT_FOUND);
    return std::nullopt;
}

void model::SetOsVersion(const OsVersionInfo& version) {
    std::lock_guard lock(gVersionMutex);
    gVersion = version;
}

void model::ResetOsVersion() {
    std::lock_guard lock(gVersionMutex);
    gVersion = OsVersionInfo{};
}

}  // namespace vl::win
