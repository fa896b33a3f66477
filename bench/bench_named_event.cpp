// libs: vl_win
// Cross-process wake-up of a named event: the time from Set in one process to the return of the
// Wait in another, as the median and the 99th percentile (microseconds).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/timing.h"
#include "platform/win/file_mapping.h"
#include "platform/win/machine.h"
#include "platform/win/named_event.h"

namespace {

using namespace vl::win;
using vl::bench::MonotonicNs;
using vl::bench::Percentile;
using vl::bench::SpinForNs;

// Written by both processes through a named mapping.
struct Times {
    std::atomic<std::uint64_t> setAtNs;
    std::atomic<std::uint64_t> wakeNs;
    std::atomic<std::uint32_t> stop;
};

// Gives the other process time to fall asleep in its wait, so that every round measures a real
// wake-up and not an event that was already set when the wait began.
void LetTheWaiterSleep() {
    SpinForNs(50'000);
}

// The waiting process: wakes on "ping", notes when, answers on "pong".
[[noreturn]] void Waiter() {
    const auto ping = NamedEvent::Open(u"bench-ping");
    const auto pong = NamedEvent::Open(u"bench-pong");
    const auto cell = FileMapping::Open(u"bench-times");
    if (!ping || !pong || !cell) _exit(1);
    auto* times = reinterpret_cast<Times*>(cell->Data());
    for (;;) {
        ping->Wait(std::nullopt);
        const auto woke = MonotonicNs();
        if (times->stop.load()) _exit(0);
        times->wakeNs.store(woke - times->setAtNs.load());
        pong->Set();
    }
}

void BM_CrossProcessEventWake(benchmark::State& state) {
    ScopedMachineRoot machine;
    const auto ping =
        NamedEvent::Create(u"bench-ping", EventReset::Auto, InitialState::NotSet).value();
    const auto pong =
        NamedEvent::Create(u"bench-pong", EventReset::Auto, InitialState::NotSet).value();
    const auto cell = FileMapping::Create(u"bench-times", sizeof(Times)).value();
    auto* times = reinterpret_cast<Times*>(cell.Data());
    const pid_t child = fork();
    if (child == 0) Waiter();

    std::vector<double> wakeUs;
    for (auto _ : state) {
        state.PauseTiming();
        LetTheWaiterSleep();
        state.ResumeTiming();
        times->setAtNs.store(MonotonicNs());
        ping.Set();
        pong.Wait(std::nullopt);
        wakeUs.push_back(double(times->wakeNs.load()) / 1000.0);
    }
    times->stop.store(1);
    ping.Set();
    waitpid(child, nullptr, 0);

    if (wakeUs.empty()) return;
    state.counters["median_us"] = Percentile(wakeUs, 0.5);
    state.counters["p99_us"] = Percentile(wakeUs, 0.99);
}
BENCHMARK(BM_CrossProcessEventWake)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
