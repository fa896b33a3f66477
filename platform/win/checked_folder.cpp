#include "platform/win/checked_folder.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

namespace vl::win {
namespace {

namespace fs = std::filesystem;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string Mode(const struct stat& st) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%o", static_cast<unsigned>(st.st_mode & 07777));
    return digits;
}

std::string Uid(uid_t uid) {
    return "uid " + std::to_string(uid);
}

// Who besides the user may write in the folder: "" when no one may; else what the refusal says
// of it (the mode, and the group when it is the group).
std::string OthersWhoWrite(const struct stat& st, uid_t user) {
    if (st.st_mode & S_IWOTH) return "mode " + Mode(st);
    if ((st.st_mode & S_IWGRP) && GroupHasOthers(st.st_gid, user))
        return "its group, gid " + std::to_string(st.st_gid) + ", has other members; mode " +
               Mode(st);
    return {};
}

// The user id of the user called `name`; nothing when there is no such user.
std::optional<uid_t> UserId(const std::string& name) {
    std::vector<char> buffer(1024);
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int error = ::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 4);
            continue;
        }
        if (error != 0 || !found) return std::nullopt;
        return entry.pw_uid;
    }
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

// What the link `name` in `folder` (`seen` as it was looked at) names; nothing when it is no
// longer that link.
std::optional<fs::path> ReadLink(int folder, const std::string& name, const struct stat& seen) {
    std::string target(static_cast<std::size_t>(seen.st_size) + 1, '\0');
    const ssize_t length = ::readlinkat(folder, name.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size() || length == 0)
        return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    return fs::path(target);
}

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
        while (!parts.empty()) {
            const std::string name = std::move(parts.front());
            parts.pop_front();
            if (name == "." || name.empty()) continue;
            if (name == "..") {
                if (frames.size() > 1) frames.pop_back();
                continue;
            }
            Frame& here = frames.back();
            bool othersWriteSticky = false;
            if (auto fault = AboveFault(here.at, here.st, othersWriteSticky))
                return Failure(std::move(*fault));
            const fs::path next = here.at / name;
            struct stat seen {};
            if (::fstatat(here.fd.get(), name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT) return Failure(OpenFault(next));
                if (check_.missing == MissingFolders::Stop)
                    return CheckedFolder{std::move(here.fd), false, here.st.st_dev, here.st.st_ino};
                // Made here or, between the two calls, by someone else: what is there is looked at
                // again either way, as if it had been there.
                if (::mkdirat(here.fd.get(), name.c_str(), 0777) != 0) {
                    if (errno != EEXIST)
                        return Failure(check_.subject + ": cannot make " + next.string() + ": " +
                                       std::strerror(errno));
                    if (++remade > kMaxRemade) return Failure(Changed(next));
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
                const auto target = ReadLink(here.fd.get(), name, seen);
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
            frames.push_back({std::move(child), childSt, next});
        }
        Frame& target = frames.back();
        if (auto fault = TargetFault(target.st)) return Failure(std::move(*fault));
        return CheckedFolder{std::move(target.fd), true, target.st.st_dev, target.st.st_ino};
    }

private:
    Failure<std::string> Refused(const std::string& why) const {
        return Failure(check_.subject + why);
    }

    // A folder above the one asked for that lets another user replace what lies below it. One
    // that others may write in only as its sticky bit allows sets `othersWriteSticky`: the next
    // folder must then be the user's.
    std::optional<std::string> AboveFault(const fs::path& at, const struct stat& st,
                                          bool& othersWriteSticky) const {
        if (!S_ISDIR(st.st_mode)) return check_.subject + ": " + at.string() + " is not a folder";
        if (st.st_uid != user_ && st.st_uid != 0)
            return check_.subject + " lies in " + at.string() + ", another user's (" +
                   Uid(st.st_uid) + "); give a " + check_.kind + " in a folder of your own";
        const std::string others = OthersWhoWrite(st, user_);
        if (others.empty()) return std::nullopt;
        if (st.st_mode & S_ISVTX) {
            othersWriteSticky = true;
            return std::nullopt;
        }
        return check_.subject + " lies in " + at.string() + ", where other users may write (" +
               others + "); give a " + check_.kind + " in a folder of your own";
    }

    std::optional<std::string> TargetFault(const struct stat& st) const {
        if (!S_ISDIR(st.st_mode)) return check_.subject + " is not a folder";
        if (check_.role == FolderRole::Holder) return std::nullopt;
        if (st.st_uid != user_)
            return check_.subject + " belongs to another user (" + Uid(st.st_uid) + ")";
        const std::string others = OthersWhoWrite(st, user_);
        if (others.empty()) return std::nullopt;
        return check_.subject + " may be written by other users (" + others +
               "; chmod go-w makes it the user's alone)";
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

bool GroupHasOthers(gid_t group, uid_t user) {
    const auto other = [user](uid_t uid) { return uid != user && uid != 0; };
    std::vector<std::string> members;
    {
        std::vector<char> buffer(1024);
        for (;;) {
            struct group entry {};
            struct group* found = nullptr;
            const int error = ::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found);
            if (error == ERANGE && buffer.size() < (1u << 20)) {
                buffer.resize(buffer.size() * 4);
                continue;
            }
            // A group the system cannot name: who is in it is not known.
            if (error != 0 || !found) return true;
            for (char** member = entry.gr_mem; member && *member; ++member)
                members.emplace_back(*member);
            break;
        }
    }
    for (const auto& name : members) {
        const auto member = UserId(name);
        if (!member || other(*member)) return true;
    }
    // The users whose own group it is are in it too, named or not. getpwent walks a list
    // shared by the process: the callers are the run's tools, on one thread.
    bool others = false;
    ::setpwent();
    while (const struct passwd* entry = ::getpwent()) {
        if (entry->pw_gid == group && other(entry->pw_uid)) {
            others = true;
            break;
        }
    }
    ::endpwent();
    return others;
}

Result<CheckedFolder, std::string> OpenCheckedFolder(const std::filesystem::path& path,
                                                     const FolderCheck& check) {
    return Walk(check, ::geteuid()).Run(path);
}

}  // namespace vl::win
