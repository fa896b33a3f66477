#include "platform/win/checked_folder.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

class Walk {
public:
    Walk(const FolderCheck& check, uid_t user) : check_(check), user_(user) {}

    Result<CheckedFolder, std::string> Run(const fs::path& resolved) {
        if (!resolved.is_absolute()) return Refused(" is not an absolute path");
        std::vector<std::string> parts;
        for (const auto& part : resolved.relative_path()) {
            const std::string name = part.string();
            if (name.empty()) continue;
            if (name == "." || name == "..") return Refused(" is not a resolved path");
            parts.push_back(name);
        }
        UniqueFd folder(::open("/", kFolderFlags));
        fs::path at = "/";
        struct stat st {};
        if (!folder || ::fstat(folder.get(), &st) != 0)
            return Refused(": cannot open /: " + std::string(std::strerror(errno)));
        for (std::size_t i = 0;; ++i) {
            if (i == parts.size()) {
                if (auto fault = TargetFault(st)) return Failure(std::move(*fault));
                return CheckedFolder{std::move(folder), true, st.st_dev, st.st_ino};
            }
            bool othersWriteSticky = false;
            if (auto fault = AboveFault(at, st, othersWriteSticky))
                return Failure(std::move(*fault));
            const fs::path next = at / parts[i];
            UniqueFd child(::openat(folder.get(), parts[i].c_str(), kFolderFlags));
            if (!child && errno == ENOENT) {
                if (check_.missing == MissingFolders::Stop)
                    return CheckedFolder{std::move(folder), false, st.st_dev, st.st_ino};
                // Made here or, between the two calls, by someone else: what is there is checked
                // either way.
                if (::mkdirat(folder.get(), parts[i].c_str(), 0777) != 0 && errno != EEXIST)
                    return Failure(check_.subject + ": cannot make " + next.string() + ": " +
                                   std::strerror(errno));
                child = UniqueFd(::openat(folder.get(), parts[i].c_str(), kFolderFlags));
            }
            if (!child) return Failure(OpenFault(next));
            struct stat childSt {};
            if (::fstat(child.get(), &childSt) != 0) return Failure(OpenFault(next));
            if (othersWriteSticky && childSt.st_uid != user_)
                return Failure(check_.subject + " lies in " + next.string() + ", another user's (" +
                               Uid(childSt.st_uid) + "), in " + at.string() +
                               ", where other users may make folders; give a " + check_.kind +
                               " in a folder of your own");
            folder = std::move(child);
            st = childSt;
            at = next;
        }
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

    // Why a folder of the path, there or just made, could not be opened as one.
    std::string OpenFault(const fs::path& folder) const {
        const int error = errno;
        if (error == ENOENT)
            return check_.subject + ": " + folder.string() + " went away while it was checked";
        // The path was resolved: a link found now was put there since.
        if (error == ELOOP)
            return check_.subject + ": " + folder.string() +
                   " changed while it was checked (it is a link now)";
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

Result<CheckedFolder, std::string> OpenCheckedFolder(const std::filesystem::path& resolved,
                                                     const FolderCheck& check) {
    return Walk(check, ::geteuid()).Run(resolved);
}

}  // namespace vl::win
