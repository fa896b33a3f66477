#include "platform/win/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vl::win {

UniqueFd OpenPrivateFolder(const std::filesystem::path& folder, int& error) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = errno;
        return {};
    }
    UniqueFd fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0) {
        // A file or a symbolic link where the folder should be: not a folder of ours.
        error = (errno == ENOTDIR || errno == ELOOP) ? EACCES : errno;
        return {};
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        error = EACCES;
        return {};
    }
    return fd;
}

}  // namespace vl::win
