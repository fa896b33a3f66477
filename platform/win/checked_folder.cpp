#include "platform/win/checked_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "platform/win/new_file.h"
#include "platform/win/others_who_write.h"

namespace vl::win {
namespace {

namespace fs = std::filesystem;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string Uid(uid_t uid) {
    return "uid " + std::to_string(uid);
}

// Links followed on the way, as the system allows (40), and the times a folder missing when looked
// at is there when the walk makes it: someone keeps making and taking it away.
constexpr int kMaxLinks = 40;
constexpr int kMaxRemade = 8;

// A folder on the way, held open: its descriptor, as it was when opened, and its path.
struct Frame {
    UniqueFd fd;
    struct stat st {};
    fs::path at;
};

std::optional<Frame> OpenTop() {
    Frame top{UniqueFd(::open("/", kFolderFlags)), {}, "/"};
    if (!top.fd || ::fstat(top.fd.get(), &top.st) != 0) return std::nullopt;
    return top;
}

// The parts of `path` put at the end of `parts`, or before the rest with `atFront`.
void Append(std::deque<std::string>& parts, const fs::path& path, bool atFront = false) {
    std::vector<std::string> names;
    for (const auto& part : path.relative_path())
        names.push_back(part.string());
    parts.insert(atFront ? parts.begin() : parts.end(), names.begin(), names.end());
}

// The longest link target read: the system's own bound on a path.
constexpr std::size_t kMaxLinkBytes = PATH_MAX;

class Walk {
public:
    Walk(const FolderCheck& check, uid_t user) : check_(check), user_(user) {}

    Result<CheckedFolder, std::string> Run(const fs::path& path) {
        if (!path.is_absolute()) return Refused(" is not an absolute path");
        std::deque<std::string> parts;
        Append(parts, path);
        std::vector<Frame> frames;
        if (auto top = OpenTop()) {
            frames.push_back(std::move(*top));
        } else {
            return Refused(": cannot open /: " + std::string(std::strerror(errno)));
        }
        int links = 0;
        int remade = 0;
        // The name just made by this walk, looked at again in the next turn.
        bool madeNext = false;
        while (!parts.empty()) {
            const std::string name = std::move(parts.front());
            parts.pop_front();
            const bool made = std::exchange(madeNext, false);
            if (name == "." || name.empty()) continue;
            if (name == "..") {
                if (frames.size() > 1) frames.pop_back();
                continue;
            }
            Frame& here = frames.back();
            bool othersWriteSticky = false;
            if (auto fault = AboveFault(here, othersWriteSticky)) return Failure(std::move(*fault));
            const fs::path next = here.at / name;
            struct stat seen {};
            if (::fstatat(here.fd.get(), name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT) return Failure(OpenFault(next));
                if (check_.missing == MissingFolders::Stop)
                    return CheckedFolder{std::move(here.fd), false, here.st.st_dev, here.st.st_ino};
                // Made here or, between the two calls, by someone else: what is there is looked at
                // again either way, as if it had been there. Made with the user's access alone:
                // under a default ACL the mode's group bits become the mask over every entry it
                // names, so no other user may make anything in it before KeepToOwner below.
                if (::mkdirat(here.fd.get(), name.c_str(), 0700) != 0) {
                    if (errno != EEXIST)
                        return Failure(check_.subject + ": cannot make " + next.string() + ": " +
                                       std::strerror(errno));
                    if (++remade > kMaxRemade) return Failure(Changed(next));
                } else {
                    madeNext = true;
                }
                parts.push_front(name);
                continue;
            }
            if (othersWriteSticky && seen.st_uid != user_)
                return Failure(check_.subject + " lies in " + next.string() + ", another user's (" +
                               Uid(seen.st_uid) + "), in " + here.at.string() +
                               ", where other users may make folders; give a " + check_.kind +
                               " in a folder of your own");
            if (S_ISLNK(seen.st_mode)) {
                // Followed as the system follows it, when only the user or root can have made or
                // changed it there: the folder holding it passed the checks above.
                if (seen.st_uid != user_ && seen.st_uid != 0)
                    return Failure(check_.subject + ": " + next.string() +
                                   " is a link of another user's (" + Uid(seen.st_uid) + ")");
                if (++links > kMaxLinks)
                    return Failure(check_.subject + ": too many links on the way to it");
                const auto target = ReadLinkAt(here.fd.get(), name, seen);
                if (!target) return Failure(Changed(next));
                Append(parts, *target, /*atFront=*/true);
                if (target->is_absolute()) frames.resize(1);
                continue;
            }
            UniqueFd child(::openat(here.fd.get(), name.c_str(), kFolderFlags));
            if (!child) return Failure(OpenFault(next));
            struct stat childSt {};
            if (::fstat(child.get(), &childSt) != 0) return Failure(OpenFault(next));
            if (childSt.st_dev != seen.st_dev || childSt.st_ino != seen.st_ino)
                return Failure(Changed(next));
            // A folder this walk made has the user's hands only, whatever a default list of the
            // folder above would have given it.
            if (made && childSt.st_uid == user_) {
                if (const int error = KeepToOwner(child.get(), LessUmask(0777)))
                    return Failure(check_.subject + ": cannot keep " + next.string() +
                                   " to the user: " + std::strerror(error));
                if (::fstat(child.get(), &childSt) != 0) return Failure(OpenFault(next));
            }
            frames.push_back({std::move(child), childSt, next});
        }
        Frame& target = frames.back();
        if (auto fault = TargetFault(target)) return Failure(std::move(*fault));
        // What the run makes in the user's own folder inherits nothing from a default list there.
        if (check_.role == FolderRole::Own && check_.missing == MissingFolders::Make &&
            ::fremovexattr(target.fd.get(), "system.posix_acl_default") != 0 && errno != ENODATA &&
            errno != ENOTSUP)
            return Refused(": cannot remove its default ACL: " + std::string(std::strerror(errno)));
        return CheckedFolder{std::move(target.fd), true, target.st.st_dev, target.st.st_ino};
    }

private:
    Failure<std::string> Refused(const std::string& why) const {
        return Failure(check_.subject + why);
    }

    // A folder above the one asked for that lets another user replace what lies below it. One
    // that others may write in only as its sticky bit allows sets `othersWriteSticky`: the next
    // folder must then be the user's.
    std::optional<std::string> AboveFault(const Frame& folder, bool& othersWriteSticky) const {
        const fs::path& at = folder.at;
        const struct stat& st = folder.st;
        if (!S_ISDIR(st.st_mode)) return check_.subject + ": " + at.string() + " is not a folder";
        if (st.st_uid != user_ && st.st_uid != 0)
            return check_.subject + " lies in " + at.string() + ", another user's (" +
                   Uid(st.st_uid) + "); give a " + check_.kind + " in a folder of your own";
        const std::string others = OthersWhoWrite(folder.fd.get(), st, user_);
        if (others.empty()) return std::nullopt;
        if (st.st_mode & S_ISVTX) {
            othersWriteSticky = true;
            return std::nullopt;
        }
        return check_.subject + " lies in " + at.string() + ", where other users may write (" +
               others + "); give a " + check_.kind + " in a folder of your own";
    }

    std::optional<std::string> TargetFault(const Frame& folder) const {
        const struct stat& st = folder.st;
        if (!S_ISDIR(st.st_mode)) return check_.subject + " is not a folder";
        if (check_.role == FolderRole::Holder) {
            // The file is renamed in: a folder others may write in holds it, but not one of
            // another user's, who may replace it or the folder's way to it when they please.
            if (st.st_uid == user_ || st.st_uid == 0) return std::nullopt;
            return check_.subject + " lies in " + folder.at.string() + ", another user's (" +
                   Uid(st.st_uid) + "); give a " + check_.kind + " in a folder of your own";
        }
        if (st.st_uid != user_)
            return check_.subject + " belongs to another user (" + Uid(st.st_uid) + ")";
        const std::string others = OthersWhoWrite(folder.fd.get(), st, user_);
        if (others.empty()) return std::nullopt;
        const bool byAcl = others.find("ACL") != std::string::npos;
        return check_.subject + " may be written by other users (" + others + "; " +
               (byAcl ? "setfacl -b" : "chmod go-w") + " makes it the user's alone)";
    }

    std::string Changed(const fs::path& folder) const {
        return check_.subject + ": " + folder.string() + " changed while it was checked";
    }

    // Why a folder of the path, there or just made, could not be opened as one.
    std::string OpenFault(const fs::path& folder) const {
        const int error = errno;
        if (error == ENOENT)
            return check_.subject + ": " + folder.string() + " went away while it was checked";
        // It was no link when it was looked at.
        if (error == ELOOP) return Changed(folder);
        if (error == ENOTDIR) return check_.subject + ": " + folder.string() + " is not a folder";
        return check_.subject + ": cannot open " + folder.string() + ": " + std::strerror(error);
    }

    const FolderCheck& check_;
    uid_t user_;
};

}  // namespace

// Its size as looked at is a first guess only: the system's own links (those of /proc) give 0
// there.
std::optional<fs::path> ReadLinkAt(int folder, const std::string& name, const struct stat& seen) {
    std::string target(std::max<std::size_t>(static_cast<std::size_t>(seen.st_size) + 1, 256),
                       '\0');
    for (;;) {
        const ssize_t length = ::readlinkat(folder, name.c_str(), target.data(), target.size());
        if (length <= 0) return std::nullopt;
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return fs::path(target);
        }
        if (target.size() > kMaxLinkBytes) return std::nullopt;
        target.resize(target.size() * 2);
    }
}

Result<UniqueFd, std::string> OpenObeyedFile(const CheckedFolder& folder, const std::string& name,
                                             const std::string& subject) {
    const uid_t user = ::geteuid();
    const auto usersOrRoots = [user](const struct stat& st) {
        return st.st_uid == user || st.st_uid == 0;
    };
    if (auto fault = ObeyedFolderFault(folder, subject)) return Failure(std::move(*fault));
    UniqueFd file(
        ::openat(folder.fd.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file) {
        if (errno == ELOOP) return Failure(subject + " is a link; give the file itself");
        return Failure(subject + ": cannot open it: " + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Failure(subject + " is not a file");
    if (!usersOrRoots(st)) return Failure(subject + " is another user's (" + Uid(st.st_uid) + ")");
    if (const auto others = OthersWhoWrite(file.get(), st, user); !others.empty())
        return Failure(subject + " may be written by other users (" + others + ")");
    return file;
}

std::optional<std::string> ObeyedFolderFault(const CheckedFolder& folder,
                                             const std::string& subject) {
    const uid_t user = ::geteuid();
    struct stat above {};
    if (::fstat(folder.fd.get(), &above) != 0)
        return subject + ": cannot look at its folder: " + std::strerror(errno);
    if (above.st_uid != user && above.st_uid != 0)
        return subject + " lies in a folder of another user's (" + Uid(above.st_uid) + ")";
    if (const auto others = OthersWhoWrite(folder.fd.get(), above, user);
        !others.empty() && !(above.st_mode & S_ISVTX))
        return subject + " lies in a folder where other users may write (" + others +
               "), who could put a file of theirs in its place; keep it in a folder of your own";
    return std::nullopt;
}

Result<CheckedFolder, std::string> OpenCheckedFolder(const std::filesystem::path& path,
                                                     const FolderCheck& check) {
    return Walk(check, ::geteuid()).Run(path);
}

}  // namespace vl::win
