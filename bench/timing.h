// What the benchmarks share for timing: a clock that reads the same in every process, a wait that
// stays awake, the statistics they report, and malloc settled at the end of a timed call.
#pragma once

#include <time.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vl::bench {

// CLOCK_MONOTONIC is one clock for the whole machine, so a time taken in one process can be
// compared with a time taken in another.
inline std::uint64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1'000'000'000u + std::uint64_t(ts.tv_nsec);
}

// Spins rather than sleeps, so that the caller is still running when the time is up.
inline void SpinForNs(std::uint64_t ns) {
    const auto until = MonotonicNs() + ns;
    while (MonotonicNs() < until) {
    }
}

inline double Percentile(std::vector<double> v, double fraction) {
    if (v.empty()) return 0;
    const auto at = std::min(v.size() - 1, static_cast<std::size_t>(fraction * double(v.size())));
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(at), v.end());
    return v[at];
}

inline double Median(std::vector<double> v) {
    return Percentile(std::move(v), 0.5);
}

// malloc merges the small chunks a run freed only at the next request of a large one, which pays
// for it: in turns, often the other side's next run (gumbo's tree of a page under about 1 MB,
// freed chunk by chunk, was merged in our build's first vector). A side that frees many small
// chunks settles them before its time ends, as gumbo's own destroy does from about 1 MB and as a
// run over many pages does for every page but the last.
inline void SettleMalloc() {
    void* large = std::malloc(4096);  // above the sizes malloc hands out without merging
    benchmark::DoNotOptimize(large);
    std::free(large);
}

}  // namespace vl::bench
