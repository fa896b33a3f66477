// The registry's change stamp, kept between calls under a watch on the registry folder: a caller
// that checks the stamp on every request (the pronunciation look-ups on every Speak) then pays one
// read of the watch that finds nothing, not a stat of each hive.
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/win/machine.h"
#include "platform/win/registry.h"
#include "platform/win/unique_fd.h"

namespace vl::win::registry {
namespace {

namespace fs = std::filesystem;

// Everything that can replace, change or remove a hive file, or the folder itself; opening and
// reading do not (this process reads the hives while it runs).
constexpr std::uint32_t kFolderEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                        IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_DELETE_SELF |
                                        IN_MOVE_SELF;
// The registry folder's own entry in the root: moved, removed or made anew.
constexpr std::uint32_t kRootEvents =
    IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;

ChangeStamp StatHives(const fs::path& root) {
    ChangeStamp stamp;
    stamp.root = root.string();
    // Not HiveFile: the stamp creates nothing.
    std::size_t at = 0;
    for (const char* name : {"HKLM", "HKCU"}) {
        struct stat st {};
        if (::stat((root / "registry" / name).c_str(), &st) == 0) {
            stamp.files[at] = st.st_ino;
            stamp.files[at + 1] = std::uint64_t(st.st_size);
            stamp.files[at + 2] = std::uint64_t(st.st_mtim.tv_sec);
            stamp.files[at + 3] = std::uint64_t(st.st_mtim.tv_nsec);
        }
        at += 4;
    }
    return stamp;
}

// The last stamp taken and a watch that has seen every change since. The kernel queues a change's
// event before the call that made it returns, in whichever process, so a watch with no event
// waiting means the hives are still as they were stat'ed. Where no watch can be made, every call
// stats the hives.
class WatchedStamp {
public:
    WatchedStamp() {
        // A child after fork would share the watch and read away the parent's events: it makes
        // its own.
        ::pthread_atfork([] { Instance().mutex_.lock(); }, [] { Instance().mutex_.unlock(); },
                         [] {
                             WatchedStamp& self = Instance();
                             self.Drop();
                             self.mutex_.unlock();
                         });
    }

    static WatchedStamp& Instance() {
        static WatchedStamp* instance = new WatchedStamp;  // used by atfork handlers to the end
        return *instance;
    }

    ChangeStamp Current() {
        const fs::path root = Machine::Root();
        std::lock_guard lock(mutex_);
        if (!watch_ || root.native() != stamp_.root || Changed()) {
            Drop();
            Watch(root);
            stamp_ = StatHives(root);  // after the watch is made: a change in between is seen
        }
        return stamp_;
    }

private:
    void Drop() {
        watch_.reset();
        stamp_.root.clear();
    }

    void Watch(const fs::path& root) {
        UniqueFd fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        if (!fd || ::inotify_add_watch(fd.get(), root.c_str(), kRootEvents) < 0 ||
            ::inotify_add_watch(fd.get(), (root / "registry").c_str(), kFolderEvents) < 0)
            return;
        watch_ = std::move(fd);
    }

    // Reads every event waiting; true when there was any, or the watch failed.
    bool Changed() {
        alignas(inotify_event) char buffer[4096];
        bool any = false;
        for (int turn = 0; turn < 64; ++turn) {  // a storm of events: remade after 256 KB
            const ssize_t n = ::read(watch_.get(), buffer, sizeof buffer);
            if (n > 0) {
                any = true;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            return any || !(n < 0 && errno == EAGAIN);
        }
        return true;
    }

    std::mutex mutex_;
    UniqueFd watch_;
    ChangeStamp stamp_;  // valid while watch_ is held
};

}  // namespace

ChangeStamp CurrentChangeStamp() {
    return WatchedStamp::Instance().Current();
}

}  // namespace vl::win::registry
