// libs: vl_firefox_bridge
// The Firefox bridge: a peer's speech-text message to the cleaned text to speak (decoding, kind,
// cleaning), and a "DoSelection:-1" round trip over loopback from the send to the next speech
// text handled on the user-interface thread, as the median and the 99th percentile
// (microseconds). The round trip is also timed in turns with its baseline (bench/side_by_side.h):
// a raw loopback TCP round trip carrying the same bytes, and reported as their ratio, with both
// sides pinned to one processor and left to the scheduler (bench/placement.h).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/firefox/BridgeMessage.h"
#include "app/firefox/SocketManager.h"
#include "app/firefox/SpeechTextCleaning.h"
#include "bench/placement.h"
#include "bench/side_by_side.h"
#include "bench/timing.h"
#include "platform/base/text.h"
#include "platform/win/clock.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"

namespace {

using namespace std::chrono_literals;
using vl::bench::MonotonicNs;
using vl::bench::Percentile;

// A sentence of `words` words, with its marks, as the extension encodes a speech text.
std::string SpeechMessage(int words) {
    std::string text = "~HStart";
    for (int i = 0; i < words; ++i)
        text += "<bookmark mark=\"" + std::to_string(i) + "\"/>w\xc3\xb6rd&amp;" +
                std::to_string(i) + " ";
    text += "<bookmark mark=\"" + std::to_string(words) + "\"/>~end~";
    std::string message = "[";
    for (std::size_t i = 0; i < text.size(); ++i) {
        char token[4];
        std::snprintf(token, sizeof token, "%s%02X", i == 0 ? "" : " ",
                      unsigned(static_cast<unsigned char>(text[i])));
        message += token;
    }
    return message + "]";
}

void BM_SpeechTextToCleanedText(benchmark::State& state) {
    using namespace vl::app::firefox;
    const std::u16string message = vl::text::FromAnsi(SpeechMessage(int(state.range(0))));
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = MonotonicNs();
        const BridgeMessage m = ReadMessage(message, false, false);
        benchmark::DoNotOptimize(CleanSpeechText(m.text));
        us.push_back(double(MonotonicNs() - start) / 1000.0);
    }
    state.counters["median_us"] = Percentile(us, 0.5);
    state.counters["p99_us"] = Percentile(us, 0.99);
}
BENCHMARK(BM_SpeechTextToCleanedText)->Arg(12)->Arg(200);

// A loopback TCP connection to `port` without Nagle's delay; -1 when it cannot be made.
int ConnectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// The extension's part: answers every read with `reply`, until the other end closes.
void AnswerEveryRead(int fd, const std::string& reply) {
    char buffer[4096];
    while (::recv(fd, buffer, sizeof buffer, 0) > 0)
        ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
}

// The baseline: a listener on a loopback port of its own, its peer answering as the extension
// does, and one round trip at a time of the same bytes over a raw connection.
class RawLoopback {
public:
    explicit RawLoopback(std::string reply) {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
            ::close(listener);
            return;
        }
        replyBytes_ = reply.size();
        peer_ = std::thread([listener, reply = std::move(reply)] {
            const int fd = ::accept(listener, nullptr, nullptr);
            ::close(listener);
            if (fd < 0) return;
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            AnswerEveryRead(fd, reply);
            ::close(fd);
        });
        fd_ = ConnectLoopback(ntohs(a.sin_port));
    }
    ~RawLoopback() {
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
        if (peer_.joinable()) peer_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

    // Sends `request` and reads until the whole reply has come.
    bool RoundTrip(std::string_view request) {
        if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
            return false;
        char buffer[4096];
        for (std::size_t got = 0; got < replyBytes_;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            got += std::size_t(n);
        }
        return true;
    }

private:
    std::size_t replyBytes_ = 0;
    std::thread peer_;
    int fd_ = -1;
};

void BM_NextSentenceRoundTrip(benchmark::State& state) {
    const vl::bench::ScopedPlacement placement(state, state.range(0));
    vl::win::ScopedMachineRoot machine;
    vl::app::firefox::SocketManager bridge;
    bridge.ListenPort = 0;
    bridge.Init();
    const int port = bridge.Winsock->sockMain(0).LocalPort();
    const std::string reply = SpeechMessage(12);
    RawLoopback raw(reply);
    if (!raw.ok()) {
        state.SkipWithError("no raw loopback connection");
        return;
    }

    // The peer: answers every read with a speech text, until the bridge closes.
    std::thread peer([port, reply] {
        const int fd = ConnectLoopback(port);
        if (fd >= 0) AnswerEveryRead(fd, reply);
        ::close(fd);
    });
    const auto deadline = [] { return vl::win::CurrentClock().Now() + 10s; };
    bool connected = false;
    bridge.Connection = [&](const std::u16string&) { connected = true; };
    vl::win::PumpUntil([&] { return connected; }, deadline());
    // The greeting's answers arrive first.
    vl::win::PumpMessagesFor(50ms);

    constexpr std::u16string_view kRequest = u"DoSelection:-1";
    const std::string rawRequest = vl::text::ToAnsi(kRequest);
    std::vector<double> us;
    vl::bench::SideBySide timing;
    bool ok = true;
    for (auto _ : state) {
        timing.Round(
            [&] {
                bridge.MovingForward = false;
                const auto start = MonotonicNs();
                bridge.cmdSend(kRequest);
                vl::win::PumpUntil([&] { return bridge.MovingForward; }, deadline());
                us.push_back(double(MonotonicNs() - start) / 1000.0);
            },
            [&] { ok = raw.RoundTrip(rawRequest) && ok; });
        if (!ok) {
            state.SkipWithError("a raw round trip failed");
            break;
        }
    }
    if (!us.empty()) {  // none when the baseline is timed alone
        state.counters["median_us"] = Percentile(us, 0.5);
        state.counters["p99_us"] = Percentile(us, 0.99);
    }
    timing.Report(state, vl::bench::Unit::Microseconds);
    bridge.Winsock->Unload();
    peer.join();
}
BENCHMARK(BM_NextSentenceRoundTrip)
    ->ArgNames({"free"})
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->ComputeStatistics("min", vl::bench::Min);

}  // namespace

BENCHMARK_MAIN();
