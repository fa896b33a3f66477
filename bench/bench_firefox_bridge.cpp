// libs: vl_firefox_bridge
// The Firefox bridge: a peer's speech-text message to the cleaned text to speak (decoding, kind,
// cleaning), and a "DoSelection:-1" round trip over loopback from the send to the next speech
// text handled on the user-interface thread, as the median and the 99th percentile
// (microseconds).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/firefox/BridgeMessage.h"
#include "app/firefox/SocketManager.h"
#include "app/firefox/SpeechTextCleaning.h"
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

void BM_NextSentenceRoundTrip(benchmark::State& state) {
    vl::win::ScopedMachineRoot machine;
    vl::app::firefox::SocketManager bridge;
    bridge.ListenPort = 0;
    bridge.Init();
    const int port = bridge.Winsock->sockMain(0).LocalPort();
    const std::string reply = SpeechMessage(12);

    // The peer: answers every read with a speech text, until the bridge closes.
    std::thread peer([port, reply] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            char buffer[4096];
            while (::recv(fd, buffer, sizeof buffer, 0) > 0)
                ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
        ::close(fd);
    });
    const auto deadline = [] { return vl::win::CurrentClock().Now() + 10s; };
    bool connected = false;
    bridge.Connection = [&](const std::u16string&) { connected = true; };
    vl::win::PumpUntil([&] { return connected; }, deadline());
    // The greeting's answers arrive first.
    vl::win::PumpMessagesFor(50ms);

    std::vector<double> us;
    for (auto _ : state) {
        bridge.MovingForward = false;
        const auto start = MonotonicNs();
        bridge.cmdSend(u"DoSelection:-1");
        vl::win::PumpUntil([&] { return bridge.MovingForward; }, deadline());
        us.push_back(double(MonotonicNs() - start) / 1000.0);
    }
    state.counters["median_us"] = Percentile(us, 0.5);
    state.counters["p99_us"] = Percentile(us, 0.99);
    bridge.Winsock->Unload();
    peer.join();
}
BENCHMARK(BM_NextSentenceRoundTrip)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
