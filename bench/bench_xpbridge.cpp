// libs: XpBridge
// The connection library between two processes: a request's round trip from the client's call to
// its answer (a reply of one message, or one of 40,000 bytes in pieces), and an event's delivery
// from the server's fire to the client's callback, as the median and the 99th percentile
// (microseconds). The round trip is timed in turns with its baseline (bench/side_by_side.h): a
// raw AF_UNIX SOCK_SEQPACKET round trip with another process carrying the same bytes (the
// request, and the reply in messages of at most 4096 bytes), and reported as their ratio, with
// both sides pinned to one processor and left to the scheduler (bench/placement.h).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/placement.h"
#include "bench/side_by_side.h"
#include "bench/timing.h"
#include "ipc/XpBridge/DataPacket.h"
#include "ipc/XpBridge/XpBridge.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/win/clock.h"
#include "platform/win/machine.h"
#include "platform/win/named_event.h"
#include "platform/win/virtual_memory.h"

namespace {

using vl::bench::MonotonicNs;
using vl::bench::Percentile;

constexpr const char16_t* kPipe = u"\\\\.\\pipe\\VLXpBench";
constexpr ULONG kSmall = 1, kLarge = 2;

// A process of its own, started before this one has threads of the library.
class Child {
public:
    template <typename Body>
    explicit Child(Body body) {
        if (pipe(toChild_) != 0 || pipe(fromChild_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(toChild_[1]);
            close(fromChild_[0]);
            _exit(body(toChild_[0], fromChild_[1]));
        }
        close(toChild_[0]);
        close(fromChild_[1]);
    }
    ~Child() {
        close(toChild_[1]);  // its end of the pipe reads as closed: it ends
        close(fromChild_[0]);
        if (pid_ > 0 && waitpid(pid_, nullptr, 0) != pid_) kill(pid_, SIGKILL);
    }
    bool Tell(char c) const { return write(toChild_[1], &c, 1) == 1; }
    template <typename T>
    bool Hear(T& value) const {
        return read(fromChild_[0], &value, sizeof value) == sizeof value;
    }

private:
    pid_t pid_ = -1;
    int toChild_[2] = {-1, -1};
    int fromChild_[2] = {-1, -1};
};

void Report(benchmark::State& state, const std::vector<double>& us) {
    if (us.empty()) return;
    state.counters["median_us"] = Percentile(us, 0.5);
    state.counters["p99_us"] = Percentile(us, 0.99);
}

// The server's answers: a number, or a text of 20,000 characters. The values are made once, as an
// application has the text it answers with: what is timed is the library carrying it, not a
// string made and filled for every request (which the raw baseline does not do either).
LONG AnswerRequests(ULONG, void*, _dataPacket* request, _dataPacket** reply) {
    if (request->kind == XP_KIND_INTERNAL) return S_OK;
    static vl::com::Variant large(std::u16string(20000, u'x'));
    static vl::com::Variant small = vl::com::Variant::I4(42);
    *reply =
        XPCreateDataPacket(1, request->id, XP_KIND_REPLY, request->id == kLarge ? &large : &small);
    return S_OK;
}

// The bytes of the reply to request `id`, as the library sends them.
std::size_t ReplyBytes(ULONG id) {
    _dataPacket request{};
    request.id = id;
    _dataPacket* reply = nullptr;
    AnswerRequests(0, nullptr, &request, &reply);
    const std::size_t size = reply ? reply->size : 0;
    if (reply) vl::win::VirtualFree(reply, 0, vl::win::MEM_RELEASE);
    return size;
}

// The baseline's far end: answers every request message on `socket` with `replyBytes` bytes in
// messages of at most 4096 bytes, a chunk header first when there are several, as the library
// sends a reply.
int AnswerRaw(int socket, std::size_t replyBytes) {
    std::vector<char> message(vl::xp::kPipeBufferSize, 'x');
    const std::size_t pieces = (replyBytes + message.size() - 1) / message.size();
    char request[vl::xp::kPipeBufferSize];
    while (recv(socket, request, sizeof request, 0) > 0) {
        if (pieces > 1 && send(socket, message.data(), vl::xp::kChunkHeaderSize, 0) < 0) return 1;
        for (std::size_t sent = 0; sent < replyBytes; sent += message.size())
            if (send(socket, message.data(), std::min(message.size(), replyBytes - sent), 0) < 0)
                return 1;
    }
    return 0;
}

// One raw round trip: a request of `requestBytes`, then the reply's messages until its bytes
// have all come.
bool RawRoundTrip(int socket, std::size_t requestBytes, std::size_t replyBytes) {
    char buffer[vl::xp::kPipeBufferSize] = {};
    if (send(socket, buffer, requestBytes, 0) != ssize_t(requestBytes)) return false;
    const bool chunked = replyBytes > sizeof buffer;
    if (chunked && recv(socket, buffer, sizeof buffer, 0) != ssize_t(vl::xp::kChunkHeaderSize))
        return false;
    for (std::size_t got = 0; got < replyBytes;) {
        const ssize_t n = recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        got += std::size_t(n);
    }
    return true;
}

void BM_RequestRoundTrip(benchmark::State& state) {
    const ULONG id = state.range(0) == 0 ? kSmall : kLarge;
    const std::size_t replyBytes = ReplyBytes(id);
    const vl::bench::ScopedPlacement placement(state, state.range(1));
    vl::win::ScopedMachineRoot machine;
    int raw[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, raw) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    const Child rawServer([&](int, int) {
        close(raw[0]);
        return AnswerRaw(raw[1], replyBytes);
    });
    close(raw[1]);
    const Child server([](int stop, int ready) {
        void* manager = nullptr;
        if (XPCreateConnectionManager(kPipe, AnswerRequests, nullptr, &manager) != S_OK) return 1;
        const char ok = 'R';
        if (write(ready, &ok, 1) != 1) return 1;
        char c;
        while (read(stop, &c, 1) > 0) {
        }
        XPCloseConnectionManager(manager);
        return 0;
    });
    char ready = 0;
    void* connection = nullptr;
    if (!server.Hear(ready) ||
        XPCreateClientConnection(kPipe, nullptr, nullptr, &connection) != S_OK) {
        state.SkipWithError("no server");
        close(raw[0]);
        return;
    }
    vl::bench::SideBySide timing;
    bool ok = true;
    for (auto _ : state) {
        timing.Round(
            [&] {
                vl::com::Variant result;
                ok = XPInvokeOperation(connection, 0, id, XP_KIND_METHOD, nullptr, &result) ==
                         S_OK &&
                     ok;
            },
            [&] { ok = RawRoundTrip(raw[0], vl::xp::kEmptyPacketSize, replyBytes) && ok; });
        if (!ok) {
            state.SkipWithError("a request failed");
            break;
        }
    }
    XPCloseClientConnection(connection);
    close(raw[0]);  // the raw server reads the end and ends
    timing.Report(state, vl::bench::Unit::Microseconds);
    state.counters["reply_bytes"] = double(replyBytes);
}
BENCHMARK(BM_RequestRoundTrip)
    ->ArgNames({"large", "free"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseRealTime()
    ->ComputeStatistics("min", vl::bench::Min);

// The client process: writes the time of every event's callback to its parent.
int g_times = -1;
void NoteArrival(void*, _dataPacket*) {
    const std::uint64_t now = MonotonicNs();
    if (write(g_times, &now, sizeof now) != sizeof now) _exit(1);
}

void BM_EventDelivery(benchmark::State& state) {
    vl::win::ScopedMachineRoot machine;
    const Child client([](int go, int times) {
        char c;
        if (read(go, &c, 1) != 1) return 1;
        g_times = times;
        void* connection = nullptr;
        if (XPCreateClientConnection(kPipe, NoteArrival, nullptr, &connection) != S_OK) return 1;
        // Its event's name, so that the parent can see when an event has been consumed.
        vl::com::Variant name;
        XPInvokeOperation(connection, 0, XP_MSG_EVENT_PIPE, XP_KIND_INTERNAL, nullptr, &name);
        char buffer[128] = {};
        const std::string utf8 = vl::text::ToUtf8(vl::com::View(name.bstrVal));
        utf8.copy(buffer, sizeof buffer - 1);
        if (write(times, buffer, sizeof buffer) != sizeof buffer) return 1;
        while (read(go, &c, 1) > 0) {
        }
        XPCloseClientConnection(connection);
        return 0;
    });
    void* manager = nullptr;
    char name[128] = {};
    if (XPCreateConnectionManager(kPipe, AnswerRequests, nullptr, &manager) != S_OK ||
        !client.Tell('G') || !client.Hear(name)) {
        state.SkipWithError("no client");
        if (manager) XPCloseConnectionManager(manager);
        return;
    }
    const auto consumed = vl::win::NamedEvent::Open(vl::text::FromUtf8(name));
    _dataPacket* event = XPCreateDataPacket(0, 7, XP_KIND_METHOD, nullptr);
    std::vector<double> us;
    for (auto _ : state) {
        state.PauseTiming();
        // Fire only when the last event was consumed, so that no round waits for the client.
        while (consumed && consumed->Wait(vl::win::Now()) == vl::win::WaitStatus::Signalled) {
        }
        state.ResumeTiming();
        const std::uint64_t fired = MonotonicNs();
        std::uint64_t arrived = 0;
        if (XPFireClientEvent(1, manager, event) != S_OK || !client.Hear(arrived)) {
            state.SkipWithError("an event was not delivered");
            break;
        }
        us.push_back(double(arrived - fired) / 1000.0);
    }
    vl::win::VirtualFree(event, 0, vl::win::MEM_RELEASE);
    XPCloseConnectionManager(manager);
    Report(state, us);
}
BENCHMARK(BM_EventDelivery)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
