/*
 * Fetches the update server's reference file and reads the version it offers. FetchNewestVersion
 * makes a PrivateTempFolder, has DownloadReferenceFile save Version.ini in it and reads the value,
 * and the folder object removes everything when the function returns. An empty result stands for
 * failure on any of these steps.
 */
#include "setup/UpdateFetch/Download_INI.h"

#include <stdlib.h>

#include <system_error>

#include "platform/base/text.h"
#include "platform/desktop/message_box.h"
#include "platform/http/download.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace fs = std::filesystem;

namespace vl::updatefetch {
namespace {

// A reference file is a few lines; anything much larger is not one.
constexpr std::uint64_t kReferenceFileCap = 64 * 1024;
// However its server answers, the check ends within this (milliseconds).
constexpr std::int32_t kReferenceFileDeadline = 30'000;

void TellDownloadError() {
    desktop::ShowMessageBox(kDownloadErrorText, desktop::kOkOnly | desktop::kExclamation, u"");
}

}  // namespace

std::int32_t DownloadReferenceFile(std::u16string_view address, std::u16string_view folder,
                                   std::u16string_view name) {
    http::DownloadSpec spec{.url = text::ToUtf8(address),
                            .target = win::ToHostPath(win::JoinPath(folder, name)),
                            .maxBytes = kReferenceFileCap,
                            .timeouts = {.total = kReferenceFileDeadline}};
    const auto outcome = http::DownloadToFile(spec);
    // Only a download that could not be attempted is told to the user. Others, such as an error
    // reply, are seen in the return value alone, where 0 means saved.
    if (outcome.result == http::DownloadResult::BadAddress ||
        outcome.result == http::DownloadResult::CannotWrite)
        TellDownloadError();
    return static_cast<std::int32_t>(outcome.result);
}

std::optional<PrivateTempFolder> PrivateTempFolder::Create(const fs::path& parent) {
    std::string pattern = (parent / "UpdateFetch-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's, so it needs the string's own buffer, and
    // `pattern` is the real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;  // made with mode 0700
    return PrivateTempFolder(fs::path(pattern));
}

PrivateTempFolder::PrivateTempFolder(PrivateTempFolder&& other) noexcept
    : path_(std::move(other.path_)) {
    // A moved-from path may still hold its text. Left so, the source's destructor would delete the
    // folder that now belongs to this object.
    other.path_.clear();
}

PrivateTempFolder::~PrivateTempFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    // The overload with an error code reports failure without throwing a filesystem error, which
    // must not leave a destructor.
    fs::remove_all(path_, ignored);
}

std::u16string FetchNewestVersion(std::u16string_view address, std::u16string_view tempFolder) {
    const auto folder = PrivateTempFolder::Create(win::ToHostPath(tempFolder));
    if (!folder) {
        TellDownloadError();
        return u"";
    }
    const std::u16string windowsFolder = win::FromHostPath(folder->path());
    if (DownloadReferenceFile(address, windowsFolder, u"Version.ini") != 0) return u"";
    // The value is read into the result before `folder` is destroyed, so the file still exists at
    // this point.
    return win::profile::GetStringW(win::JoinPath(windowsFolder, u"Version.ini"), u"Version",
                                    u"Version", u"X", 255);
}

}  // namespace vl::updatefetch
