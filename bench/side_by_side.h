// A path of ours timed side by side with its baseline, what its own foundation allows (the parser
// alone, a raw socket round trip, a virtual call), in the same process. Each side is timed in runs
// of its own: a run calls one side over and over for about `run` (at least once), then a run of
// the other side follows, the order alternating from round to round, so that the load of a shared
// machine weighs on both alike. Calls are not interleaved one by one: a baseline called between
// two calls of ours finds its caches, its processor and its peer as our path left them (a raw
// socket round trip took half as long again that way) and would make our path look cheaper than
// it is. The figure to read is the ratio of the medians of the runs, which moves far less from
// machine to machine than either time.
//
//   vl::bench::SideBySide timing;
//   for (auto _ : state)
//       timing.Round([&] { OurPath(); }, [&] { Baseline(); });
//   timing.Report(state, vl::bench::Unit::Microseconds);
//
// Register such a benchmark with ->ComputeStatistics("min", vl::bench::Min), so that runs with
// --benchmark_repetitions also give the lowest ratio of the repetitions beside their median, or
// with ->Apply(vl::bench::FiveRepetitions), which runs five with their lowest and highest.
//
// A side whose call returns std::chrono::nanoseconds is a latency that the call measures itself
// (from a request to its first audio, say, without the stop and settling that follow): a run's
// figure is the median of what its calls returned, which one call woken late on a loaded machine
// does not move.
//
// VOCALINE_BENCH_SIDE=ours (or =baseline) in the environment times that side alone, the other
// never called: its counter alone is reported, to check that a ratio taken side by side agrees
// with the two sides each timed in a process of its own.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "bench/timing.h"

namespace vl::bench {

enum class Unit { Nanoseconds, Microseconds, Milliseconds };

// Which sides a SideBySide calls: both, or one alone (VOCALINE_BENCH_SIDE).
enum class Sides { Both, OursAlone, BaselineAlone };

inline Sides SidesFromEnvironment() {
    const char* side = std::getenv("VOCALINE_BENCH_SIDE");
    const std::string_view name = side ? side : "";
    if (name == "ours") return Sides::OursAlone;
    if (name == "baseline") return Sides::BaselineAlone;
    return Sides::Both;
}

class SideBySide {
public:
    static constexpr std::chrono::nanoseconds kDefaultRun = std::chrono::milliseconds(20);

    explicit SideBySide(std::chrono::nanoseconds run = kDefaultRun)
        : runNs_(double(run.count())), sides_(SidesFromEnvironment()) {}

    // One run of each side. A side's calls per run follow from its last run, so that a run lasts
    // about `run`; its first run is one call.
    template <typename Ours, typename Baseline>
    void Round(Ours&& ours, Baseline&& baseline) {
        const bool callOurs = sides_ != Sides::BaselineAlone;
        const bool callBaseline = sides_ != Sides::OursAlone;
        if (oursFirst_) {
            if (callOurs) ours_.Run(ours, runNs_);
            if (callBaseline) baseline_.Run(baseline, runNs_);
        } else {
            if (callBaseline) baseline_.Run(baseline, runNs_);
            if (callOurs) ours_.Run(ours, runNs_);
        }
        oursFirst_ = !oursFirst_;
    }

    // Medians over the runs of the time of one call.
    double OursMedianNs() const { return Median(ours_.perCallNs); }
    double BaselineMedianNs() const { return Median(baseline_.perCallNs); }
    double Ratio() const {
        const double base = BaselineMedianNs();
        return base > 0 ? OursMedianNs() / base : 0;
    }
    std::size_t OursRuns() const { return ours_.perCallNs.size(); }
    Sides sides() const { return sides_; }

    // Counters "ours_<unit>" and "baseline_<unit>" (medians per operation, `perCall` operations
    // to a call) and "ratio"; with one side alone, that side's counter only.
    void Report(benchmark::State& state, Unit unit, double perCall = 1) const {
        const char* suffix = unit == Unit::Nanoseconds    ? "_ns"
                             : unit == Unit::Microseconds ? "_us"
                                                          : "_ms";
        const double scale = (unit == Unit::Nanoseconds    ? 1.0
                              : unit == Unit::Microseconds ? 1e3
                                                           : 1e6) *
                             perCall;
        if (!ours_.perCallNs.empty())
            state.counters[std::string("ours") + suffix] = OursMedianNs() / scale;
        if (!baseline_.perCallNs.empty())
            state.counters[std::string("baseline") + suffix] = BaselineMedianNs() / scale;
        if (sides_ == Sides::Both && !ours_.perCallNs.empty()) state.counters["ratio"] = Ratio();
    }

private:
    struct Side {
        std::vector<double> perCallNs;
        std::uint64_t calls = 1;

        template <typename F>
        void Run(F& f, double runNs) {
            constexpr bool kMeasuresItself =
                std::is_same_v<std::invoke_result_t<F&>, std::chrono::nanoseconds>;
            std::vector<double> measuredNs;
            const auto start = MonotonicNs();
            for (std::uint64_t i = 0; i < calls; ++i) {
                if constexpr (kMeasuresItself)
                    measuredNs.push_back(double(f().count()));
                else
                    f();
            }
            const double ns = double(MonotonicNs() - start);
            perCallNs.push_back(kMeasuresItself ? Median(measuredNs) : ns / double(calls));
            // Enough calls for the next run to last `runNs`, at most ten times as many as this
            // one (a first call that paid for a cold start would otherwise set a run of hours).
            const double perCall = std::max(ns / double(calls), 1.0);
            calls =
                std::clamp<std::uint64_t>(std::uint64_t(std::ceil(runNs / perCall)), 1, calls * 10);
        }
    };

    double runNs_;
    Sides sides_;
    Side ours_, baseline_;
    bool oursFirst_ = true;
};

// The lowest of a counter's values over repetitions, for ComputeStatistics("min", Min).
inline double Min(const std::vector<double>& v) {
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

// The highest, for ComputeStatistics("max", Max): with Min, the spread of the repetitions.
inline double Max(const std::vector<double>& v) {
    return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}

// A row whose figure to quote is the median of five repetitions, with their lowest and highest
// beside it: BENCHMARK(BM_Row)->Apply(FiveRepetitions)->Iterations(40).
inline void FiveRepetitions(benchmark::internal::Benchmark* row) {
    row->Repetitions(5)
        ->DisplayAggregatesOnly(true)
        ->ComputeStatistics("min", Min)
        ->ComputeStatistics("max", Max);
}

}  // namespace vl::bench
