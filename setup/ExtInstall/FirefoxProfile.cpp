/*
 * Finds the first profile's folder from profiles.ini and leaves an empty marker file in it.
 * GetFireFoxProfilePath builds the ini's path, AutoRegPath turns its entry into a resolved path or
 * nothing, and CreateEmptyFile runs only when there is one. A refused profile still gives "True";
 * only an exception becomes the message.
 */
#include "setup/ExtInstall/FirefoxProfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "platform/base/text.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace vl::extinstall {
namespace {

namespace fs = std::filesystem;

// Whether `inner` lies strictly below `outer` (both resolved).
bool StrictlyInside(const fs::path& inner, const fs::path& outer) {
    // Whole path components are compared, so "/a/bc" is not inside "/a/b"; equal paths use up both
    // ranges and count as outside.
    const auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end() && i != inner.end();
}

// The empty file, made new: a link or file already there is removed first.
void CreateEmptyFile(const fs::path& file) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(file, ec))) fs::remove(file, ec);
    // O_NOFOLLOW makes the open fail if a link still stands there after the removal.
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}

}  // namespace

std::optional<fs::path> AutoRegPath(const fs::path& profilesIni) {
    const auto read = [&](std::string_view key) {
        return win::profile::GetString(win::FromHostPath(profilesIni), "Profile0", key, "", 4096);
    };
    std::string path = read("Path");
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(profilesIni.parent_path(), ec);
    if (ec) return std::nullopt;
    fs::path profile;
    if (read("IsRelative") == "0") {
        profile = win::ToHostPath(text::FromUtf8(path));
        if (!profile.is_absolute()) return std::nullopt;
    } else {
        // A backslash is an ordinary character in a host path, and joining an absolute path would
        // replace root: "\x\y" becomes "/x/y", then root/x/y.
        std::replace(path.begin(), path.end(), '\\', '/');
        profile = root / fs::path(path).relative_path();
    }
    // Resolved before the test, since ".." or a link could otherwise lead out of root unnoticed.
    profile = fs::weakly_canonical(profile, ec);
    if (ec || !StrictlyInside(profile, root)) return std::nullopt;
    return profile / ".autoreg";
}

std::u16string GetFireFoxProfilePath(const std::u16string& appData) {
    try {
        const fs::path ini = win::ToHostPath(appData + u"Mozilla\\Firefox\\profiles.ini");
        std::error_code ec;
        if (!fs::exists(ini, ec)) return u"True";
        if (const auto autoreg = AutoRegPath(ini)) CreateEmptyFile(*autoreg);
        return u"True";
    } catch (const std::exception& e) {
        return u"An error occured retrieving the path to your Firefox Profile folder. The error "
               u"was reported as " +
               text::FromUtf8(e.what());
    }
}

}  // namespace vl::extinstall
