#include "platform/win/new_file.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

namespace vl::win {
namespace {

// Names taken by other files (or put there by someone racing) are passed over; this many tries
// of random names all taken means something other than chance.
constexpr int kNameTries = 100;

std::string RandomSuffix() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(10, 'x');
    for (char& c : suffix)
        c = kLetters[random() % (sizeof kLetters - 1)];
    return suffix;
}

}  // namespace

Result<NewFile, NewFileError> NewFile::Create(const std::filesystem::path& path, mode_t mode) {
    const auto fail = [&](int code, const std::string& why) {
        return Failure(NewFileError{code, path.string() + ": " + why});
    };
    // The errno of the call that failed, and its sentence.
    const auto failed = [&](int code, const std::string& what) {
        return fail(code, what + ": " + std::strerror(code));
    };
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") return fail(EINVAL, "names no file");
    const std::filesystem::path parent = path.parent_path();
    UniqueFd folder(
        ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return failed(errno, "cannot open its folder");
    for (int i = 0; i < kNameTries; ++i) {
        // A short name of its own, whatever the length of the name given: a name of up to the
        // system's 255 bytes can be written.
        std::string own = ".new-" + RandomSuffix();
        // Under a default ACL the mode's group bits become the mask over every named entry: none.
        UniqueFd file(::openat(folder.get(), own.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file) {
            NewFile made(path, std::move(folder), std::move(own), std::move(file));
            if (const int error = KeepToOwner(made.fd(), mode))
                return failed(error, "cannot keep the new file to the user");
            return made;
        }
        if (errno != EEXIST) return failed(errno, "cannot make a file");
    }
    return fail(EEXIST, "cannot make a file: every name tried was taken");
}

NewFile::~NewFile() {
    RemoveUnplaced();
}

NewFile::NewFile(NewFile&& other) noexcept
    : path_(std::move(other.path_)),
      folder_(std::move(other.folder_)),
      name_(std::exchange(other.name_, {})),
      file_(std::move(other.file_)) {}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
    if (this != &other) {
        RemoveUnplaced();
        path_ = std::move(other.path_);
        folder_ = std::move(other.folder_);
        name_ = std::exchange(other.name_, {});
        file_ = std::move(other.file_);
    }
    return *this;
}

void NewFile::RemoveUnplaced() {
    if (folder_ && !name_.empty()) ::unlinkat(folder_.get(), name_.c_str(), 0);
    name_.clear();
}

Result<UniqueFd, NewFileError> NewFile::Place() && {
    if (::renameat(folder_.get(), name_.c_str(), folder_.get(), path_.filename().c_str()) != 0) {
        const int error = errno;
        RemoveUnplaced();
        // A sticky folder keeps an entry of another user's from being replaced.
        const char* why = error == EPERM || error == EACCES
                              ? ": cannot replace what is there (another user's, in a folder "
                                "where only its owner may replace it): "
                              : ": cannot put the file in place: ";
        return Failure(NewFileError{error, path_.string() + why + std::strerror(error)});
    }
    name_.clear();
    folder_.reset();
    return std::move(file_);
}

int KeepToOwner(int fd, mode_t wanted) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    // The default list first: nothing made in a folder meanwhile inherits from it.
    if (S_ISDIR(st.st_mode) && ::fremovexattr(fd, "system.posix_acl_default") != 0 &&
        errno != ENODATA && errno != ENOTSUP)
        return errno;
    const mode_t mode = wanted & 0755;
    acl_t acl = ::acl_from_mode(mode);
    if (!acl) return errno;
    const int set = ::acl_set_fd(fd, acl);
    const int error = errno;
    ::acl_free(acl);
    if (set == 0) return 0;
    // A file system that keeps no lists: the mode bits are all there is.
    if (error != ENOTSUP) return error;
    return ::fchmod(fd, mode | (st.st_mode & 07000)) == 0 ? 0 : errno;
}

mode_t LessUmask(mode_t mode) {
    mode_t umask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                umask = static_cast<mode_t>(value & 0777);
                break;
            }
        }
        std::fclose(status);
    }
    return mode & ~umask;
}

}  // namespace vl::win
