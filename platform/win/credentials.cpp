/*
 * Compares the effective ids, then the supplementary groups, with root and the group
 * kAdministratorsGroup names, and stops at the first match.
 */
#include "platform/win/credentials.h"

#include <grp.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vl::win {

bool IsAdministrator() {
    if (::geteuid() == 0) return true;
    const std::string name(kAdministratorsGroup);
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    // getgrnam_r also returns 0 when no such group exists, leaving `found` null, so both are
    // tested.
    if (::getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    const gid_t administrators = found->gr_gid;
    if (::getegid() == administrators) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // On failure this is -1: the loop below does not run and the answer is false.
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<std::size_t>(i)] == administrators) return true;
    return false;
}

}  // namespace vl::win
