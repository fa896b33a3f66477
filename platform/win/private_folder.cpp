#include "platform/win/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vl::win {
namespace {

constexpr mode_t kGroupAndOthers = 077;

// EACCES unless the opened folder is a directory of the user's; 0 when it is.
int CheckOwnFolder(int fd, struct stat& st) {
    if (::fstat(fd, &st) != 0) return errno;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() ? 0 : EACCES;
}

// A file or a symbolic link where a folder should be is no folder of ours.
int OpenFailure() {
    return (errno == ENOTDIR || errno == ELOOP) ? EACCES : errno;
}

// The holder, opened for reading so that its mode can be changed through the descriptor.
UniqueFd OpenHolder(const std::filesystem::path& holder, int& error) {
    if (::mkdir(holder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = errno;
        return {};
    }
    UniqueFd fd(::open(holder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!fd) {
        error = OpenFailure();
        return {};
    }
    if ((error = CheckOwnFolder(fd.get(), st)) != 0) return {};
    if ((st.st_mode & kGroupAndOthers) != 0 && ::fchmod(fd.get(), st.st_mode & 0700) != 0) {
        error = EACCES;
        return {};
    }
    return fd;
}

}  // namespace

UniqueFd OpenPrivateFolder(const std::filesystem::path& folder, int& error) {
    const UniqueFd holder = OpenHolder(folder.parent_path(), error);
    if (!holder) return {};
    const std::string name = folder.filename().string();
    if (::mkdirat(holder.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
        error = errno;
        return {};
    }
    UniqueFd fd(
        ::openat(holder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!fd) {
        error = OpenFailure();
        return {};
    }
    if ((error = CheckOwnFolder(fd.get(), st)) != 0) return {};
    if ((st.st_mode & kGroupAndOthers) != 0) {
        error = EACCES;
        return {};
    }
    return fd;
}

}  // namespace vl::win
