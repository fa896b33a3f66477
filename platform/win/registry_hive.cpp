/*
 * Keeps one parsed copy of each hive and compares it with the file on disk before handing it out.
 * Read and Update both go through Current, which asks StillCurrent and calls Load only when the
 * copy no longer matches. Update does this under a HiveLock, lets the caller edit the cached tree
 * in place, writes the whole tree out and then records the new file's descriptor and stat, so the
 * next call need not parse what this process just wrote.
 */
#include "platform/win/registry_hive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/base/try.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/registry_format.h"
#include "platform/win/unique_fd.h"

namespace vl::win::registry {

namespace fs = std::filesystem;

// One hive as this process last read it (HiveCache::Cached holds both).
struct CachedHive {
    fs::path file;  // empty: nothing read yet
    UniqueFd fd;    // the file the tree was read from; none when there was none
    struct stat seen {};
    std::unique_ptr<KeyNode> tree;  // null: the file is not a well-formed hive
};

namespace {

fs::path HiveFile(Hive hive) {
    return Machine::RegistryFolder() / (hive == Hive::LocalMachine ? "HKLM" : "HKCU");
}

void Forget(CachedHive& c) {
    c = CachedHive{};
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// A missing file matches the copy only if it was missing at the last read too, which shows as no
// descriptor held. Any other failure of stat leads to a reload.
bool StillCurrent(const CachedHive& c, const fs::path& file) {
    if (c.file.empty() || c.file != file) return false;
    struct stat now;
    if (::stat(file.c_str(), &now) != 0) return errno == ENOENT && !c.fd;
    return c.fd && SameFile(now, c.seen);
}

bool ReadRest(int fd, std::string& bytes) {
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.append(buf, std::size_t(n));
    }
}

LSTATUS Load(CachedHive& c, const fs::path& file) {
    // Cleared first, so that a failure below leaves an empty slot, which StillCurrent turns down,
    // and the next call tries again.
    Forget(c);
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        if (errno != ENOENT) return files::ErrorFromErrno(errno);
        c.file = file;
        c.tree = std::make_unique<KeyNode>();
        return ERROR_SUCCESS;
    }
    struct stat st;
    std::string bytes;
    // Both calls use the one descriptor, so the stat belongs to the bytes read even if the path is
    // replaced meanwhile.
    if (::fstat(fd.get(), &st) != 0 || !ReadRest(fd.get(), bytes))
        return files::ErrorFromErrno(errno);
    c.file = file;
    c.fd = std::move(fd);
    c.seen = st;
    // A null tree is kept along with its stat: Current then answers ERROR_BADDB without parsing
    // again until the file changes.
    c.tree = ParseHive(bytes);
    return ERROR_SUCCESS;
}

LSTATUS Current(CachedHive& c, Hive hive, CachedHive*& out) {
    const auto file = HiveFile(hive);
    if (!StillCurrent(c, file)) {
        VL_RETURN_IF_ERROR(Load(c, file));
    }
    if (!c.tree) return ERROR_BADDB;
    out = &c;
    return ERROR_SUCCESS;
}

// The exclusive lock of one hive between processes, released when closed.
class HiveLock {
public:
    explicit HiveLock(const fs::path& hiveFile) {
        auto lockFile = hiveFile;
        lockFile += ".lock";
        fd_.reset(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
        while (fd_ && ::flock(fd_.get(), LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            error_ = files::ErrorFromErrno(errno);
            fd_.reset();
        }
        // A failed flock has already recorded its error and ended the loop by closing fd_; this
        // catches the failed open.
        if (!fd_ && error_ == ERROR_SUCCESS) error_ = files::ErrorFromErrno(errno);
    }
    LSTATUS error() const { return error_; }

private:
    UniqueFd fd_;
    LSTATUS error_ = ERROR_SUCCESS;
};

}  // namespace

struct HiveCache::Cached {
    CachedHive hives[2];
    CachedHive& of(Hive hive) { return hives[hive == Hive::LocalMachine ? 0 : 1]; }
};

HiveCache::HiveCache() : cached_(std::make_unique<Cached>()) {}
HiveCache::~HiveCache() = default;

LSTATUS HiveCache::Read(Hive hive, const KeyNode*& root) {
    CachedHive* c = nullptr;
    const LSTATUS error = Current(cached_->of(hive), hive, c);
    root = error == ERROR_SUCCESS ? c->tree.get() : nullptr;
    return error;
}

// `change` must set `changed` whenever it edits the tree, or the edits stay in the cached copy
// without reaching the file. It must not call Update for the same hive: the second flock would
// wait for the first. If it fails after setting `changed`, the tree is still written and its error
// returned.
LSTATUS HiveCache::Update(Hive hive, const HiveChange& change) {
    const auto file = HiveFile(hive);
    HiveLock lock(file);
    if (lock.error() != ERROR_SUCCESS) return lock.error();
    CachedHive* c = nullptr;
    VL_RETURN_IF_ERROR(Current(cached_->of(hive), hive, c));
    bool changed = false;
    const LSTATUS result = change(*c->tree, changed);
    if (!changed) return result;
    const LSTATUS written =
        files::WriteAll(FromHostPath(file), FormatHive(*c->tree, std::size_t(c->seen.st_size)));
    if (written != ERROR_SUCCESS) {
        Forget(*c);
        return written;
    }
    // Hold the file just written; under the lock nobody else can have replaced it yet.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0) {
        // The write itself succeeded, so `result` stands; the empty slot makes the next call load
        // the file.
        Forget(*c);
        return result;
    }
    c->fd = std::move(fd);
    c->seen = st;
    return result;
}

}  // namespace vl::win::registry
