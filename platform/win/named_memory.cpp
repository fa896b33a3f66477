#include "platform/win/named_memory.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <map>
#include <mutex>
#include <utility>

#include "platform/base/text.h"
#include "platform/win/machine.h"
#include "platform/win/private_folder.h"
#include "platform/win/unique_fd.h"

namespace vl::win {

namespace detail {

// One object as this process holds it; every handle of the process shares it.
struct NamedMemoryEntry {
    std::string path;  // the object's file in the user's folder of named objects
    UniqueFd fd;       // none in a forked child, which never held the object
    std::byte* data = nullptr;
    std::size_t size = 0;
    int handles = 0;
    bool registered = true;  // listed in the process's table
    std::function<bool(std::byte*)> beforeUnmap;
};

}  // namespace detail

namespace {

using Entry = detail::NamedMemoryEntry;

// Record locks on the object file: a shared lock on the holder byte for as long as a process
// holds the object, an exclusive lock on the guard byte while it opens or lets go of it.
constexpr off_t kHolderByte = 0;
constexpr off_t kGuardByte = 1;
// Opening gives up when the name is unlinked and made anew under it this many times in a row.
constexpr int kOpenAttempts = 100;

std::mutex gTableMutex;

std::map<std::string, Entry*>& Table() {
    // Never destroyed: handles may outlive static destruction at exit.
    static auto* table = new std::map<std::string, Entry*>;
    return *table;
}

// A forked child inherits the parent's mappings and descriptors but none of its record locks:
// the child forgets the inherited objects, so that what it opens by name it really holds.
void BeforeFork() {
    gTableMutex.lock();
}
void AfterForkInParent() {
    gTableMutex.unlock();
}
void AfterForkInChild() {
    for (auto& [name, entry] : Table()) {
        entry->fd.reset();
        entry->registered = false;
    }
    Table().clear();
    gTableMutex.unlock();
}
[[maybe_unused]] const int gForkHandlers =
    pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);

LSTATUS StatusFromErrno(int err) {
    switch (err) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
        case ELOOP:
            return ERROR_ACCESS_DENIED;
        case ENOMEM:
        case ENOSPC:
        case EFBIG:
            return ERROR_NOT_ENOUGH_MEMORY;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        default:
            return ERROR_INVALID_HANDLE;
    }
}

bool SetLock(int fd, short type, off_t byte, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    for (;;) {
        if (::fcntl(fd, wait ? F_SETLKW : F_SETLK, &lock) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// Whether `fd` is still the file that the name stands for (it is not, once the last holder has
// unlinked it, or a new object was made under the name since).
bool NameStillMeans(int fd, const std::string& path) {
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Owner-only, as every object of the namespace is made: anything else was not made by us (or by
// a peer following the protocol) and is not trusted.
bool OwnedByUsAlone(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

std::byte* Map(int fd, std::size_t size) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<std::byte*>(p);
}

// Nobody holds the object (we hold its guard): make it anew, zeroed, at the requested size. The
// space is reserved now, so that a machine short of memory fails here and not on first touch.
Entry* MakeFresh(const NamedMemory::Request& request, const std::string& path, UniqueFd& fd,
                 LSTATUS& status) {
    std::byte* data = nullptr;
    if (::fchmod(fd.get(), 0600) != 0 || ::ftruncate(fd.get(), 0) != 0 ||
        ::ftruncate(fd.get(), off_t(request.size)) != 0) {
        status = StatusFromErrno(errno);
    } else if (const int err = ::posix_fallocate(fd.get(), 0, off_t(request.size)); err != 0) {
        status = StatusFromErrno(err);
    } else if (!(data = Map(fd.get(), request.size))) {
        status = StatusFromErrno(errno);
    }
    if (!data) {
        ::unlink(path.c_str());  // leave nothing half-made behind
        return nullptr;
    }
    if (request.initialise) request.initialise(data);
    // Downgrading a record lock is atomic: there is no moment in which nobody holds the object.
    SetLock(fd.get(), F_RDLCK, kHolderByte, false);
    SetLock(fd.get(), F_UNLCK, kGuardByte, false);
    return new Entry{path, std::move(fd), data, request.size, 0, true, request.beforeUnmap};
}

// Some process holds the object (we hold its guard): join it at its own size.
Entry* JoinExisting(const NamedMemory::Request& request, const std::string& path, UniqueFd& fd,
                    LSTATUS& status) {
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        status = StatusFromErrno(errno);
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size == 0 || size < request.minimumSize) {
        status = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    std::byte* data = Map(fd.get(), size);
    if (!data) {
        status = StatusFromErrno(errno);
        return nullptr;
    }
    if (!SetLock(fd.get(), F_RDLCK, kHolderByte, false)) {
        status = StatusFromErrno(errno);
        ::munmap(data, size);
        return nullptr;
    }
    SetLock(fd.get(), F_UNLCK, kGuardByte, false);
    return new Entry{path, std::move(fd), data, size, 0, true, request.beforeUnmap};
}

Entry* OpenAcrossProcesses(const NamedMemory::Request& request, const std::string& path, int folder,
                           bool& created, LSTATUS& status) {
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (request.create ? O_CREAT : 0);
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        UniqueFd fd(::openat(folder, request.fileName.c_str(), flags, 0600));
        if (!fd) {
            status = StatusFromErrno(errno);
            return nullptr;
        }
        if (!OwnedByUsAlone(fd.get())) {
            status = ERROR_ACCESS_DENIED;
            return nullptr;
        }
        if (!SetLock(fd.get(), F_WRLCK, kGuardByte, true)) {
            status = StatusFromErrno(errno);
            return nullptr;
        }
        // Its last holder let go and unlinked it while we waited: start again on the name.
        if (!NameStillMeans(fd.get(), path)) continue;
        if (SetLock(fd.get(), F_WRLCK, kHolderByte, false)) {
            // Nobody holds it: new, or what is left of holders that all died.
            if (!request.create) {
                ::unlink(path.c_str());
                status = ERROR_FILE_NOT_FOUND;
                return nullptr;
            }
            created = true;
            return MakeFresh(request, path, fd, status);
        }
        if (errno != EAGAIN && errno != EACCES) {
            status = StatusFromErrno(errno);
            return nullptr;
        }
        created = false;
        return JoinExisting(request, path, fd, status);
    }
    status = ERROR_ACCESS_DENIED;
    return nullptr;
}

const char* KindName(NamedKind kind) {
    switch (kind) {
        case NamedKind::Mutex:
            return "mutex";
        case NamedKind::Mapping:
            return "mapping";
        case NamedKind::Event:
            return "event";
    }
    return "object";
}

std::string NamespacePrefix() {
    return "vocaline-" + std::to_string(::geteuid()) + "-" + Machine::NamespaceId() + "-";
}

bool HasLoneSurrogate(std::u16string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return true;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

}  // namespace

Result<std::string, LSTATUS> NamedObjectFileName(NamedKind kind, std::u16string_view name) {
    if (name.empty() || HasLoneSurrogate(name)) return Failure(ERROR_INVALID_NAME);
    std::string fileName = NamespacePrefix() + KindName(kind) + "-" + EscapeObjectName(name);
    if (fileName.size() > NAME_MAX) return Failure(ERROR_FILENAME_EXCED_RANGE);
    return fileName;
}

std::string EscapeObjectName(std::u16string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text::ToUtf8(name)) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::filesystem::path NamedObjectFolder() {
    return Machine::RuntimeFolder() / "objects";
}

std::string EventGenerationFileName() {
    return NamespacePrefix() + "events";
}

Result<NamedMemory, LSTATUS> NamedMemory::Acquire(const Request& request) {
    if (request.create && request.size == 0) return Failure(ERROR_INVALID_PARAMETER);
    const std::filesystem::path folderPath = NamedObjectFolder();
    const std::string path = (folderPath / request.fileName).string();
    std::lock_guard lock(gTableMutex);
    auto& table = Table();
    if (const auto it = table.find(path); it != table.end()) {
        if (it->second->size < request.minimumSize) return Failure(ERROR_INVALID_HANDLE);
        ++it->second->handles;
        return NamedMemory(it->second, false);
    }
    int err = 0;
    const UniqueFd folder = OpenPrivateFolder(folderPath, err);
    if (!folder) return Failure(StatusFromErrno(err));
    bool created = false;
    LSTATUS status = ERROR_SUCCESS;
    Entry* entry = OpenAcrossProcesses(request, path, folder.get(), created, status);
    if (!entry) return Failure(status);
    entry->handles = 1;
    table.emplace(entry->path, entry);
    return NamedMemory(entry, created);
}

LSTATUS LastErrorOf(const Result<NamedMemory, LSTATUS>& acquired) {
    if (!acquired) return acquired.error();
    return acquired->created() ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS;
}

NamedMemory::NamedMemory(NamedMemory&& other) noexcept
    : entry_(std::exchange(other.entry_, nullptr)), created_(other.created_) {}

NamedMemory& NamedMemory::operator=(NamedMemory&& other) noexcept {
    if (this != &other) {
        Release();
        entry_ = std::exchange(other.entry_, nullptr);
        created_ = other.created_;
    }
    return *this;
}

NamedMemory::~NamedMemory() {
    Release();
}

std::byte* NamedMemory::data() const {
    return entry_ ? entry_->data : nullptr;
}
std::size_t NamedMemory::size() const {
    return entry_ ? entry_->size : 0;
}

void NamedMemory::Release() {
    Entry* entry = std::exchange(entry_, nullptr);
    if (!entry) return;
    std::lock_guard lock(gTableMutex);
    if (--entry->handles > 0) return;
    // Kept: it stays listed without handles, and the next handle of the process finds it again.
    if (entry->beforeUnmap && !entry->beforeUnmap(entry->data)) return;
    if (entry->registered) Table().erase(entry->path);
    if (const int fd = entry->fd.get(); fd >= 0) {
        // The last holder of all unlinks the name, so that nothing outlives the processes.
        if (SetLock(fd, F_WRLCK, kGuardByte, true) && SetLock(fd, F_WRLCK, kHolderByte, false) &&
            NameStillMeans(fd, entry->path)) {
            ::unlink(entry->path.c_str());
        }
        entry->fd.reset();  // lets go of the holder lock and the guard
    }
    ::munmap(entry->data, entry->size);
    delete entry;
}

}  // namespace vl::win
