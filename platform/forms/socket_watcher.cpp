#include "platform/forms/socket_watcher.h"

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/win/message_queue.h"

namespace vl::forms::socket_watcher {

namespace {

struct Registration {
    win::ThreadId owner;
    std::shared_ptr<ReadyProc> ready;
};

class Watcher {
public:
    // One per process: a forked child starts its own (the parent's thread did not come along).
    // Every socket call asks for it, so a fork is noticed when it happens rather than by asking
    // the system for the process id each time. The object is never destroyed (a control may
    // forget its socket late in the exit); its thread ends when the process exits, so that no
    // thread of ours still runs then.
    static Watcher& Instance() {
        static std::mutex mutex;
        static Watcher* instance = nullptr;
        static const int forgottenInChild =
            ::pthread_atfork(nullptr, nullptr, [] { instance = nullptr; });
        (void)forgottenInChild;
        static const struct EndAtExit {
            ~EndAtExit() {
                std::lock_guard lock(mutex);
                if (instance) instance->End();
            }
        } endAtExit;
        std::lock_guard lock(mutex);
        if (!instance) instance = new Watcher();
        return *instance;
    }

    std::uint64_t Add(int fd, std::uint32_t events, ReadyProc ready) {
        std::uint64_t id;
        {
            std::lock_guard lock(mutex_);
            id = ++lastId_;
            registrations_[id] = {win::CurrentThreadId(),
                                  std::make_shared<ReadyProc>(std::move(ready))};
        }
        epoll_event e{events | EPOLLONESHOT, {.u64 = id}};
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
        return id;
    }
    void Arm(std::uint64_t id, int fd, std::uint32_t events) {
        epoll_event e{events | EPOLLONESHOT, {.u64 = id}};
        ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &e);
    }
    void Remove(std::uint64_t id, int fd) {
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        std::lock_guard lock(mutex_);
        registrations_.erase(id);
    }

private:
    // Registrations count from 1: the wake-up descriptor is watched as 0.
    static constexpr std::uint64_t kWake = 0;

    Watcher()
        : epoll_(::epoll_create1(EPOLL_CLOEXEC)), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        epoll_event e{EPOLLIN, {.u64 = kWake}};
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &e);
        thread_ = std::thread([this] { Run(); });
    }

    // Ends the thread; registrations stay, and nothing is posted for them any more.
    void End() {
        if (!thread_.joinable()) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
        thread_.join();
    }

    void Run() {
        epoll_event events[16];
        for (;;) {
            const int n = ::epoll_wait(epoll_, events, 16, -1);
            if (n < 0 && errno != EINTR) return;
            for (int i = 0; i < n; ++i) {
                if (events[i].data.u64 == kWake) return;
                Post(events[i].data.u64, events[i].events);
            }
        }
    }
    void Post(std::uint64_t id, std::uint32_t events) {
        Registration r;
        {
            std::lock_guard lock(mutex_);
            const auto it = registrations_.find(id);
            if (it == registrations_.end()) return;
            r = it->second;
        }
        win::PostClosure(r.owner, [this, id, events, ready = r.ready] {
            {
                std::lock_guard lock(mutex_);
                if (!registrations_.contains(id)) return;
            }
            (*ready)(id, events);
        });
    }

    const int epoll_;
    const int wake_;
    std::thread thread_;
    std::mutex mutex_;
    std::uint64_t lastId_ = 0;
    std::unordered_map<std::uint64_t, Registration> registrations_;
};

}  // namespace

std::uint64_t Watch(int fd, std::uint32_t events, ReadyProc ready) {
    return Watcher::Instance().Add(fd, events, std::move(ready));
}

void Arm(std::uint64_t registration, int fd, std::uint32_t events) {
    Watcher::Instance().Arm(registration, fd, events);
}

void Forget(std::uint64_t registration, int fd) {
    Watcher::Instance().Remove(registration, fd);
}

}  // namespace vl::forms::socket_watcher
