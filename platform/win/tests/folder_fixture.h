// Folders, links and ACLs made for the tests of the run's folder checks, owned by whom a case says
// (another user's need root: the tests that play nobody skip without it).
#pragma once

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vl::win::testing {

inline constexpr uid_t kNobody = 65534;   // nobody
inline constexpr gid_t kNogroup = 65534;  // nogroup, nobody's own group

inline void MakeTestFolder(const std::filesystem::path& folder, mode_t mode,
                           uid_t owner = ::geteuid(), gid_t group = ::getegid()) {
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0) << folder;
    ASSERT_EQ(::chown(folder.c_str(), owner, group), 0) << folder;
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0) << folder;
}

inline void MakeTestLink(const std::filesystem::path& target, const std::filesystem::path& link,
                         uid_t owner = ::geteuid()) {
    std::filesystem::create_directory_symlink(target, link);
    ASSERT_EQ(::lchown(link.c_str(), owner, static_cast<gid_t>(-1)), 0) << link;
}

// Sets the access ACL (or with ACL_TYPE_DEFAULT the default ACL) of `path` from its text, as
// setfacl takes it.
inline void SetTestAcl(const std::filesystem::path& path, const char* text,
                       acl_type_t type = ACL_TYPE_ACCESS) {
    acl_t acl = ::acl_from_text(text);
    ASSERT_NE(acl, nullptr) << text;
    const int set = ::acl_set_file(path.c_str(), type, acl);
    ::acl_free(acl);
    ASSERT_EQ(set, 0) << path << ": " << text;
}

// Whether a row of a table that plays another user is passed over, as it is without root; its
// reason then joins `skipped`, which the test reports.
inline bool PassedOverWithoutRoot(bool needsRoot, const char* why, std::string& skipped) {
    if (!needsRoot || ::geteuid() == 0) return false;
    skipped += std::string(skipped.empty() ? "" : "; ") + why;
    return true;
}

}  // namespace vl::win::testing
