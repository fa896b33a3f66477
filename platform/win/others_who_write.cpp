#include "platform/win/others_who_write.h"

#include <acl/libacl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace vl::win {
namespace {

// Who may write, as data: the first writer found, formatted at the edge (Said).
struct Writer {
    enum Kind { Nobody, Others, OwningGroup, NamedUser, NamedGroup, Unreadable };
    Kind kind = Nobody;
    id_t id = 0;    // the group or user named
    int error = 0;  // why the list could not be read
};

std::string Mode(const struct stat& st) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%o", static_cast<unsigned>(st.st_mode & 07777));
    return digits;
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

using AclPointer =
    std::unique_ptr<std::remove_pointer_t<acl_t>, decltype([](acl_t acl) { ::acl_free(acl); })>;

bool MayWrite(acl_entry_t entry) {
    acl_permset_t permissions = nullptr;
    return ::acl_get_permset(entry, &permissions) == 0 &&
           ::acl_get_perm(permissions, ACL_WRITE) == 1;
}

// Who besides the user (and root) may write by the list `acl`, an access list or a default one:
// the first entry that lets them, under the list's mask; `group` is the group that its owning
// group's entry stands for.
Writer WriterByList(acl_t acl, gid_t group, uid_t user) {
    // The mask bounds every entry but the owner's and others'; a list of three entries has none.
    bool maskWrites = true;
    acl_entry_t entry = nullptr;
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag{};
        if (::acl_get_tag_type(entry, &tag) == 0 && tag == ACL_MASK) maskWrites = MayWrite(entry);
    }
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag{};
        if (::acl_get_tag_type(entry, &tag) != 0 || !MayWrite(entry)) continue;
        if (tag == ACL_OTHER) return {Writer::Others};
        if (!maskWrites) continue;
        if (tag == ACL_GROUP_OBJ && GroupHasOthers(group, user))
            return {Writer::OwningGroup, group};
        if (tag != ACL_USER && tag != ACL_GROUP) continue;
        const auto* id = static_cast<const id_t*>(::acl_get_qualifier(entry));
        if (!id) return {Writer::Unreadable, 0, errno};
        const id_t named = *id;
        ::acl_free(const_cast<id_t*>(id));
        if (tag == ACL_USER && named != user && named != 0) return {Writer::NamedUser, named};
        if (tag == ACL_GROUP && GroupHasOthers(named, user)) return {Writer::NamedGroup, named};
    }
    return {};
}

// The access list of what `fd` is, or with `atName` of the entry of that name in the folder `fd`
// (read through the folder, which a file the user may not open does not keep from it); nothing
// with errno set where it cannot be read.
AclPointer AccessList(int fd, const char* atName) {
    if (!atName) return AclPointer(::acl_get_fd(fd));
    const std::string path = "/proc/self/fd/" + std::to_string(fd) + "/" + atName;
    return AclPointer(::acl_get_file(path.c_str(), ACL_TYPE_ACCESS));
}

Writer WriterOf(int fd, const char* atName, const struct stat& st, uid_t user) {
    if (st.st_mode & S_IWOTH) return {Writer::Others};
    // Under an ACL the group's bits are its mask, which bounds every entry it names: without
    // their write no entry but others' lets anyone write.
    if (!(st.st_mode & S_IWGRP)) return {};
    const AclPointer acl = AccessList(fd, atName);
    if (!acl) {
        if (errno != ENOTSUP) return {Writer::Unreadable, 0, errno};
        if (GroupHasOthers(st.st_gid, user)) return {Writer::OwningGroup, st.st_gid};
        return {};
    }
    return WriterByList(acl.get(), st.st_gid, user);
}

// Which list a writer was found in: the access ACL (or the mode bits) or the default ACL.
enum class List { Access, Default };

// What a refusal says of `writer`, found in `list` of what `st` is.
std::string Said(const Writer& writer, const struct stat& st, List list) {
    const std::string acl = list == List::Access ? "its ACL" : "its default ACL";
    const std::string id = std::to_string(writer.id);
    switch (writer.kind) {
        case Writer::Nobody:
            return {};
        case Writer::Others:
            return list == List::Access ? "mode " + Mode(st) : acl + " lets others write";
        case Writer::OwningGroup:
            if (list == List::Access)
                return "its group, gid " + id + ", has other members; mode " + Mode(st);
            return acl + " lets its group, gid " + id + ", which has other members, write";
        case Writer::NamedUser:
            return acl + " lets uid " + id + " write";
        case Writer::NamedGroup:
            return acl + " lets gid " + id + ", which has other members, write";
        case Writer::Unreadable:
            return acl + " cannot be read: " + std::string(std::strerror(writer.error));
    }
    return {};
}

// The list of what is made in the folder `fd`: its default ACL (no entries when it has none).
AclPointer DefaultList(int fd) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    return AclPointer(::acl_get_file(path.c_str(), ACL_TYPE_DEFAULT));
}

}  // namespace

std::string OthersWhoWrite(int fd, const struct stat& st, uid_t user) {
    return Said(WriterOf(fd, nullptr, st, user), st, List::Access);
}

std::string OthersWhoWriteAt(int folder, const std::string& name, const struct stat& st,
                             uid_t user) {
    return Said(WriterOf(folder, name.c_str(), st, user), st, List::Access);
}

std::string OthersWhoInherit(int fd, const struct stat& st, uid_t user) {
    // Most folders have none: one look says so.
    if (::fgetxattr(fd, "system.posix_acl_default", nullptr, 0) < 0 &&
        (errno == ENODATA || errno == ENOTSUP))
        return {};
    const AclPointer list = DefaultList(fd);
    if (!list) {
        if (errno == ENOTSUP || errno == ENODATA) return {};
        return Said({Writer::Unreadable, 0, errno}, st, List::Default);
    }
    // What is made takes the folder's group where the folder is set-group-ID, else the group of
    // the process that makes it.
    const gid_t group = (st.st_mode & S_ISGID) ? st.st_gid : ::getegid();
    return Said(WriterByList(list.get(), group, user), st, List::Default);
}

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

}  // namespace vl::win
