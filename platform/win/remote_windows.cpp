// Messages between processes: the listener that delivers what other processes send to this
// process's windows, and the client side that sends to theirs.
#include "platform/win/remote_windows.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/input_wait.h"
#include "platform/win/remote_entries.h"
#include "platform/win/remote_protocol.h"
#include "platform/win/unique_fd.h"
#include "platform/win/window.h"

namespace fs = std::filesystem;

namespace vl::win::remote {
namespace {

// How long a connection may take to send its whole request, counted on the layer's clock from
// the moment it is accepted, and to take its answer; a peer that stalls longer is dropped.
constexpr int kTransferTimeoutMs = 2000;
// Requests read side by side at most; further connections wait to be accepted until one of
// these is done, so that slow senders hold no one for longer than their own 2 seconds.
constexpr int kMaxConnections = 16;
// How much longer than its time-out a sender waits for the other process's answer.
constexpr int kAnswerGraceMs = 5000;

// Waits until `fd` is ready for `events`; false after `timeoutMs` (-1: no limit).
bool WaitReady(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeoutMs);
        if (r > 0) return true;
        if (r == 0 || errno != EINTR) return false;
    }
}

// Reads `size` bytes, each read after `ready` says input waits (false: give up).
template <typename Ready>
bool ReadAllWhen(int fd, std::byte* data, std::size_t size, Ready ready) {
    while (size > 0) {
        if (!ready()) return false;
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Reads `size` bytes that must all have come by the deadline.
bool ReadAllBy(int fd, std::byte* data, std::size_t size, TimePoint deadline) {
    return ReadAllWhen(fd, data, size,
                       [&] { return WaitForInput(fd, deadline, OnIdle::WaitForAdvance); });
}

// Reads `size` bytes, waiting at most `timeoutMs` for each piece.
bool ReadAll(int fd, std::byte* data, std::size_t size, int timeoutMs) {
    return ReadAllWhen(fd, data, size, [&] { return WaitReady(fd, POLLIN, timeoutMs); });
}

bool WriteAll(int fd, const std::byte* data, std::size_t size, int timeoutMs) {
    while (size > 0) {
        if (!WaitReady(fd, POLLOUT, timeoutMs)) return false;
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// The wire's status numbers are SendStatus's own.
static_assert(std::uint32_t(ReplyStatus::Delivered) == std::uint32_t(SendStatus::Delivered) &&
              std::uint32_t(ReplyStatus::NoWindow) == std::uint32_t(SendStatus::NoWindow) &&
              std::uint32_t(ReplyStatus::Hung) == std::uint32_t(SendStatus::Hung) &&
              std::uint32_t(ReplyStatus::TimedOut) == std::uint32_t(SendStatus::TimedOut) &&
              std::uint32_t(ReplyStatus::Refused) == std::uint32_t(SendStatus::Refused));
SendStatus ToStatus(ReplyStatus status) {
    return SendStatus(std::uint32_t(status));
}
ReplyStatus ToReply(SendStatus status) {
    return ReplyStatus(std::uint32_t(status));
}

// A window of this very process (not a modelled one) that a request may reach.
bool IsOurWindow(HWND hwnd) {
    return IsWindow(hwnd) && GetWindowThreadProcessId(hwnd).process == ProcessId(::getpid());
}

// What a request asks, done here.
Reply Deliver(const RequestHeader& request, std::vector<std::byte>& record) {
    if (!MayCross(request.message)) return {ReplyStatus::Refused, 0};
    if (!IsOurWindow(request.hwnd)) return {ReplyStatus::NoWindow, 0};
    if (request.kind == RequestKind::Post) {
        if (request.message == WM_COPYDATA) return {ReplyStatus::Refused, 0};
        // Answered before the message is queued: once queued, the window's thread may handle it
        // and this process end before a later answer could be written, and a post is complete
        // once the window is known to be there (as on the platform, a window that goes away with
        // messages in its queue loses them).
        return {ReplyStatus::Delivered, 0};
    }
    COPYDATASTRUCT copy{std::uintptr_t(request.dwData), std::uint32_t(record.size()),
                        record.empty() ? nullptr : record.data()};
    const LPARAM lParam =
        request.message == WM_COPYDATA ? reinterpret_cast<LPARAM>(&copy) : LPARAM(request.lParam);
    const auto sent = SendMessageTimeout(request.hwnd, request.message, WPARAM(request.wParam),
                                         lParam, request.flags, request.timeoutMs);
    return {ToReply(sent.status), sent.result};
}

// One connection: its request read (whole by its deadline), then delivered and answered while
// `delivery` is held, so that requests are delivered one at a time, in the order they came whole
// (a post is queued before the next request is delivered).
void Serve(int fd, TimePoint deadline, std::mutex& delivery) {
    const auto reply = [fd](Reply r) {
        const auto bytes = Encode(r);
        WriteAll(fd, bytes.data(), bytes.size(), kTransferTimeoutMs);
    };
    // The header is read in every case, so that the peer has written its request when it is
    // answered.
    std::array<std::byte, kRequestHeaderSize> header{};
    if (!ReadAllBy(fd, header.data(), header.size(), deadline)) return;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid())
        return reply({ReplyStatus::Refused, 0});  // another user's process
    const auto request = DecodeRequest(header);
    if (!request || request->cbData > kMaxRecordBytes ||
        (request->cbData && request->message != WM_COPYDATA))
        return reply({ReplyStatus::Refused, 0});
    std::vector<std::byte> record(request->cbData);
    if (!ReadAllBy(fd, record.data(), record.size(), deadline)) return;
    const std::lock_guard oneAtATime(delivery);
    const Reply answer = Deliver(*request, record);
    reply(answer);
    if (request->kind == RequestKind::Post && answer.status == ReplyStatus::Delivered)
        PostMessage(request->hwnd, request->message, WPARAM(request->wParam),
                    LPARAM(request->lParam));
}

// The connections being served, each on a thread of its own, which the listener's thread joins.
struct Connections {
    std::mutex mutex;
    std::condition_variable changed;
    int active = 0;
    bool stopping = false;
    std::vector<std::thread::id> done;  // threads done with their connection, to be joined
    std::mutex delivery;                // held while a request is delivered and answered
};

// The process's listener: one thread that accepts connections on the process's socket in the
// windows folder of the current machine root, each then read and served on a thread of its own.
class Listener {
public:
    // Listens in `folder` (again when the machine root changed). False when it cannot.
    bool EnsureListening(const fs::path& folder) {
        if (owner_ == ::getpid() && folder_ == folder && thread_) return true;
        Stop();
        SweepStale(folder);
        const fs::path path = SocketPath(folder, ProcessId(::getpid()));
        ::unlink(path.c_str());
        UniqueFd listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const SocketAddress address(path);
        // The socket file is the user's alone, as the folder is.
        if (!listening || !address.valid() ||
            ::bind(listening.get(), address.get(), address.size()) != 0 ||
            ::chmod(path.c_str(), 0600) != 0 || ::listen(listening.get(), 16) != 0)
            return false;
        int wake[2];
        if (::pipe2(wake, O_CLOEXEC) != 0) return false;
        listenFd_ = std::move(listening);
        wakeRead_.reset(wake[0]);
        wakeWrite_.reset(wake[1]);
        folder_ = folder;
        socketPath_ = path;
        owner_ = ::getpid();
        connections_ = std::make_shared<Connections>();
        thread_ = new std::thread([fd = listenFd_.get(), wakeFd = wakeRead_.get(),
                                   connections = connections_] { Run(fd, wakeFd, connections); });
        return true;
    }

    // A forked child inherits the parent's listener but not its thread: it forgets it (the
    // socket stays the parent's).
    void ForgetAfterFork() {
        listenFd_.reset();
        wakeRead_.reset();
        wakeWrite_.reset();
        thread_ = nullptr;  // not ours to join
        connections_.reset();
        owner_ = 0;
        folder_.clear();
    }

    void Stop() {
        if (owner_ != ::getpid()) ForgetAfterFork();
        if (!thread_) return;
        const char stop = 1;
        [[maybe_unused]] const auto written = ::write(wakeWrite_.get(), &stop, 1);
        {
            std::lock_guard lock(connections_->mutex);
            connections_->stopping = true;
            connections_->changed.notify_all();
        }
        // The listener's thread ends once it has joined every connection's thread, each of which
        // ends within its own bounds: its request by its deadline, its delivery by the message's
        // time-out.
        thread_->join();
        delete thread_;
        thread_ = nullptr;
        ::unlink(socketPath_.c_str());
        ForgetAfterFork();
    }

private:
    static void Run(int listenFd, int wakeFd, const std::shared_ptr<Connections>& connections) {
        std::map<std::thread::id, std::thread> serving;
        Accept(listenFd, wakeFd, connections, serving);
        // No connection's thread outlives the listener, so none still runs when the process ends.
        for (auto& [id, thread] : serving)
            thread.join();
    }

    // Accepts connections until told to stop, each served on a thread kept in `serving`.
    static void Accept(int listenFd, int wakeFd, const std::shared_ptr<Connections>& connections,
                       std::map<std::thread::id, std::thread>& serving) {
        for (;;) {
            std::vector<std::thread::id> done;
            {
                std::unique_lock lock(connections->mutex);
                connections->changed.wait(lock, [&] {
                    return connections->active < kMaxConnections || connections->stopping;
                });
                if (connections->stopping) return;
                done.swap(connections->done);
            }
            for (const auto id : done) {
                serving.at(id).join();
                serving.erase(id);
            }
            pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
            if (fds[1].revents) return;
            if (!(fds[0].revents & POLLIN)) continue;
            UniqueFd connection(::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC));
            if (!connection) continue;
            const TimePoint deadline = Now() + Millis(kTransferTimeoutMs);
            {
                std::lock_guard lock(connections->mutex);
                ++connections->active;
            }
            try {
                std::thread thread(
                    [connection = std::move(connection), deadline, connections]() mutable {
                        const UniqueFd served = std::move(connection);
                        Serve(served.get(), deadline, connections->delivery);
                        std::lock_guard lock(connections->mutex);
                        --connections->active;
                        connections->done.push_back(std::this_thread::get_id());
                        connections->changed.notify_all();
                    });
                const auto id = thread.get_id();
                serving.emplace(id, std::move(thread));
            } catch (const std::system_error&) {
                // No thread to be had: the connection is closed unanswered (by the work that
                // went with the thread).
                std::lock_guard lock(connections->mutex);
                --connections->active;
            }
        }
    }

    pid_t owner_ = 0;
    fs::path folder_;
    fs::path socketPath_;
    UniqueFd listenFd_;
    UniqueFd wakeRead_;
    UniqueFd wakeWrite_;
    std::thread* thread_ = nullptr;
    std::shared_ptr<Connections> connections_;
};

struct State {
    std::mutex mutex;
    Listener listener;
    std::map<HWND, fs::path> published;  // entries this process wrote
};

State& TheState() {
    // Never destroyed, so that windows going away late in the exit still find it; the listener
    // is stopped (and its socket removed) when the process exits normally.
    static auto* state = new State;
    static struct StopAtExit {
        ~StopAtExit() {
            std::lock_guard lock(state->mutex);
            state->listener.Stop();
        }
    } stopAtExit;
    return *state;
}

void ForkPrepare() {
    TheState().mutex.lock();
}
void ForkParent() {
    TheState().mutex.unlock();
}
void ForkChild() {
    auto& state = TheState();
    state.listener.ForgetAfterFork();
    state.published.clear();  // the parent's to withdraw
    state.mutex.unlock();
}
[[maybe_unused]] const int gForkHandlers = pthread_atfork(ForkPrepare, ForkParent, ForkChild);

// The machine root's entry for hwnd, when its process is another living one.
std::optional<Published> LiveEntryOfOther(const fs::path& folder, HWND hwnd) {
    auto entry = ReadEntry(EntryPath(folder, hwnd));
    if (!entry || entry->process == ProcessId(::getpid()) || !ProcessAlive(entry->process))
        return std::nullopt;
    return entry;
}

// Connects to the process's socket and exchanges one request for one reply.
std::optional<Reply> Exchange(const Published& target, const RequestHeader& header,
                              std::span<const std::byte> record, int answerTimeoutMs) {
    const auto folder = WindowsFolder();
    if (!folder) return std::nullopt;
    const SocketAddress address(SocketPath(*folder, target.process));
    const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!address.valid() || fd.get() < 0 || ::connect(fd.get(), address.get(), address.size()) != 0)
        return std::nullopt;
    const auto bytes = Encode(header);
    if (!WriteAll(fd.get(), bytes.data(), bytes.size(), kTransferTimeoutMs) ||
        !WriteAll(fd.get(), record.data(), record.size(), kTransferTimeoutMs))
        return std::nullopt;
    std::array<std::byte, kReplySize> answer{};
    if (!ReadAll(fd.get(), answer.data(), answer.size(), answerTimeoutMs)) return std::nullopt;
    return DecodeReply(answer);
}

}  // namespace

bool MayCross(UINT message) {
    return message == WM_COPYDATA || (message >= WM_USER && message <= 0xFFFF);
}

void Publish(HWND hwnd, std::u16string_view className, std::u16string_view title) {
    auto& state = TheState();
    std::lock_guard lock(state.mutex);
    // A window destroyed meanwhile is not announced again.
    if (!IsOurWindow(hwnd)) return;
    const auto folder = WindowsFolder();
    if (!folder || !state.listener.EnsureListening(*folder)) return;
    const Published entry{hwnd, ProcessId(::getpid()), std::u16string(className),
                          std::u16string(title)};
    if (WriteEntry(*folder, entry)) state.published[hwnd] = EntryPath(*folder, hwnd);
}

void Withdraw(HWND hwnd) {
    auto& state = TheState();
    std::lock_guard lock(state.mutex);
    const auto it = state.published.find(hwnd);
    if (it == state.published.end()) return;
    ::unlink(it->second.c_str());
    state.published.erase(it);
}

std::vector<Published> OtherProcessesWindows() {
    std::vector<Published> live;
    const auto folder = WindowsFolder();
    if (!folder) return live;
    for (auto& entry : ReadEntries(*folder))
        if (entry.process != ProcessId(::getpid()) && ProcessAlive(entry.process))
            live.push_back(std::move(entry));
    return live;
}

std::optional<Published> FindPublished(HWND hwnd) {
    if (hwnd == 0) return std::nullopt;
    const auto folder = WindowsFolder();
    return folder ? LiveEntryOfOther(*folder, hwnd) : std::nullopt;
}

SendResult Send(const Published& target, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                std::optional<std::uint32_t> timeoutMs) {
    if (!MayCross(message)) return {SendStatus::Refused, 0};
    RequestHeader header;
    header.kind = RequestKind::Send;
    header.hwnd = target.hwnd;
    header.message = message;
    header.wParam = wParam;
    header.lParam = lParam;
    header.flags = flags;
    header.timeoutMs = timeoutMs.value_or(0xFFFFFFFF);
    std::span<const std::byte> record;
    if (message == WM_COPYDATA) {
        header.lParam = 0;
        if (const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam)) {
            header.dwData = cds->dwData;
            if (cds->lpData) record = {static_cast<const std::byte*>(cds->lpData), cds->cbData};
            header.cbData = std::uint32_t(record.size());
        }
        if (header.cbData > kMaxRecordBytes) return {SendStatus::Refused, 0};
    }
    const int answerTimeout =
        timeoutMs
            ? int(std::min<std::uint64_t>(std::uint64_t(*timeoutMs) + kAnswerGraceMs, 1 << 30))
            : -1;
    const auto reply = Exchange(target, header, record, answerTimeout);
    if (!reply) return {SendStatus::NoWindow, 0};
    return {ToStatus(reply->status), LRESULT(reply->result)};
}

bool Post(const Published& target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!MayCross(message) || message == WM_COPYDATA) return false;
    RequestHeader header;
    header.kind = RequestKind::Post;
    header.hwnd = target.hwnd;
    header.message = message;
    header.wParam = wParam;
    header.lParam = lParam;
    const auto reply = Exchange(target, header, {}, kTransferTimeoutMs);
    return reply && reply->status == ReplyStatus::Delivered;
}

}  // namespace vl::win::remote
