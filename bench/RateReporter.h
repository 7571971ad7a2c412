#pragma once
// The console reporter, keeping one counter of every run by benchmark name for the summary a
// benchmark prints against its peer.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>

#include <map>
#include <string>
#include <vector>

class RateReporter : public benchmark::ConsoleReporter {
public:
    explicit RateReporter(const char* counter) : m_counter(counter) {}
    std::map<std::string, double> rate;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            auto it = r.counters.find(m_counter);
            if (it != r.counters.end())
                rate[r.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::string m_counter;
};

// Records the run's seconds per iteration (one frame) as the counter "s_per_frame".
inline void CountSecondsPerFrame(benchmark::State& state) {
    state.counters["s_per_frame"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The peer of the drawing benchmarks: one plain copy of a width x height 32-bit frame a run.
inline void CopyFrames(benchmark::State& state, int32_t width, int32_t height) {
    std::vector<uint32_t> from(size_t(width) * size_t(height), 0xFF336699u);
    std::vector<uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    CountSecondsPerFrame(state);
}
