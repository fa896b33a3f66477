#include "platform/win/message_queue.h"

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/win/unique_fd.h"
#include "platform/win/window_system_detail.h"

namespace vl::win {
namespace {

constexpr UINT kLastInputMouseMessage = 0x020E;

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    Millis interval;
    TimePoint due;
    // What dispatching its WM_TIMER runs (the procedure, given the tick count of then), made once
    // when the timer is set so that a tick allocates nothing; empty without a procedure.
    std::shared_ptr<std::function<void()>> task;
    bool pending = false;  // a WM_TIMER of this timer waits in the queue
};

class Queue {
public:
    Queue() : lastPumped_(Now()) {}

    void Post(MSG msg) {
        bool poke;
        {
            std::lock_guard lock(mutex_);
            msg.time = TickCount();
            posted_.push_back(std::move(msg));
            poke = TakePollingLocked();
        }
        Notify(poke);
    }

    bool Send(std::function<void()> work) {
        bool poke;
        {
            std::lock_guard lock(mutex_);
            if (closed_) return false;
            sent_.push_back(std::move(work));
            poke = TakePollingLocked();
        }
        Notify(poke);
        return true;
    }

    // The owner thread ended: work sent to it will never run, so it is dropped (its waiters learn
    // of it through the work's destruction) and nothing more is accepted.
    void Close() {
        std::deque<std::function<void()>> dropped;
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(sent_);
    }

    void PostTurn(std::function<void()> work) {
        bool poke;
        {
            std::lock_guard lock(mutex_);
            turns_.push_back(std::move(work));
            poke = TakePollingLocked();
        }
        Notify(poke);
    }

    // Owner thread only. Runs sent work, then takes (or looks at) the first posted message. When
    // nothing is posted, a round is gathered (`round`): the ready descriptors, a due timer's
    // WM_TIMER and the first waiting turn all join the queue, so that none of them holds the
    // others off however busy it keeps the thread. Without `round` only a due timer is generated.
    bool Peek(MSG& out, bool remove, bool round = true, bool* gathered = nullptr) {
        RunSent();
        std::lock_guard lock(mutex_);
        lastPumped_ = Now();
        if (posted_.empty()) {
            if (round && epoll_) PostReadyDescriptorsLocked();
            GenerateDueTimer();
            if (round && !turns_.empty()) {
                MSG m;
                m.message = WM_NULL;
                m.time = TickCount();
                m.task = std::make_shared<std::function<void()>>(std::move(turns_.front()));
                turns_.pop_front();
                posted_.push_back(std::move(m));
            }
            if (gathered && round) *gathered = true;
        }
        if (posted_.empty()) return false;
        if (!remove) {
            out = posted_.front();
            return true;
        }
        out = std::move(posted_.front());
        posted_.pop_front();
        if (out.message >= WM_MOUSEMOVE && out.message <= kLastInputMouseMessage)
            lastMousePoint_ = out.pt;
        if (out.message == WM_TIMER)
            for (auto& t : timers_)
                if (t.hwnd == out.hwnd && t.id == out.wParam) t.pending = false;
        return true;
    }

    // Waits until something arrives or the deadline passes. Sent work that arrives runs here and
    // ends the wait, so that pumping loops look at their exit condition again.
    bool Wait(Deadline deadline) {
        if (!RunSent()) {
            {
                std::unique_lock lock(mutex_);
                PumpingScope pumping(*this);
                auto ready = [&] {
                    return !posted_.empty() || !sent_.empty() || !turns_.empty() ||
                           TimerDueLocked();
                };
                if (!ready() && (!deadline || Now() < *deadline)) ++sleeps_;
                Deadline until = deadline;
                if (auto next = NextTimerDueLocked(); next && (!until || *next < *until))
                    until = next;
                if (epoll_) {
                    DescriptorWaiter waiter(*this);
                    WaitUntil(waiter, lock, until, ready);
                } else {
                    WaitUntil(cv_, lock, until, ready);
                }
            }  // the pumping ends under the lock, so IsHung never sees it half ended
            RunSent();
        }
        std::lock_guard lock(mutex_);
        lastPumped_ = Now();
        return !posted_.empty() || !turns_.empty() || TimerDueLocked();
    }

    // Runs only sent work until done() or the deadline: a thread waiting for another thread's
    // answer serves calls made to it meanwhile, while its posted messages stay queued. Answers
    // done().
    bool RunSentUntil(const std::function<bool()>& done, Deadline deadline) {
        for (;;) {
            RunSent();
            std::unique_lock lock(mutex_);
            PumpingScope pumping(*this);
            if (done()) return true;
            if (!WaitUntil(cv_, lock, deadline, [&] { return !sent_.empty() || done(); }))
                return false;
        }
    }

    std::uint64_t Sleeps() const {
        std::lock_guard lock(mutex_);
        return sleeps_;
    }

    bool IsHung() {
        std::lock_guard lock(mutex_);
        const auto now = Now();
        if (lastPumped_ > now) lastPumped_ = now;  // another clock was installed meanwhile
        return pumping_ == 0 && now - lastPumped_ >= kHungAfter;
    }

    UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, Millis interval, TimerProc proc) {
        std::lock_guard lock(mutex_);
        if (hwnd == 0 && (id == 0 || !FindTimerLocked(0, id))) id = nextTimerId_++;
        RemoveTimerLocked(hwnd, id);
        std::shared_ptr<std::function<void()>> task;
        if (proc)
            task = std::make_shared<std::function<void()>>(
                [proc = std::move(proc), hwnd, id] { proc(hwnd, id, TickCount()); });
        timers_.push_back({hwnd, id, interval, Now() + interval, std::move(task)});
        cv_.notify_all();
        if (TakePollingLocked()) Poke();
        return id;
    }

    bool KillTimer(HWND hwnd, UINT_PTR id) {
        std::lock_guard lock(mutex_);
        return RemoveTimerLocked(hwnd, id);
    }

    void DropQueuedWork() {
        std::lock_guard lock(mutex_);
        posted_.clear();
        turns_.clear();
    }

    void ForgetWindow(HWND hwnd) {
        std::lock_guard lock(mutex_);
        std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd; });
        std::erase_if(posted_, [&](const MSG& m) { return m.hwnd == hwnd; });
    }

    // Called by the owner. `id` is new, and never kWakeRegistration. Answers 0 or the errno of
    // the failure (the descriptor is then not watched).
    int WatchDescriptor(std::uint64_t id, int fd, std::uint32_t events, DescriptorProc ready) {
        std::lock_guard lock(mutex_);
        if (!epoll_)
            if (const int error = OpenDescriptorWaitLocked(); error != 0) return error;
        epoll_event e{events | EPOLLONESHOT, {.u64 = id}};
        if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd, &e) != 0) return errno;
        descriptors_[id] = std::make_shared<DescriptorProc>(std::move(ready));
        return 0;
    }
    // Answers nullopt when the registration is not this queue's, else 0 or the errno of the
    // failure.
    std::optional<int> ArmDescriptor(std::uint64_t id, int fd, std::uint32_t events) {
        std::lock_guard lock(mutex_);
        if (!epoll_ || !descriptors_.contains(id)) return std::nullopt;
        epoll_event e{events | EPOLLONESHOT, {.u64 = id}};
        if (::epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, fd, &e) != 0) return errno;
        return 0;
    }
    // Answers whether the registration is this queue's.
    bool ForgetDescriptor(std::uint64_t id, int fd) {
        std::lock_guard lock(mutex_);
        if (!epoll_ || descriptors_.erase(id) == 0) return false;
        ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, fd, nullptr);
        return true;
    }

    // In a child forked by the owner: the epoll instance is still the parent's, so the child lets
    // it go (its registrations are the parent's) and watches anew if it watches at all.
    void LeaveParentsDescriptors() {
        epoll_.reset();
        wake_.reset();
        polling_ = false;
        descriptors_.clear();
    }

private:
    // The registration of the wake-up descriptor in the epoll set; descriptors count from 1.
    static constexpr std::uint64_t kWakeRegistration = 0;

    // Blocks the owner in epoll on its descriptors and the wake-up descriptor.
    class DescriptorWaiter final : public Waiter {
    public:
        explicit DescriptorWaiter(Queue& q) : q_(q) {}
        void Block(std::unique_lock<std::mutex>& lock, Deadline until) override {
            std::chrono::nanoseconds left{-1};  // no limit
            if (until)
                left = std::max(std::chrono::nanoseconds(0),
                                std::chrono::ceil<std::chrono::nanoseconds>(
                                    *until - std::chrono::steady_clock::now()));
            q_.polling_ = true;
            lock.unlock();
            epoll_event events[kEventsPerWait];
            const int n = EpollWait(q_.epoll_.get(), events, left);
            lock.lock();
            q_.polling_ = false;
            if (n > 0) q_.PostReadyLocked(events, n);
        }
        void Wake() override {
            if (q_.TakePollingLocked()) q_.Poke();
        }

    private:
        Queue& q_;
    };

    static constexpr int kEventsPerWait = 16;

    // Waits at most `left` (negative: without limit), to the nanosecond where the system can; a
    // system without epoll_pwait2 (older kernels, some tools that run the program) waits whole
    // milliseconds, rounded up, so that a wait never ends before its time and then spins.
    static int EpollWait(int epoll, epoll_event* events, std::chrono::nanoseconds left) {
        static std::atomic<bool> nanoseconds{true};
        if (nanoseconds.load(std::memory_order_relaxed)) {
            const timespec timeout{static_cast<time_t>(left.count() / 1'000'000'000),
                                   static_cast<long>(left.count() % 1'000'000'000)};
            const int n = ::epoll_pwait2(epoll, events, kEventsPerWait,
                                         left.count() < 0 ? nullptr : &timeout, nullptr);
            if (n >= 0 || errno != ENOSYS) return n;
            nanoseconds.store(false, std::memory_order_relaxed);
        }
        const int ms =
            left.count() < 0
                ? -1
                : static_cast<int>(std::min<std::int64_t>(
                      std::chrono::ceil<std::chrono::milliseconds>(left).count(), INT_MAX));
        return ::epoll_wait(epoll, events, kEventsPerWait, ms);
    }

    // Answers 0, or the errno of the failure with nothing made (at the descriptor limit, say).
    int OpenDescriptorWaitLocked() {
        UniqueFd epoll(::epoll_create1(EPOLL_CLOEXEC));
        if (!epoll) return errno;
        UniqueFd wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
        if (!wake) return errno;
        epoll_event e{EPOLLIN, {.u64 = kWakeRegistration}};
        if (::epoll_ctl(epoll.get(), EPOLL_CTL_ADD, wake.get(), &e) != 0) return errno;
        epoll_ = std::move(epoll);
        wake_ = std::move(wake);
        return 0;
    }

    // Whether the owner blocks in epoll now; if so it is taken as woken (one write wakes it).
    bool TakePollingLocked() {
        if (!polling_) return false;
        polling_ = false;
        return true;
    }
    void Poke() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_.get(), &one, sizeof one);
    }
    void Notify(bool poke) {
        cv_.notify_all();
        if (poke) Poke();
    }

    // Looks at the descriptors without blocking and posts what is ready.
    void PostReadyDescriptorsLocked() {
        epoll_event events[kEventsPerWait];
        const int n = ::epoll_wait(epoll_.get(), events, kEventsPerWait, 0);
        if (n > 0) PostReadyLocked(events, n);
    }

    // Posts a message for every ready descriptor that is still registered (in the order epoll
    // reports them), and empties the wake-up descriptor when it was among them.
    void PostReadyLocked(const epoll_event* events, int n) {
        for (int i = 0; i < n; ++i) {
            const std::uint64_t id = events[i].data.u64;
            if (id == kWakeRegistration) {
                std::uint64_t count;
                [[maybe_unused]] const ssize_t r = ::read(wake_.get(), &count, sizeof count);
                continue;
            }
            const auto it = descriptors_.find(id);
            if (it == descriptors_.end()) continue;
            MSG m;
            m.message = WM_NULL;
            m.time = TickCount();
            m.task = std::make_shared<std::function<void()>>(
                [ready = std::weak_ptr(it->second), id, bits = events[i].events] {
                    if (const auto alive = ready.lock()) (*alive)(id, bits);
                });
            posted_.push_back(std::move(m));
        }
    }

    // Marks the owner as pumping while it blocks in a wait that serves sent work; made and ended
    // with the queue's mutex held. The end's time is set before the pumping ends, so that the
    // thread never looks hung in between.
    struct PumpingScope {
        explicit PumpingScope(Queue& q) : q_(q) { ++q_.pumping_; }
        ~PumpingScope() {
            q_.lastPumped_ = Now();
            --q_.pumping_;
        }
        Queue& q_;
    };

    bool RunSent() {
        for (bool ran = false;; ran = true) {
            std::function<void()> work;
            {
                std::lock_guard lock(mutex_);
                if (sent_.empty()) return ran;
                work = std::move(sent_.front());
                sent_.pop_front();
                lastPumped_ = Now();
            }
            work();  // a long handler makes the thread hung, as any busy stretch does
        }
    }

    Timer* FindTimerLocked(HWND hwnd, UINT_PTR id) {
        for (auto& t : timers_)
            if (t.hwnd == hwnd && t.id == id) return &t;
        return nullptr;
    }

    // Removes the timer and the WM_TIMER of it that waits in the queue.
    bool RemoveTimerLocked(HWND hwnd, UINT_PTR id) {
        const auto removed =
            std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
        if (removed == 0) return false;
        std::erase_if(posted_, [&](const MSG& m) {
            return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id;
        });
        return true;
    }

    bool TimerDueLocked() const {
        const auto now = Now();
        for (const auto& t : timers_)
            if (!t.pending && t.due <= now) return true;
        return false;
    }

    Deadline NextTimerDueLocked() const {
        Deadline next;
        for (const auto& t : timers_)
            if (!t.pending && (!next || t.due < *next)) next = t.due;
        return next;
    }

    void GenerateDueTimer() {
        const auto now = Now();
        Timer* first = nullptr;
        for (auto& t : timers_)
            if (!t.pending && t.due <= now && (!first || t.due < first->due)) first = &t;
        if (!first) return;
        first->pending = true;
        first->due = now + first->interval;
        MSG m;
        m.hwnd = first->hwnd;
        m.message = WM_TIMER;
        m.wParam = first->id;
        m.time = TickCount();
        m.task = first->task;
        posted_.push_back(std::move(m));
    }

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<MSG> posted_;

public:
    // Where the pointer was at the last mouse message the owner took (GetMessagePos for input).
    POINT lastMousePoint_{};

private:
    std::deque<std::function<void()>> sent_;
    std::deque<std::function<void()>> turns_;  // PostTurn's work, one a round
    bool closed_ = false;
    std::vector<Timer> timers_;
    UINT_PTR nextTimerId_ = 1;
    // How many waits that serve sent work the owner is in, and when it last pumped; together they
    // say whether the thread is hung.
    int pumping_ = 0;
    TimePoint lastPumped_;
    // The waits for a message that found nothing to take and slept (MessageWaitSleeps).
    std::uint64_t sleeps_ = 0;
    // The descriptors the owner's waits watch: an epoll set holding them and the wake-up
    // descriptor (an eventfd written when the owner blocks in epoll and something arrives), made
    // when the first is watched; empty until then.
    UniqueFd epoll_;
    UniqueFd wake_;
    bool polling_ = false;  // the owner blocks in epoll
    std::unordered_map<std::uint64_t, std::shared_ptr<DescriptorProc>> descriptors_;
};

std::mutex gRegistryMutex;
std::unordered_map<ThreadId, std::weak_ptr<Queue>> gQueues;

// Unregisters the thread's queue when the thread ends, and takes its windows with it.
struct ThreadQueueHolder {
    std::shared_ptr<Queue> queue;
    ThreadId id = 0;
    ~ThreadQueueHolder() {
        if (!queue) return;
        detail::DestroyWindowsOfThread(id);
        {
            std::lock_guard lock(gRegistryMutex);
            gQueues.erase(id);
        }
        queue->Close();
    }
};
thread_local ThreadQueueHolder tQueue;
thread_local ProcessId tPlayedProcess = 0;

// Which queue watches each registered descriptor, so that a control closed on another thread than
// its own still stops the watching. Registrations count from 1 (0 is each queue's wake-up).
std::mutex gWatchersMutex;
std::unordered_map<std::uint64_t, std::weak_ptr<Queue>> gWatchers;
std::uint64_t gLastRegistration = 0;  // guarded by gWatchersMutex

std::shared_ptr<Queue> WatcherOf(std::uint64_t registration) {
    std::lock_guard lock(gWatchersMutex);
    const auto it = gWatchers.find(registration);
    return it == gWatchers.end() ? nullptr : it->second.lock();
}

Queue& Own() {
    // A child forked by a thread keeps that thread's queue, but its descriptor set is the
    // parent's: the child lets it go, and every registration with it (they are the parent's).
    static const int forkHandled =
        ::pthread_atfork([] { gWatchersMutex.lock(); }, [] { gWatchersMutex.unlock(); },
                         [] {
                             gWatchers.clear();
                             gWatchersMutex.unlock();
                             if (tQueue.queue) tQueue.queue->LeaveParentsDescriptors();
                         });
    (void)forkHandled;
    if (!tQueue.queue) {
        tQueue.id = CurrentThreadId();
        tQueue.queue = std::make_shared<Queue>();
        std::lock_guard lock(gRegistryMutex);
        gQueues[tQueue.id] = tQueue.queue;
    }
    return *tQueue.queue;
}

std::shared_ptr<Queue> Find(ThreadId thread) {
    std::lock_guard lock(gRegistryMutex);
    const auto it = gQueues.find(thread);
    return it == gQueues.end() ? nullptr : it->second.lock();
}

}  // namespace

ThreadId CurrentThreadId() {
    static thread_local const ThreadId id = static_cast<ThreadId>(::syscall(SYS_gettid));
    return id;
}

ProcessId CurrentProcessId() {
    return tPlayedProcess ? tPlayedProcess : static_cast<ProcessId>(::getpid());
}

void model::PlayProcess(ProcessId process) {
    tPlayedProcess = process;
}

void model::DropQueuedWork() {
    if (tQueue.queue) tQueue.queue->DropQueuedWork();
}

bool PostToThread(ThreadId thread, const MSG& msg) {
    const auto q = Find(thread);
    if (!q) return false;
    q->Post(msg);
    return true;
}

bool PostThreadMessage(ThreadId thread, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    return PostToThread(thread, m);
}

bool PostTurn(ThreadId thread, std::function<void()> work) {
    const auto q = Find(thread);
    if (!q) return false;
    q->PostTurn(std::move(work));
    return true;
}

bool PostClosure(ThreadId thread, std::function<void()> work) {
    MSG m;
    m.message = WM_NULL;
    m.task = std::make_shared<std::function<void()>>(std::move(work));
    return PostToThread(thread, m);
}

bool SendToThread(ThreadId thread, std::function<void()> work) {
    const auto q = Find(thread);
    return q && q->Send(std::move(work));
}

namespace {

struct InvocationCompletion {
    std::mutex mutex;
    bool started = false;
    bool withdrawn = false;
    bool finished = false;
    bool ran = false;
    std::exception_ptr error;
};

// A thread that waits for the work the current thread runs, through the call it waits on.
struct Awaiting {
    ThreadId thread;
    std::shared_ptr<InvocationCompletion> call;
};
// Of the work running on this thread now: its caller and, through them, every thread that waits
// on that caller's work, innermost last.
thread_local std::vector<Awaiting> tAwaiting;

// One call made through InvokeOnThread. It reports to the caller when it ran, and also when it
// is destroyed without running (the target thread ended first). A caller that gives up withdraws
// it; withdrawn work that has not started never runs.
struct Invocation {
    using Completion = InvocationCompletion;
    std::function<void()> work;
    std::shared_ptr<Completion> completion = std::make_shared<Completion>();
    ThreadId caller = 0;
    std::vector<Awaiting> awaiting;  // the caller, and the threads that wait on it

    void Run() {
        {
            std::lock_guard lock(completion->mutex);
            if (completion->withdrawn) return;
            completion->started = true;
        }
        const std::size_t outer = tAwaiting.size();
        tAwaiting.insert(tAwaiting.end(), awaiting.begin(), awaiting.end());
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        tAwaiting.resize(outer);
        Finish(true, error);
    }
    void Finish(bool ran, std::exception_ptr error) {
        {
            std::lock_guard lock(completion->mutex);
            if (completion->finished || completion->withdrawn) return;
            completion->finished = true;
            completion->ran = ran;
            completion->error = error;
        }
        SendToThread(caller, [] {});  // wakes the caller's wait
    }
    ~Invocation() { Finish(false, nullptr); }
};

struct InvokeOutcome {
    InvokeStatus status;
    std::exception_ptr error;
};

InvokeOutcome Invoke(ThreadId thread, std::function<void()> work, Deadline deadline) {
    if (thread == CurrentThreadId()) {
        work();
        return {InvokeStatus::Ran, nullptr};
    }
    const auto target = Find(thread);
    if (!target) return {InvokeStatus::NoThread, nullptr};
    Queue& own = Own();
    auto call = std::make_shared<Invocation>();
    call->work = std::move(work);
    call->caller = CurrentThreadId();
    call->awaiting = tAwaiting;
    call->awaiting.push_back({call->caller, call->completion});
    const auto completion = call->completion;
    if (!target->Send([call] { call->Run(); })) return {InvokeStatus::NoThread, nullptr};
    call.reset();  // the queue holds the only reference now
    const bool finished = own.RunSentUntil(
        [&] {
            std::lock_guard lock(completion->mutex);
            return completion->finished;
        },
        deadline);
    std::lock_guard lock(completion->mutex);
    if (!finished && !completion->finished) {
        completion->withdrawn = true;  // not started: it never will; started: runs on unheard
        return {InvokeStatus::TimedOut, nullptr};
    }
    return {completion->ran ? InvokeStatus::Ran : InvokeStatus::NoThread, completion->error};
}

}  // namespace

bool InvokeOnThread(ThreadId thread, std::function<void()> work) {
    const auto outcome = Invoke(thread, std::move(work), std::nullopt);
    if (outcome.error) std::rethrow_exception(outcome.error);
    return outcome.status == InvokeStatus::Ran;
}

InvokeStatus InvokeOnThreadUntil(ThreadId thread, std::function<void()> work, Deadline deadline) {
    auto guarded = [work = std::move(work)] {
        try {
            work();
        } catch (...) {
        }
    };
    return Invoke(thread, std::move(guarded), deadline).status;
}

bool ServeSentWorkUntil(const std::function<bool()>& done, Deadline deadline) {
    return Own().RunSentUntil(done, deadline);
}

bool WaitsOnCurrentThread(ThreadId thread) {
    for (const Awaiting& a : tAwaiting) {
        if (a.thread != thread) continue;
        std::lock_guard lock(a.call->mutex);
        if (!a.call->withdrawn) return true;
    }
    return false;
}

bool HasMessageQueue(ThreadId thread) {
    return Find(thread) != nullptr;
}

void EnsureMessageQueue() {
    Own();
}

bool IsThreadHung(ThreadId thread) {
    const auto q = Find(thread);
    return q && q->IsHung();
}

bool PeekMessage(MSG& msg, bool remove) {
    return Own().Peek(msg, remove);
}

bool GetMessage(MSG& msg) {
    Queue& q = Own();
    while (!q.Peek(msg, true))
        q.Wait(std::nullopt);
    return msg.message != WM_QUIT;
}

bool WaitMessage(Deadline deadline) {
    return Own().Wait(deadline);
}

std::uint64_t MessageWaitSleeps() {
    return Own().Sleeps();
}

namespace {
thread_local int tDispatchDepth = 0;
}  // namespace

int DispatchDepth() {
    return tDispatchDepth;
}

LRESULT DispatchMessage(const MSG& msg) {
    ++tDispatchDepth;
    struct Leave {
        ~Leave() { --tDispatchDepth; }
    } leave;
    if (msg.task) {
        (*msg.task)();
        return 0;
    }
    if (msg.hwnd == 0) return 0;  // thread messages are for the loop that took them
    return detail::DispatchWindowMessage(msg);
}

void PostQuitMessage(int exitCode) {
    MSG m;
    m.message = WM_QUIT;
    m.wParam = WPARAM(exitCode);
    Own().Post(m);
}

Result<std::uint64_t, int> WatchDescriptor(int fd, std::uint32_t events, DescriptorProc ready) {
    Queue& own = Own();
    std::uint64_t registration;
    {
        std::lock_guard lock(gWatchersMutex);
        registration = ++gLastRegistration;
        gWatchers[registration] = tQueue.queue;
    }
    if (const int error = own.WatchDescriptor(registration, fd, events, std::move(ready));
        error != 0) {
        std::lock_guard lock(gWatchersMutex);
        gWatchers.erase(registration);
        return Failure(error);
    }
    return registration;
}

int ArmDescriptor(std::uint64_t registration, int fd, std::uint32_t events) {
    if (tQueue.queue)
        if (const auto error = tQueue.queue->ArmDescriptor(registration, fd, events)) return *error;
    if (const auto watcher = WatcherOf(registration))
        return watcher->ArmDescriptor(registration, fd, events).value_or(0);
    return 0;
}

void ForgetDescriptor(std::uint64_t registration, int fd) {
    std::shared_ptr<Queue> watcher;
    {
        std::lock_guard lock(gWatchersMutex);
        const auto it = gWatchers.find(registration);
        if (it == gWatchers.end()) return;
        watcher = it->second.lock();
        gWatchers.erase(it);
    }
    if (watcher) watcher->ForgetDescriptor(registration, fd);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, std::uint32_t elapseMs, TimerProc proc) {
    if (hwnd != 0 && detail::ThreadOfWindow(hwnd) != CurrentThreadId()) return 0;
    const Millis interval(std::clamp(elapseMs, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM));
    return Own().SetTimer(hwnd, id, interval, std::move(proc));
}

bool KillTimer(HWND hwnd, UINT_PTR id) {
    return Own().KillTimer(hwnd, id);
}

POINT detail::LastMousePoint() {
    return Own().lastMousePoint_;
}

void detail::ForgetWindowInQueue(HWND hwnd) {
    Own().ForgetWindow(hwnd);
}

void DoEvents() {
    // One round: a socket that stays readable, or a chain of turns, would otherwise keep the
    // caller here for ever.
    Queue& q = Own();
    MSG msg;
    bool gathered = false;
    while (q.Peek(msg, true, !gathered, &gathered)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));  // leave it for the outer loop
            return;
        }
        DispatchMessage(msg);
    }
}

bool PumpUntil(const std::function<bool()>& done, Deadline deadline) {
    for (;;) {
        if (done()) return true;
        MSG msg;
        if (PeekMessage(msg, true)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(int(msg.wParam));
                return done();
            }
            DispatchMessage(msg);
            // A queue that never empties (a peer that never pauses) still ends the wait; what is
            // due at the deadline itself is still taken.
            if (deadline && Now() > *deadline) return done();
            continue;
        }
        // Sent work may have run inside the peek and settled the condition.
        if (done()) return true;
        if (deadline && Now() >= *deadline) return false;
        WaitMessage(deadline);
    }
}

void PumpMessagesFor(Millis duration) {
    PumpUntil([] { return false; }, Now() + duration);
}

}  // namespace vl::win
