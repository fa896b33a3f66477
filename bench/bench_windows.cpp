// libs: vl_win
// Window messages: a WM_COPYDATA record of 2064 bytes sent to a window of another process found
// by class name, and a message sent to a window of another thread of the same process; the
// median and 99th percentile of the round trip (microseconds).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "bench/timing.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_walk.h"

namespace {

using namespace vl::win;
using vl::bench::MonotonicNs;
using vl::bench::Percentile;

constexpr UINT kStop = WM_USER + 99;

void Report(benchmark::State& state, const std::vector<double>& roundTripUs) {
    if (roundTripUs.empty()) return;
    state.counters["median_us"] = Percentile(roundTripUs, 0.5);
    state.counters["p99_us"] = Percentile(roundTripUs, 0.99);
}

// The receiving process: a window of the class "BenchCopyData" that answers each record with its
// size, until told to stop.
[[noreturn]] void CopyDataReceiver() {
    bool stop = false;
    RegisterClass({u"BenchCopyData", [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                       if (m == WM_COPYDATA)
                           return LRESULT(reinterpret_cast<const COPYDATASTRUCT*>(l)->cbData);
                       if (m == kStop) stop = true;
                       return DefWindowProc(h, m, w, l);
                   }});
    const HWND window = CreateWindow({.className = u"BenchCopyData"});
    PumpUntil([&] { return stop; }, std::nullopt);
    DestroyWindow(window);
    _exit(0);
}

// Runs first, before this process has any thread of its own, because it forks.
void BM_CopyDataAcrossProcesses(benchmark::State& state) {
    ScopedMachineRoot machine;
    const pid_t child = fork();
    if (child == 0) CopyDataReceiver();
    HWND window = 0;
    while (!(window = FindWindow(u"BenchCopyData", std::nullopt)))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::vector<std::byte> record(2064, std::byte{0x41});
    const COPYDATASTRUCT cds{0, std::uint32_t(record.size()), record.data()};
    std::vector<double> roundTripUs;
    for (auto _ : state) {
        const auto start = MonotonicNs();
        const auto answer = SendMessage(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
        roundTripUs.push_back(double(MonotonicNs() - start) / 1000.0);
        if (answer != LRESULT(record.size())) state.SkipWithError("record not delivered");
    }
    PostMessage(window, kStop, 0, 0);
    waitpid(child, nullptr, 0);
    Report(state, roundTripUs);
}
BENCHMARK(BM_CopyDataAcrossProcesses)->Unit(benchmark::kMicrosecond);

void BM_SendMessageAcrossThreads(benchmark::State& state) {
    ScopedMachineRoot machine;
    std::promise<HWND> made;
    std::atomic<bool> stop{false};
    std::thread owner([&] {
        RegisterClass({u"BenchEcho", [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                           return m == WM_USER ? LRESULT(w + 1) : DefWindowProc(h, m, w, l);
                       }});
        const HWND window = CreateWindow({.className = u"BenchEcho"});
        made.set_value(window);
        PumpUntil([&] { return stop.load(); }, std::nullopt);
        DestroyWindow(window);
    });
    const HWND window = made.get_future().get();
    std::vector<double> roundTripUs;
    WPARAM n = 0;
    for (auto _ : state) {
        const auto start = MonotonicNs();
        const auto answer = SendMessage(window, WM_USER, n, 0);
        roundTripUs.push_back(double(MonotonicNs() - start) / 1000.0);
        if (answer != LRESULT(++n)) state.SkipWithError("wrong answer");
    }
    PostClosure(GetWindowThreadProcessId(window).thread, [&] { stop = true; });
    owner.join();
    Report(state, roundTripUs);
}
BENCHMARK(BM_SendMessageAcrossThreads)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
