#include "platform/win/pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <utility>

#include "platform/base/text.h"
#include "platform/win/input_wait.h"
#include "platform/win/last_error.h"
#include "platform/win/machine.h"
#include "platform/win/named_memory.h"
#include "platform/win/private_folder.h"

namespace vl::win {
namespace {

constexpr std::u16string_view kPipePrefix = u"\\\\.\\pipe\\";
// "pipe-" and the escaped name must fit a socket address reached through /proc/self/fd/<n>/.
constexpr std::size_t kMaxEscapedName = 75;
// Creating a listener gives up when its lock file is replaced under it this many times in a row.
constexpr int kCreateAttempts = 100;

LSTATUS FailPipeCall(LSTATUS status, LSTATUS* error) {
    SetLastError(status);
    if (error) *error = status;
    return status;
}

LSTATUS PipeStatusOf(int err) {
    switch (err) {
        case ENOENT:
        case ECONNREFUSED:  // a socket file left behind: nobody serves the name
            return ERROR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
        case ELOOP:
            return ERROR_ACCESS_DENIED;
        case EAGAIN:
            return ERROR_PIPE_BUSY;
        case EPIPE:
        case ECONNRESET:
        case ENOTCONN:
        case ESHUTDOWN:
            return ERROR_BROKEN_PIPE;
        case ENOMEM:
        case ENOBUFS:
        case EMFILE:
        case ENFILE:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EMSGSIZE:
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        default:
            return ERROR_PIPE_NOT_CONNECTED;
    }
}

bool StartsWithNoCase(std::u16string_view s, std::u16string_view prefix) {
    return s.size() >= prefix.size() && text::EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

std::u16string LowerAscii(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return out;
}

// The user's pipe folder: nobody else can put sockets into it.
UniqueFd OpenPipeFolder(const std::string& folder, LSTATUS& status) {
    int err = 0;
    UniqueFd fd = OpenPrivateFolder(folder, err);
    if (!fd) status = PipeStatusOf(err);
    return fd;
}

// The address of `name` in the folder: its full path when that fits, else the same file reached
// through the folder's descriptor.
sockaddr_un AddressOf(const std::string& folder, int folderFd, const std::string& name,
                      socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = folder + "/" + name;
    if (path.size() >= sizeof address.sun_path)
        path = "/proc/self/fd/" + std::to_string(folderFd) + "/" + name;
    const std::size_t n = std::min(path.size(), sizeof address.sun_path - 1);
    std::copy_n(path.data(), n, address.sun_path);
    length = socklen_t(offsetof(sockaddr_un, sun_path) + n + 1);
    return address;
}

PipePeer PeerOf(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return {};
    return {credentials.pid, credentials.uid, credentials.gid};
}

// Milliseconds left until the deadline on the layer's clock, for a real-time system wait; -1 for
// no deadline.
int PipeMillisLeft(Deadline deadline) {
    if (!deadline) return -1;
    const auto left = std::chrono::duration_cast<Millis>(*deadline - Now()).count();
    return int(std::clamp<long long>(left, 0, INT_MAX));
}

// An open-file-description lock: it belongs to this one opening of the file, so a second
// listener in the same process conflicts with it, and closing another descriptor of the file
// does not drop it.
bool TakeWriteLock(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether `name` in the folder is still the file open as `fd` (it is not once a listener that
// was closing unlinked it).
bool LockFileStillNamed(int folderFd, const std::string& name, int fd) {
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 && ::fstatat(folderFd, name.c_str(), &named, 0) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The lock file that says a listener serves the name: whoever holds its write lock.
UniqueFd TakeNameLock(int folderFd, const std::string& lockName, LSTATUS& status) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        UniqueFd fd(
            ::openat(folderFd, lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        struct stat st {};
        if (!fd || ::fstat(fd.get(), &st) != 0) {
            status = PipeStatusOf(errno);
            return {};
        }
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            status = ERROR_ACCESS_DENIED;
            return {};
        }
        if (!TakeWriteLock(fd.get())) {
            status =
                (errno == EAGAIN || errno == EACCES) ? ERROR_ACCESS_DENIED : PipeStatusOf(errno);
            return {};
        }
        if (LockFileStillNamed(folderFd, lockName, fd.get())) return fd;
    }
    status = ERROR_ACCESS_DENIED;
    return {};
}

}  // namespace

std::optional<PipeFile> PipeFileOf(std::u16string_view path, LSTATUS* error) {
    if (!StartsWithNoCase(path, kPipePrefix) || path.size() == kPipePrefix.size()) {
        FailPipeCall(ERROR_INVALID_NAME, error);
        return std::nullopt;
    }
    const std::u16string name = LowerAscii(path.substr(kPipePrefix.size()));
    if (text::FromUtf8(text::ToUtf8(name)) != name) {  // a lone surrogate
        FailPipeCall(ERROR_INVALID_NAME, error);
        return std::nullopt;
    }
    const std::string escaped = EscapeObjectName(name);
    if (escaped.size() > kMaxEscapedName) {
        FailPipeCall(ERROR_FILENAME_EXCED_RANGE, error);
        return std::nullopt;
    }
    return PipeFile{(Machine::RuntimeFolder() / "pipes").string(), "pipe-" + escaped,
                    "lock-" + escaped};
}

// ---- PipeConnection ----------------------------------------------------------------------------

PipeConnection::PipeConnection(UniqueFd fd) : fd_(std::move(fd)), peer_(PeerOf(fd_.get())) {}

PipeConnection::PipeConnection(PipeConnection&& other) noexcept = default;
PipeConnection& PipeConnection::operator=(PipeConnection&& other) noexcept = default;
PipeConnection::~PipeConnection() = default;

std::optional<PipeConnection> PipeConnection::Connect(std::u16string_view path, Deadline deadline,
                                                      LSTATUS* error) {
    const auto file = PipeFileOf(path, error);
    if (!file) return std::nullopt;
    LSTATUS status = ERROR_SUCCESS;
    const UniqueFd folder = OpenPipeFolder(file->folder, status);
    if (!folder) {
        FailPipeCall(status, error);
        return std::nullopt;
    }
    UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!fd) {
        FailPipeCall(PipeStatusOf(errno), error);
        return std::nullopt;
    }
    // A full listener makes connect wait at most the send time-out (none: it fails at once).
    const int waitMs = std::max(PipeMillisLeft(deadline), 0);
    const timeval wait{waitMs / 1000, (waitMs % 1000) * 1000};
    if (deadline && waitMs == 0) {
        ::fcntl(fd.get(), F_SETFL, O_NONBLOCK);
    } else if (deadline) {
        ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    }
    socklen_t length = 0;
    const sockaddr_un address = AddressOf(file->folder, folder.get(), file->name, length);
    int result;
    do {
        result = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), length);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        FailPipeCall(errno == EINPROGRESS ? ERROR_PIPE_BUSY : PipeStatusOf(errno), error);
        return std::nullopt;
    }
    // Writes block without a time-out from now on.
    ::fcntl(fd.get(), F_SETFL, 0);
    const timeval none{0, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
    return PipeConnection(std::move(fd));
}

bool PipeConnection::Write(std::span<const std::byte> message, LSTATUS* error) const {
    if (message.empty()) {
        FailPipeCall(ERROR_INVALID_PARAMETER, error);
        return false;
    }
    for (;;) {
        const ssize_t sent = ::send(fd_.get(), message.data(), message.size(), MSG_NOSIGNAL);
        if (sent == ssize_t(message.size())) return true;
        if (sent < 0 && errno == EINTR) continue;
        FailPipeCall(sent < 0 ? PipeStatusOf(errno) : ERROR_BROKEN_PIPE, error);
        return false;
    }
}

std::optional<std::size_t> PipeConnection::Read(std::span<std::byte> buffer, LSTATUS* error) const {
    for (;;) {
        // With MSG_TRUNC the answer is the message's whole size, also when it did not fit.
        const ssize_t got = ::recv(fd_.get(), buffer.data(), buffer.size(), MSG_TRUNC);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            FailPipeCall(PipeStatusOf(errno), error);
            return std::nullopt;
        }
        if (got == 0) {  // empty messages are never sent: the other end is gone
            FailPipeCall(ERROR_BROKEN_PIPE, error);
            return std::nullopt;
        }
        if (std::size_t(got) > buffer.size()) {
            FailPipeCall(ERROR_MORE_DATA, error);
            return std::nullopt;
        }
        return std::size_t(got);
    }
}

std::optional<std::size_t> PipeConnection::Read(std::span<std::byte> buffer, Deadline deadline,
                                                LSTATUS* error) const {
    if (deadline && !WaitForInput(fd_.get(), *deadline)) {
        FailPipeCall(ERROR_TIMEOUT, error);
        return std::nullopt;
    }
    return Read(buffer, error);
}

std::optional<std::size_t> PipeConnection::Peek(LSTATUS* error) const {
    int waiting = 0;
    if (::ioctl(fd_.get(), FIONREAD, &waiting) != 0) {
        FailPipeCall(PipeStatusOf(errno), error);
        return std::nullopt;
    }
    if (waiting > 0) return std::size_t(waiting);
    pollfd p{fd_.get(), POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0) {
        FailPipeCall(ERROR_BROKEN_PIPE, error);
        return std::nullopt;
    }
    return 0;
}

void PipeConnection::Disconnect() const {
    if (fd_) ::shutdown(fd_.get(), SHUT_RDWR);
}

// ---- PipeListener ------------------------------------------------------------------------------

std::optional<PipeListener> PipeListener::Create(std::u16string_view path, LSTATUS* error,
                                                 int backlog) {
    const auto file = PipeFileOf(path, error);
    if (!file) return std::nullopt;
    PipeListener listener;
    LSTATUS status = ERROR_SUCCESS;
    listener.folder_ = OpenPipeFolder(file->folder, status);
    if (listener.folder_)
        listener.lock_ = TakeNameLock(listener.folder_.get(), file->lockName, status);
    if (!listener.lock_) {
        FailPipeCall(status, error);
        return std::nullopt;
    }
    listener.lockName_ = file->lockName;
    // The name is ours now: a socket file under it is what a listener that died left behind.
    ::unlinkat(listener.folder_.get(), file->name.c_str(), 0);
    listener.socket_.reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    socklen_t length = 0;
    const sockaddr_un address = AddressOf(file->folder, listener.folder_.get(), file->name, length);
    if (!listener.socket_ ||
        ::bind(listener.socket_.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        FailPipeCall(PipeStatusOf(errno), error);
        return std::nullopt;
    }
    listener.name_ = file->name;
    if (::fchmodat(listener.folder_.get(), file->name.c_str(), 0600, 0) == 0 &&
        ::listen(listener.socket_.get(), backlog) == 0)
        listener.cancel_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!listener.cancel_) {
        FailPipeCall(PipeStatusOf(errno), error);
        return std::nullopt;
    }
    return listener;
}

PipeListener::PipeListener(PipeListener&& other) noexcept = default;

PipeListener& PipeListener::operator=(PipeListener&& other) noexcept {
    if (this != &other) {
        Close();
        socket_ = std::move(other.socket_);
        lock_ = std::move(other.lock_);
        folder_ = std::move(other.folder_);
        cancel_ = std::move(other.cancel_);
        name_ = std::move(other.name_);
        lockName_ = std::move(other.lockName_);
    }
    return *this;
}

PipeListener::~PipeListener() {
    Close();
}

void PipeListener::Close() {
    // While the lock is held the files are ours: remove them, then let go of the name.
    if (folder_ && !name_.empty()) ::unlinkat(folder_.get(), name_.c_str(), 0);
    if (folder_ && lock_) ::unlinkat(folder_.get(), lockName_.c_str(), 0);
    // The lock goes after the files it guards, the folder last.
    for (UniqueFd* fd : {&socket_, &cancel_, &lock_, &folder_})
        fd->reset();
    name_.clear();
}

std::optional<PipeConnection> PipeListener::Accept(Deadline deadline, LSTATUS* error) const {
    for (;;) {
        pollfd p[2] = {{cancel_.get(), POLLIN, 0}, {socket_.get(), POLLIN, 0}};
        const int ready = ::poll(p, 2, PipeMillisLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            FailPipeCall(PipeStatusOf(errno), error);
            return std::nullopt;
        }
        if (p[0].revents != 0) {
            FailPipeCall(ERROR_OPERATION_ABORTED, error);
            return std::nullopt;
        }
        if (p[1].revents != 0) {
            UniqueFd fd(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (fd) return PipeConnection(std::move(fd));
            if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED) {
                FailPipeCall(PipeStatusOf(errno), error);
                return std::nullopt;
            }
        }
        if (ready == 0 || (deadline && Now() >= *deadline)) {
            FailPipeCall(ERROR_TIMEOUT, error);
            return std::nullopt;
        }
    }
}

void PipeListener::Cancel() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(cancel_.get(), &one, sizeof one);
}

}  // namespace vl::win
