// Where the processes and threads of a round-trip benchmark run. A round trip between two sides
// costs its work and its wakes: pinned, every process and thread of the benchmark shares the one
// processor the benchmark started on, so a wake is a switch on that processor and the figure is
// the work alone; free, they run where the scheduler puts them (the processors the program was
// started with), where a wake on an idle processor can cost more than the work it wakes for. A
// round trip reports both, so that a path which takes more wakes than its baseline shows.
//
//   BENCHMARK(BM_RoundTrip)->ArgNames({"free"})->Arg(0)->Arg(1);
//   void BM_RoundTrip(benchmark::State& state) {
//       const vl::bench::ScopedPlacement placement(state, state.range(0));
//       ...  // start the other side's processes and threads only now: they inherit it
//
// The placement holds for the calling thread and whatever it starts from then on (threads and
// forked processes inherit it); the calling thread gets its old placement back at the end.
#pragma once

#include <benchmark/benchmark.h>
#include <sched.h>

#include <cstdint>

namespace vl::bench {

enum class Placement { Pinned, Free };

class ScopedPlacement {
public:
    ScopedPlacement(benchmark::State& state, std::int64_t freeArg)
        : placement_(freeArg != 0 ? Placement::Free : Placement::Pinned) {
        state.SetLabel(placement_ == Placement::Free ? "free" : "pinned");
        if (::sched_getaffinity(0, sizeof saved_, &saved_) != 0) {
            state.SkipWithError("the processors of this thread cannot be read");
            return;
        }
        restore_ = true;
        if (placement_ == Placement::Free) return;
        const int cpu = ::sched_getcpu();
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu < 0 ? 0 : cpu, &one);
        if (cpu < 0 || ::sched_setaffinity(0, sizeof one, &one) != 0)
            state.SkipWithError("this thread cannot be pinned");
    }
    ~ScopedPlacement() {
        if (restore_) ::sched_setaffinity(0, sizeof saved_, &saved_);
    }
    ScopedPlacement(const ScopedPlacement&) = delete;
    ScopedPlacement& operator=(const ScopedPlacement&) = delete;

private:
    Placement placement_;
    cpu_set_t saved_{};
    bool restore_ = false;
};

}  // namespace vl::bench
