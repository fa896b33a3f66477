// A path of ours timed side by side with its baseline, what its own foundation allows (the parser
// alone, a raw socket round trip, a virtual call), in the same run. The two are timed in turns, in
// alternating order, so that the load of a shared machine weighs on both alike; the figure to
// read is the ratio of their medians, which moves far less from machine to machine than either
// time.
//
//   vl::bench::SideBySide timing;
//   for (auto _ : state)
//       timing.Round([&] { OurPath(); }, [&] { Baseline(); });
//   timing.Report(state, vl::bench::Unit::Microseconds);
//
// Register such a benchmark with ->ComputeStatistics("min", vl::bench::Min), so that runs with
// --benchmark_repetitions also give the lowest ratio of the repetitions beside their median.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/timing.h"

namespace vl::bench {

enum class Unit { Nanoseconds, Microseconds, Milliseconds };

class SideBySide {
public:
    // Times one run of each; `perRound` is how many operations one run performs (a batch of short
    // calls), so that the times reported are per operation.
    template <typename Ours, typename Baseline>
    void Round(Ours&& ours, Baseline&& baseline) {
        if (oursFirst_) {
            ours_.push_back(TimeNs(ours));
            baseline_.push_back(TimeNs(baseline));
        } else {
            baseline_.push_back(TimeNs(baseline));
            ours_.push_back(TimeNs(ours));
        }
        oursFirst_ = !oursFirst_;
    }

    double OursMedianNs() const { return Median(ours_); }
    double BaselineMedianNs() const { return Median(baseline_); }
    double Ratio() const {
        const double base = BaselineMedianNs();
        return base > 0 ? OursMedianNs() / base : 0;
    }

    // Counters "ours_<unit>" and "baseline_<unit>" (medians per operation) and "ratio".
    void Report(benchmark::State& state, Unit unit, double perRound = 1) const {
        if (ours_.empty()) return;
        const char* suffix = unit == Unit::Nanoseconds    ? "_ns"
                             : unit == Unit::Microseconds ? "_us"
                                                          : "_ms";
        const double scale = (unit == Unit::Nanoseconds    ? 1.0
                              : unit == Unit::Microseconds ? 1e3
                                                           : 1e6) *
                             perRound;
        state.counters[std::string("ours") + suffix] = OursMedianNs() / scale;
        state.counters[std::string("baseline") + suffix] = BaselineMedianNs() / scale;
        state.counters["ratio"] = Ratio();
    }

private:
    template <typename F>
    static double TimeNs(F& f) {
        const auto start = MonotonicNs();
        f();
        return double(MonotonicNs() - start);
    }

    std::vector<double> ours_, baseline_;
    bool oursFirst_ = true;
};

// The lowest of a counter's values over repetitions, for ComputeStatistics("min", Min).
inline double Min(const std::vector<double>& v) {
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

}  // namespace vl::bench
