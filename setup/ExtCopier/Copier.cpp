/*
 * Copies a staged plug-in folder into the PDF viewer's plug-in folder once the argument has proved
 * to be the expected one. RunCopier works out both folders and calls CopyFolder for the top folder
 * and for each of two subfolders; CopyFolder hands every regular file to CopyRegularFile. A failed
 * file does not stop the others, and nothing already copied is taken back: the status only tells
 * that something failed.
 */
#include "setup/ExtCopier/Copier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/win/paths.h"
#include "setup/ExtInstall/CopierCommand.h"
#include "setup/common/LaunchAcrobat.h"

namespace vl::extcopier {
namespace {

namespace fs = std::filesystem;

// The status is that of the path itself, so a link to a folder gives false, as does a missing
// path.
bool IsRealFolder(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(folder, ec));
}

// One regular file, read and written without following a link at either end.
bool CopyRegularFile(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    // Asks the opened descriptor, not the path, so the answer holds for the very file that is read
    // below.
    bool ok = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode);
    std::error_code ec;
    // A link in the target's place is removed and replaced by a real file; O_NOFOLLOW would
    // otherwise make the open fail.
    if (ok && fs::is_symlink(fs::symlink_status(to, ec))) fs::remove(to, ec);
    const int out =
        ok ? ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644) : -1;
    ok = out >= 0;
    char buffer[65536];
    while (ok) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = ::write(out, buffer, static_cast<std::size_t>(got)) == got;
    }
    // A write error may show up only on closing, so a failed close counts as a failed copy.
    if (out >= 0 && ::close(out) != 0) ok = false;
    ::close(in);
    return ok;
}

// The regular files of one staged folder into the target folder; false when one failed or the
// staged folder is not a folder of its own (a link).
bool CopyFolder(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(source, ec))) return true;  // nothing staged there
    if (!IsRealFolder(source)) return false;
    // The error code is not looked at here because the next check decides: the target must now be
    // a real folder.
    fs::create_directories(target, ec);
    if (!IsRealFolder(target)) return false;
    bool ok = true;
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        // The copy stands before "&& ok" so that it still runs after an earlier failure.
        // Subfolders are passed over.
        if (fs::is_regular_file(it->symlink_status(ec)))
            ok = CopyRegularFile(it->path(), target / it->path().filename()) && ok;
    }
    // A listing that broke off early leaves ec set and counts as a failure.
    return ok && !ec;
}

}  // namespace

CopierStatus RunCopier(const std::vector<std::u16string>& arguments) {
    if (arguments.size() != 1) return kRefused;
    std::u16string viewer = setup::DetectPDF();
    std::erase(viewer, u'"');
    if (viewer.find(u'\\') == std::u16string::npos) return kRefused;
    const std::u16string plugins = extinstall::ViewerPluginsFolder(viewer);
    const std::u16string data = extinstall::DataFolder();
    if (arguments[0] != extinstall::CopierCommandLine(plugins, data)) return kRefused;

    // The argument spells this folder's name in different letter case; it is only compared, never
    // opened.
    const fs::path staged = win::ToHostPath(data + u"vocaline");
    if (!IsRealFolder(staged)) return kRefused;
    const fs::path target = win::ToHostPath(plugins + u"\\vocaline");
    bool ok = CopyFolder(staged, target);
    for (const char* sub : {"config", "defaults"})
        ok = CopyFolder(staged / sub, target / sub) && ok;
    return ok ? kCopied : kCopyFailed;
}

}  // namespace vl::extcopier
