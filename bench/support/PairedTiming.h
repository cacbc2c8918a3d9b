#pragma once
// A measured step and its references timed in the same iterations, one
// after the other, so that their ratios compare figures taken under the
// same load of a shared machine. The benchmark's own time is the measured
// step's (UseManualTime); each step's mean and each ratio are counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

class TPairedTiming {
public:
    // names: the measured step first, then its references.
    explicit TPairedTiming(std::vector<std::string> names) : names_(std::move(names)), seconds_(names_.size()) {}

    // Runs the step of that index and adds its time; returns the seconds it took.
    template <class F>
    double Time(std::size_t step, F&& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Add(step, seconds);
        return seconds;
    }
    // A time measured elsewhere, in another process say.
    void Add(std::size_t step, double seconds) { seconds_.at(step) += seconds; }

    // Counters <name>_ms (mean per iteration) and <measured>_per_<reference>.
    void Report(benchmark::State& state) const {
        const double iterations = static_cast<double>(state.iterations());
        for (std::size_t i = 0; i < names_.size(); ++i) {
            state.counters[names_[i] + "_ms"] = seconds_[i] * 1000.0 / iterations;
            if (i > 0) state.counters[names_[0] + "_per_" + names_[i]] = seconds_[0] / seconds_[i];
        }
    }

private:
    std::vector<std::string> names_;
    std::vector<double> seconds_;
};

// Adds min and max to the aggregates of repeated runs (mean, median and
// stddev come with Google Benchmark), for the time and every counter; for
// BENCHMARK(...)->Apply(MinMaxAggregates).
inline void MinMaxAggregates(benchmark::internal::Benchmark* bench) {
    bench->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}
